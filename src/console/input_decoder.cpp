#include "console/input_decoder.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "base/outside_text.h"
#include "platform/key_map.h"

namespace talmorven::console {

namespace {

using platform::PcKey;

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;  // what most terminals send for Backspace, where the PC's key types 8
constexpr PcKey kBackspace{platform::keys::kBackspace, 8};
constexpr PcKey kEscapeKey{platform::keys::kEscape, kEscape};
constexpr KeyEvent kBreak{KeyEvent::Kind::kBreak, 0, 0};

KeyEvent KeyDown(PcKey key) { return KeyEvent{KeyEvent::Kind::kKeyDown, key.keyNumber, key.character}; }

// What bytes starting with Escape make so far.
struct Sequence {
  enum class Shape { kComplete, kIncomplete, kNone };
  Shape shape = Shape::kNone;
  std::size_t length = 0;
  PcKey key{};
  // Incomplete: the shorter entry they hold already, if any (length 0 for none).
  std::size_t shorterLength = 0;
  PcKey shorterKey{};
};

// The entry's sequences first, then any CSI or SS3 sequence.
Sequence Classify(const KeyTable& keys, std::span<const std::uint8_t> bytes) {
  using Shape = Sequence::Shape;
  const KeyTable::Match match = keys.Find(bytes);
  if (match.longer) return {Shape::kIncomplete, 0, {}, match.length, match.key};
  if (match.length > 0) return {Shape::kComplete, match.length, match.key};
  const SequenceScan scan = ScanSequence(bytes);
  switch (scan.shape) {
    case SequenceScan::Shape::kComplete:
      return {Shape::kComplete, scan.length, UnlistedSequenceKey(bytes.first(scan.length))};
    case SequenceScan::Shape::kIncomplete:
      return {Shape::kIncomplete};
    case SequenceScan::Shape::kNone:
      break;
  }
  return {};
}

}  // namespace

CharacterSet CharacterSet::OfLocale() {
  CharacterSet set;
  set.utf8 = base::Utf8Locale();
  if (set.utf8) return set;
  for (std::size_t i = 0; i < set.upper.size(); ++i) {
    const wint_t wide = std::btowc(static_cast<int>(128 + i));
    set.upper[i] = wide == WEOF ? 0 : static_cast<char32_t>(wide);
  }
  return set;
}

std::size_t InputDecoder::Hold(std::span<const std::uint8_t> bytes, Clock::time_point now) {
  const std::size_t taken = std::min(bytes.size(), kHeldBytes - held_);
  std::copy_n(bytes.begin(), taken, bytes_.begin() + static_cast<std::ptrdiff_t>(held_));
  std::fill_n(times_.begin() + static_cast<std::ptrdiff_t>(held_), taken, now);
  held_ += taken;
  return taken;
}

void InputDecoder::Release(std::size_t length) {
  const auto from = static_cast<std::ptrdiff_t>(length);
  const auto to = static_cast<std::ptrdiff_t>(held_);
  std::copy(bytes_.begin() + from, bytes_.begin() + to, bytes_.begin());
  std::copy(times_.begin() + from, times_.begin() + to, times_.begin());
  held_ -= length;
}

InputDecoder::Step InputDecoder::Decode(bool cut) {
  const std::uint8_t first = bytes_[0];
  if (first == kEscape) return DecodeEscape(cut);
  if (first < 0x80) return {1, Character(first, times_[0])};
  return DecodeBeyondAscii(cut);
}

InputDecoder::Step InputDecoder::DecodeEscape(bool cut) {
  using Shape = Sequence::Shape;
  const std::span<const std::uint8_t> bytes(bytes_.data(), held_);
  const Clock::time_point at = times_[0];
  if (held_ >= 2 && bytes[1] == kEscape) {
    // Escape at once before F1 is how some terminals send Alt+F1: one F1.
    const Sequence next = Classify(keys_, bytes.subspan(1));
    if (next.shape == Shape::kComplete && IsF1(next.key)) {
      escapeThenOne_.Forget();
      return {1 + next.length, Press(next.key, at)};
    }
    if (next.shape == Shape::kIncomplete && !cut) return {};
  } else {
    const Sequence sequence = Classify(keys_, bytes);
    if (sequence.shape == Shape::kComplete) return {sequence.length, Press(sequence.key, at)};
    if (sequence.shape == Shape::kIncomplete && !cut) return {};
    if (sequence.shape == Shape::kIncomplete && sequence.shorterLength > 0) {
      return {sequence.shorterLength, Press(sequence.shorterKey, at)};
    }
  }
  // The Escape key; what follows is read on its own.
  escapeThenOne_.Escape(at);
  return {1, KeyDown(kEscapeKey)};
}

InputDecoder::Step InputDecoder::DecodeBeyondAscii(bool cut) {
  const std::uint8_t lead = bytes_[0];
  const Clock::time_point at = times_[0];
  if (!characters_.utf8) {
    const char32_t character = characters_.upper[lead - 128];
    return {1, Press(character == 0 ? PcKey{} : platform::CharacterKey(character), at)};
  }
  const std::optional<base::Utf8Form> form = base::Utf8FormOf(lead);
  if (!form) return {1, Press(PcKey{}, at)};
  char32_t character = lead & (0x7F >> form->length);
  for (std::size_t i = 1; i < form->length; ++i) {
    // Cut short, the bytes so far form no character, as one key.
    if (i == held_) return cut ? Step{i, Press(PcKey{}, at)} : Step{};
    const std::uint8_t byte = bytes_[i];
    const bool fits = i == 1 ? byte >= form->secondLow && byte <= form->secondHigh : byte >= 0x80 && byte <= 0xBF;
    if (!fits) return {i, Press(PcKey{}, at)};
    character = character << 6 | (byte & 0x3F);
  }
  return {form->length, Press(platform::CharacterKey(character), at)};
}

KeyEvent InputDecoder::Press(PcKey key, Clock::time_point at) {
  if (escapeThenOne_.CompletesPair(key.character, at)) return KeyDown(platform::KeyNamed(platform::NamedKey::kF1));
  return KeyDown(key);
}

KeyEvent InputDecoder::Character(std::uint8_t code, Clock::time_point at) {
  if (code == platform::kBreakCode) {
    escapeThenOne_.Forget();
    return kBreak;
  }
  return Press(code == kDelete ? kBackspace : platform::CharacterKey(code), at);
}

}  // namespace talmorven::console
