#include "console/keys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

namespace talmorven::console {

namespace {

using platform::KeyNamed;
using platform::NamedKey;
using platform::PcKey;

constexpr std::uint8_t kEscape = 0x1B;

// The plain F1 of xterm, of the vt220 family and of the Linux console; F1
// with xterm's modifier parameters for Shift, Ctrl, Ctrl+Shift, Alt,
// Alt+Shift, Ctrl+Alt and Ctrl+Alt+Shift, in the CSI and the older SS3 form;
// and rxvt's Ctrl+F1. ESC O P is F1 whatever the entry says: putty's gives
// it to the keypad's NumLock (PF1, F1's old place), yet PuTTY sends it for F1
// in some modes, and so does tmux; no other key of this program needs it.
constexpr std::array<F1Form, 18> kF1Forms{{
    {"\033OP", true},     {"\033[11~", false},  {"\033[[A", false},   {"\033[1;2P", false}, {"\033[1;5P", false},
    {"\033[1;6P", false}, {"\033[1;3P", false}, {"\033[1;4P", false}, {"\033[1;7P", false}, {"\033[1;8P", false},
    {"\033O2P", false},   {"\033O5P", false},   {"\033O6P", false},   {"\033O3P", false},   {"\033O4P", false},
    {"\033O7P", false},   {"\033O8P", false},   {"\033[11^", false},
}};

// The escape wait where ESCDELAY does not set it: a slow link must not split
// F1 into Escape, O and P; Escape then 1 is not slowed, as no sequence starts
// with those two bytes.
constexpr int kDefaultEscapeDelayMs = 100;

struct NamedCapability {
  const char* name;
  NamedKey key;
};

// Keys by their capabilities, the entry's own first: where two give the
// same bytes, the first keeps them. The keypad's corners and centre are the
// PC keypad's keys with NumLock off.
constexpr std::array<NamedCapability, 20> kKeyCapabilities{{
    {"kcuu1", NamedKey::kUp},        {"kcud1", NamedKey::kDown},      {"kcub1", NamedKey::kLeft},
    {"kcuf1", NamedKey::kRight},     {"khome", NamedKey::kHome},      {"kend", NamedKey::kEnd},
    {"kpp", NamedKey::kPageUp},      {"knp", NamedKey::kPageDown},    {"kich1", NamedKey::kInsert},
    {"kdch1", NamedKey::kDelete},    {"kent", NamedKey::kKeypadEnter}, {"kcbt", NamedKey::kBackTab},
    {"kb2", NamedKey::kKeypadCentre}, {"kbeg", NamedKey::kKeypadCentre}, {"ka1", NamedKey::kHome},
    {"ka3", NamedKey::kPageUp},      {"kc1", NamedKey::kEnd},         {"kc3", NamedKey::kPageDown},
    {"kri", NamedKey::kUp},          {"kind", NamedKey::kDown},
}};

// Keys with modifiers: the shifted one by the base name, the others by the
// base name and xterm's modifier number, 3 to 8 (Alt, Alt+Shift, Ctrl...).
constexpr std::array<std::pair<std::string_view, NamedKey>, 10> kModifiedCapabilities{{
    {"kUP", NamedKey::kUp},      {"kDN", NamedKey::kDown},     {"kLFT", NamedKey::kLeft}, {"kRIT", NamedKey::kRight},
    {"kHOM", NamedKey::kHome},   {"kEND", NamedKey::kEnd},     {"kIC", NamedKey::kInsert}, {"kDC", NamedKey::kDelete},
    {"kPRV", NamedKey::kPageUp}, {"kNXT", NamedKey::kPageDown},
}};
constexpr char kFirstModifier = '3';
constexpr char kLastModifier = '8';

constexpr int kFunctionCapabilities = 63;  // kf1 to kf63: F1 to F12 with five sets of modifiers
constexpr int kFunctionKeys = 12;

// The key a kfN capability names: Fn for n up to 12, then F1 to F12 again
// with a modifier. F1 with one is F1 only where its bytes are an F1 form: on
// some types (linux, rxvt) kf13 is Shift+F3.
PcKey FunctionKey(int n, std::string_view bytes) {
  const int base = (n - 1) % kFunctionKeys;
  if (base == 0 && n > kFunctionKeys && !IsF1Sequence(bytes)) return PcKey{};
  return KeyNamed(static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + base));
}

// Final bytes of CSI and SS3 sequences, by the xterm and rxvt conventions.
// No F1 ('P'): only the known forms end the run.
constexpr std::array<std::pair<char, NamedKey>, 16> kFinalKeys{{
    {'A', NamedKey::kUp},   {'B', NamedKey::kDown}, {'C', NamedKey::kRight}, {'D', NamedKey::kLeft},
    {'H', NamedKey::kHome}, {'F', NamedKey::kEnd},  {'E', NamedKey::kKeypadCentre}, {'G', NamedKey::kKeypadCentre},
    {'Q', NamedKey::kF2},   {'R', NamedKey::kF3},   {'S', NamedKey::kF4},    {'Z', NamedKey::kBackTab},
    {'a', NamedKey::kUp},   {'b', NamedKey::kDown}, {'c', NamedKey::kRight}, {'d', NamedKey::kLeft},  // rxvt's
}};

// SS3 finals of the keypad in its application mode.
constexpr std::array<std::pair<char, NamedKey>, 16> kKeypadFinals{{
    {'M', NamedKey::kKeypadEnter}, {'p', NamedKey::kKeypad0},     {'q', NamedKey::kKeypad1},
    {'r', NamedKey::kKeypad2},     {'s', NamedKey::kKeypad3},     {'t', NamedKey::kKeypad4},
    {'u', NamedKey::kKeypad5},     {'v', NamedKey::kKeypad6},     {'w', NamedKey::kKeypad7},
    {'x', NamedKey::kKeypad8},     {'y', NamedKey::kKeypad9},     {'j', NamedKey::kKeypadTimes},
    {'k', NamedKey::kKeypadPlus},  {'m', NamedKey::kKeypadMinus}, {'n', NamedKey::kKeypadPoint},
    {'o', NamedKey::kKeypadDivide},
}};

// The vt220 numbers of CSI n ~ (and rxvt's ^ $ @ for its modifiers). No F1 (11).
constexpr std::array<std::pair<int, NamedKey>, 19> kNumberKeys{{
    {1, NamedKey::kHome},  {2, NamedKey::kInsert}, {3, NamedKey::kDelete}, {4, NamedKey::kEnd},
    {5, NamedKey::kPageUp}, {6, NamedKey::kPageDown}, {7, NamedKey::kHome}, {8, NamedKey::kEnd},
    {12, NamedKey::kF2},   {13, NamedKey::kF3},    {14, NamedKey::kF4},    {15, NamedKey::kF5},
    {17, NamedKey::kF6},   {18, NamedKey::kF7},    {19, NamedKey::kF8},    {20, NamedKey::kF9},
    {21, NamedKey::kF10},  {23, NamedKey::kF11},   {24, NamedKey::kF12},
}};
constexpr std::string_view kNumberFinals = "~^$@";

template <class Key, std::size_t N>
std::optional<PcKey> Lookup(const std::array<std::pair<Key, NamedKey>, N>& table, Key wanted) {
  for (const auto& [key, named] : table) {
    if (key == wanted) return KeyNamed(named);
  }
  return std::nullopt;
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool InRange(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }
bool IsFinal(std::uint8_t byte) { return InRange(byte, 0x40, 0x7E); }
// rxvt ends its Shift forms with '$', an intermediate byte elsewhere; no
// terminal sends a sequence with it unasked.
bool IsCsiFinal(std::uint8_t byte) { return IsFinal(byte) || byte == '$'; }

// The other form of a CSI or SS3 sequence of one final byte (ESC [ A and
// ESC O A), or nothing for other sequences.
std::optional<std::string> OtherForm(std::string_view bytes) {
  if (bytes.size() != 3 || bytes[0] != '\033' || !IsFinal(static_cast<std::uint8_t>(bytes[2]))) return std::nullopt;
  if (bytes[1] == '[') return std::string("\033O") + bytes[2];
  if (bytes[1] == 'O') return std::string("\033[") + bytes[2];
  return std::nullopt;
}

// The key of a CSI sequence's parameters and final byte.
PcKey CsiKey(std::string_view parameters, char final) {
  if (!parameters.empty() && InRange(static_cast<std::uint8_t>(parameters[0]), '<', '?')) return PcKey{};  // private
  if (kNumberFinals.find(final) != std::string_view::npos) {
    int number = 0;
    const auto [stop, error] = std::from_chars(parameters.data(), parameters.data() + parameters.size(), number);
    if (error != std::errc{} || (stop != parameters.data() + parameters.size() && *stop != ';' && *stop != ':')) {
      return PcKey{};
    }
    return Lookup(kNumberKeys, number).value_or(PcKey{});
  }
  return Lookup(kFinalKeys, final).value_or(PcKey{});
}

// The key of an SS3 sequence's final byte.
PcKey Ss3Key(char final) {
  if (const std::optional<PcKey> key = Lookup(kFinalKeys, final)) return *key;
  return Lookup(kKeypadFinals, final).value_or(PcKey{});
}

}  // namespace

std::span<const F1Form> F1Forms() { return kF1Forms; }

bool IsF1Sequence(std::string_view sequence) {
  return std::any_of(kF1Forms.begin(), kF1Forms.end(),
                     [sequence](const F1Form& form) { return form.sequence == sequence; });
}

int EscapeDelayMs(const char* escdelay) {
  if (escdelay == nullptr) return kDefaultEscapeDelayMs;
  const char* end = escdelay + std::strlen(escdelay);
  int delay = 0;
  const auto [stop, error] = std::from_chars(escdelay, end, delay);
  if (error != std::errc{} || stop != end || stop == escdelay || delay < 0) return kDefaultEscapeDelayMs;
  return delay;
}

KeyTable::KeyTable(const CapabilityLookup& capability) {
  for (const NamedCapability& named : kKeyCapabilities) Add(capability(named.name), KeyNamed(named.key));
  for (int n = 1; n <= kFunctionCapabilities; ++n) {
    const std::string name = "kf" + std::to_string(n);
    const std::string_view bytes = capability(name.c_str());
    Add(bytes, FunctionKey(n, bytes));
  }
  for (const auto& [base, key] : kModifiedCapabilities) {
    std::string name(base);
    Add(capability(name.c_str()), KeyNamed(key));
    for (char modifier = kFirstModifier; modifier <= kLastModifier; ++modifier) {
      Add(capability((name + modifier).c_str()), KeyNamed(key));
    }
  }
  // Not every terminal honours smkx: the cursor keys may come in either form.
  const std::size_t own = entries_.size();
  for (std::size_t i = 0; i < own; ++i) {
    if (const std::optional<std::string> other = OtherForm(entries_[i].bytes)) Add(*other, entries_[i].key);
  }
  const PcKey f1 = KeyNamed(NamedKey::kF1);
  for (const F1Form& form : kF1Forms) {
    if (Add(form.sequence, f1)) continue;
    Entry* entry = Exact(form.sequence);
    if (form.aboveEntry && !IsF1(entry->key)) entry->key = f1;
  }
}

bool KeyTable::Add(std::string_view bytes, PcKey key) {
  // Only what starts with Escape is a sequence; single bytes are characters.
  if (bytes.size() < 2 || bytes.size() > kLongestSequence || bytes[0] != '\033') return false;
  if (Exact(bytes) != nullptr) return false;
  entries_.push_back(Entry{std::string(bytes), key});
  return true;
}

KeyTable::Entry* KeyTable::Exact(std::string_view bytes) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [bytes](const Entry& e) { return e.bytes == bytes; });
  return found == entries_.end() ? nullptr : &*found;
}

KeyTable::Match KeyTable::Find(std::span<const std::uint8_t> bytes) const {
  const std::string_view text = AsText(bytes);
  Match match;
  for (const Entry& entry : entries_) {
    if (entry.bytes.size() > text.size()) {
      match.longer |= entry.bytes.starts_with(text);
    } else if (entry.bytes.size() > match.length && text.starts_with(entry.bytes)) {
      match.length = entry.bytes.size();
      match.key = entry.key;
    }
  }
  return match;
}

SequenceScan ScanSequence(std::span<const std::uint8_t> bytes) {
  using Shape = SequenceScan::Shape;
  if (bytes.empty() || bytes[0] != kEscape) return {};
  if (bytes.size() == 1) return {Shape::kIncomplete, 0};
  const std::uint8_t introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') return {};
  bool intermediates = false;
  for (std::size_t i = 2; i < bytes.size() && i < kLongestSequence; ++i) {
    const std::uint8_t byte = bytes[i];
    if (introducer == '[' ? IsCsiFinal(byte) : IsFinal(byte)) return {Shape::kComplete, i + 1};
    if (introducer == 'O') {
      if (!InRange(byte, '0', '9')) return {};  // SS3 carries at most a modifier number
    } else if (InRange(byte, 0x30, 0x3F) && !intermediates) {
      continue;  // parameters
    } else if (InRange(byte, 0x20, 0x2F)) {
      intermediates = true;
    } else {
      return {};
    }
  }
  if (bytes.size() >= kLongestSequence) return {};
  return {Shape::kIncomplete, 0};
}

PcKey UnlistedSequenceKey(std::span<const std::uint8_t> sequence) {
  const SequenceScan scan = ScanSequence(sequence);
  if (scan.shape != SequenceScan::Shape::kComplete) return PcKey{};
  const std::string_view text = AsText(sequence.first(scan.length));
  const char final = text.back();
  const std::string_view middle = text.substr(2, text.size() - 3);
  if (text[1] == 'O') return Ss3Key(final);
  if (middle.find_first_of(" !\"#$%&'()*+,-./") != std::string_view::npos) return PcKey{};  // intermediates
  return CsiKey(middle, final);
}

}  // namespace talmorven::console
