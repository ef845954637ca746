/*
 * Feeds terminal bytes with chosen arrival times through an InputDecoder and compares the key
 * events it emits with an expected list. A case is a list of steps: a Read becomes a call to Feed
 * and a Wake a call to Expire, so waits that run out are tested without sleeping. Times are
 * offsets from one fixed start, and each case gets a decoder of its own, so an Escape pending in
 * one cannot reach the next. Most behaviour is covered by one table of cases, while a one-byte
 * locale and the reported deadline have tests of their own.
 */
#include "console/input_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "console/key_entries.h"

namespace talmorven::console {

// Failures show events by name and number rather than as bytes.
void PrintTo(const KeyEvent& e, std::ostream* out) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it stands outside the unnamed
  // namespace below. The casts to int make the numbers print as digits, where a byte would be
  // streamed as a character.
  if (e.kind == KeyEvent::Kind::kBreak) {
    *out << "break";
  } else {
    *out << "key " << static_cast<int>(e.keyNumber) << " char " << static_cast<int>(e.character);
  }
}

namespace {

using Clock = InputDecoder::Clock;
using std::chrono::milliseconds;

// The escape wait given to each decoder here. With the margin below, wakes fall at 95 ms, just
// before the wait ends, or at 105 ms, just after it.
constexpr milliseconds kDelay{100};
constexpr milliseconds kMargin{5};
const Clock::time_point kStart{std::chrono::hours(1)};

// A key that yields no character, such as F1, leaves `character` at 0, and a typed key carries
// both numbers.
constexpr KeyEvent Down(std::uint8_t keyNumber, std::uint8_t character = 0) {
  return {KeyEvent::Kind::kKeyDown, keyNumber, character};
}
constexpr KeyEvent kF1 = Down(59);
constexpr KeyEvent kEscape = Down(1, 27);
constexpr KeyEvent kUp = Down(72);
// Expected where bytes yield no key the decoder can name: malformed UTF-8, a character outside the
// code page, or a complete but unknown sequence.
constexpr KeyEvent kNoKey = Down(0, 0);
constexpr KeyEvent kBreak{KeyEvent::Kind::kBreak, 0, 0};

using Events = std::vector<KeyEvent>;

// The event each character of `text` makes typed alone.
std::vector<KeyEvent> Typed(std::string_view text) {
  std::vector<KeyEvent> events;
  for (const char c : text) {
    // The expectation comes from the key mapping itself, one byte at a time, so `text` must be
    // ASCII. The cast keeps a negative char from being sign-extended.
    const platform::PcKey key = platform::CharacterKey(static_cast<unsigned char>(c));
    events.push_back(Down(key.keyNumber, key.character));
  }
  return events;
}

// Lets a case join an Escape, the typed remains of a broken sequence and the key that follows into
// one expected list.
std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bytes read at a time after the start, or the console waking at a time with nothing read.
struct Read {
  milliseconds at;
  std::string bytes;
};
struct Wake {
  milliseconds at;
};
using Step = std::variant<Read, Wake>;

// `events` is the whole output over all the steps, in order. `entry` is not owned and must outlive
// the case; a case that doesn't set it runs against the xterm entry.
struct Case {
  std::string name;
  std::vector<Step> steps;
  std::vector<KeyEvent> events;
  const test::Entry* entry = &test::kXterm;
};

std::vector<KeyEvent> Decoded(const Case& c, CharacterSet characters = {}) {
  InputDecoder decoder(KeyTable(test::LookupIn(*c.entry)), characters, kDelay);
  std::vector<KeyEvent> events;
  const auto emit = [&events](const KeyEvent& e) { events.push_back(e); };
  for (const Step& step : c.steps) {
    if (const Read* read = std::get_if<Read>(&step)) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(read->bytes.data());
      // The length comes from the string, so a zero byte is fed like any other. Time passing
      // between two reads calls no Expire by itself: an Escape at 0 ms and "OP" at 200 ms with no
      // Wake between them still make F1.
      decoder.Feed(std::span(bytes, read->bytes.size()), kStart + read->at, emit);
    } else {
      decoder.Expire(kStart + std::get<Wake>(step).at, emit);
    }
  }
  return events;
}

// One read at the start.
std::vector<Step> At0(std::string bytes) { return {Read{milliseconds(0), std::move(bytes)}}; }

std::vector<Case> Cases() {
  const milliseconds window = InputDecoder::kEscapeOneWindow;
  std::vector<Case> cases;
  for (const F1Form& form : F1Forms()) {
    // The name leaves out the first character of the form, the Escape, so that failures print
    // cleanly. An empty form would make substr throw.
    cases.push_back({"F1 form " + std::string(form.sequence.substr(1)), At0(std::string(form.sequence)), {kF1}});
  }
  // Octal escapes take at most three digits, so "\0331" is Escape and then the digit 1. A sequence
  // that breaks off comes out as an Escape followed by its other bytes as typed keys, while one
  // that is complete but unknown gives a single kNoKey. The escape-then-1 window includes its end:
  // a 1 at exactly `window` is F1, and one millisecond later it is a plain 1.
  const std::vector<Case> more = {
      {"F1 by the entry", At0("\033OP"), {kF1}},
      {"F2", At0("\033OQ"), {Down(60)}},
      {"F10", At0("\033[21~"), {Down(68)}},
      {"Escape at once before F1 is Alt+F1: one F1", At0("\033\033OP"), {kF1}},
      {"Escape before Shift+F1", At0("\033\033[1;2P"), {kF1}},
      {"Escape, Escape, F1", At0("\033\033\033OP"), {kEscape, kF1}},
      {"Escape before another key stays", At0("\033\033OQ"), {kEscape, Down(60)}},
      {"up, SS3", At0("\033OA"), {kUp}},
      {"up, CSI", At0("\033[A"), {kUp}},
      {"down, left, right", At0("\033OB\033[D\033OC"), {Down(80), Down(75), Down(77)}},
      {"Shift+Up", At0("\033[1;2A"), {kUp}},
      {"Ctrl+Up", At0("\033[1;5A"), {kUp}},
      {"Ctrl+Right", At0("\033[1;5C"), {Down(77)}},
      {"Alt+Left", At0("\033[1;3D"), {Down(75)}},
      {"Shift+Home", At0("\033[1;2H"), {Down(71)}},
      {"keypad 5", At0("\033[E"), {Down(76)}},
      {"Shift+F11", At0("\033[23;2~"), {Down(133)}},
      {"Ctrl+F12", At0("\033[24;5~"), {Down(134)}},
      {"keypad Enter", At0("\033OM"), {Down(28, 13)}},
      {"keys back to back", At0("\033OA\033OPa"), {kUp, kF1, Down(30, 'a')}},
      {"Ctrl+Space and Ctrl+@", At0(std::string(1, '\0')), {Down(3, 0)}},
      {"Ctrl+\\ Ctrl+] Ctrl+^ Ctrl+_", At0("\x1c\x1d\x1e\x1f"),
       {Down(43, 28), Down(27, 29), Down(7, 30), Down(12, 31)}},
      {"Enter, Tab, Backspace (DEL and BS)", At0("\r\t\x7f\b"), {Down(28, 13), Down(15, 9), Down(14, 8), Down(14, 8)}},
      {"Ctrl+C is a break", At0("a\003b"), {Down(30, 'a'), kBreak, Down(48, 'b')}},
      {"text", At0("q1 Z"), Typed("q1 Z")},
      {"e acute", At0("\xc3\xa9"), {Down(0, 130)}},
      {"a umlaut among letters", At0("a\xc3\xa4z"), {Down(30, 'a'), Down(0, 132), Down(44, 'z')}},
      {"euro, beyond code page 437", At0("\xe2\x82\xac"), {kNoKey}},
      {"an emoji", At0("\xf0\x9f\x98\x80"), {kNoKey}},
      {"a character split between reads", {Read{milliseconds(0), "\xc3"}, Read{milliseconds(10), "\xa9"}},
       {Down(0, 130)}},
      {"byte ff", At0("\xff"), {kNoKey}},
      {"byte c2 alone, once its wait is over", {Read{milliseconds(0), "\xc2"}, Wake{kDelay}}, {kNoKey}},
      {"byte c2 before a letter", At0("\xc2q"), {kNoKey, Down(16, 'q')}},
      {"an overlong form", At0("\xc0\xafq"), {kNoKey, kNoKey, Down(16, 'q')}},
      {"a surrogate", At0("\xed\xa0\x80q"), {kNoKey, kNoKey, kNoKey, Down(16, 'q')}},
      {"Alt+e acute", At0("\033\xc3\xa9"), {kEscape, Down(0, 130)}},
      // A lone Escape waits ESCDELAY from its arrival for the rest of a sequence.
      {"a lone Escape, before its wait is over", {Read{milliseconds(0), "\033"}, Wake{kDelay - kMargin}}, {}},
      {"a lone Escape, after its wait", {Read{milliseconds(0), "\033"}, Wake{kDelay + kMargin}}, {kEscape}},
      {"Escape, then the rest within the wait",
       {Read{milliseconds(0), "\033O"}, Wake{kDelay - kMargin}, Read{kDelay - kMargin, "P"}}, {kF1}},
      {"Escape, then the rest after the wait",
       {Read{milliseconds(0), "\033O"}, Wake{kDelay + kMargin}, Read{kDelay + kMargin, "P"}},
       {kEscape, Down(24, 'O'), Down(25, 'P')}},
      {"Escape, then the rest read late, past the wait", {Read{milliseconds(0), "\033"}, Read{kDelay * 2, "OP"}},
       {kF1}},
      {"Escape, Escape, once the wait is over", {Read{milliseconds(0), "\033\033"}, Wake{kDelay}}, {kEscape, kEscape}},
      {"an entry's prefix waits too (linux's F1)",
       {Read{milliseconds(0), "\033[["}, Wake{kDelay - kMargin}, Read{kDelay - kMargin, "A"}}, {kF1}, &test::kLinux},
      // Escape then 1 within a second is F1; the Escape is still delivered, and never waits.
      {"Escape then 1 in one read (Alt+1)", At0("\0331"), {kEscape, kF1}},
      {"Escape, then 1 within the escape wait", {Read{milliseconds(0), "\033"}, Read{milliseconds(50), "1"}},
       {kEscape, kF1}},
      {"Escape, then 1 300 ms later", {Read{milliseconds(0), "\033"}, Wake{kDelay}, Read{milliseconds(300), "1"}},
       {kEscape, kF1}},
      {"Escape, then 1 a second later", {Read{milliseconds(0), "\033"}, Wake{kDelay}, Read{window, "1"}},
       {kEscape, kF1}},
      {"Escape, then 1 more than a second later",
       {Read{milliseconds(0), "\033"}, Wake{kDelay}, Read{window + milliseconds(1), "1"}}, {kEscape, Down(2, '1')}},
      {"Escape, a key, 1", At0("\033a1"), {kEscape, Down(30, 'a'), Down(2, '1')}},
      {"Escape, break, 1", At0("\033\0031"), {kEscape, kBreak, Down(2, '1')}},
      {"the 1 is taken once", At0("\03311"), {kEscape, kF1, Down(2, '1')}},
      {"Shift+1 is another key", At0("\033!"), {kEscape, Down(2, '!')}},
      {"an Escape taken by Alt+F1 starts no pair", At0("\033\033OP1"), {kF1, Down(2, '1')}},
      // Garbage or cut short: nothing hangs, and the key after it comes.
      {"a sequence cut short, then a key", At0("\033[1;\033OP"), Events{kEscape} + Typed("[1;") + Events{kF1}},
      {"a sequence cut short, its wait over, then a key",
       {Read{milliseconds(0), "\033[1;5"}, Wake{kDelay}, Read{kDelay * 2, "a"}},
       Events{kEscape} + Typed("[1;5") + Typed("a")},
      {"a control byte inside a sequence", At0("\033[1\001b"), Events{kEscape} + Typed("[1\001b")},
      {"an unknown sequence, then a key", At0("\033[99zq"), {kNoKey, Down(16, 'q')}},
      {"a private sequence, then a key", At0("\033[?1;2cq"), {kNoKey, Down(16, 'q')}},
      {"a sequence too long to be a key, then F1",
       At0("\033[" + std::string(kLongestSequence, '1') + "\033OP"),
       Events{kEscape} + Typed("[" + std::string(kLongestSequence, '1')) + Events{kF1}},
      {"an SS3 sequence broken, then a key", At0("\033O;\033OA"), {kEscape, Down(24, 'O'), Down(39, ';'), kUp}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

TEST(InputDecoder, BytesAndTheirTimesBecomeKeys) {
  // EXPECT_EQ lets the remaining cases run after a failure, and the name tells which one failed.
  for (const Case& c : Cases()) EXPECT_EQ(Decoded(c), c.events) << c.name;
}

// In a locale of one byte a character, each byte is one, as the locale has it.
TEST(InputDecoder, OneByteACharacterWhereTheLocaleSaysSo) {
  CharacterSet latin1{false, {}};
  // `upper` is indexed from byte 128, so 0xE9 is slot 105. The other slots stay zero, and their
  // bytes map to no character.
  latin1.upper[0xE9 - 128] = U'\u00E9';
  // C3 A9 would be one e acute in UTF-8, but here they are two unmapped bytes and give kNoKey
  // twice. The "a" is a separate literal because a hex escape would take it as another digit.
  const Case c{"Latin-1", At0("\xe9\xc3\xa9" "a"), {Down(0, 130), kNoKey, kNoKey, Down(30, 'a')}};
  EXPECT_EQ(Decoded(c, latin1), c.events);
}

TEST(InputDecoder, TheDeadlineIsTheEscapeWaitFromTheFirstByteThatWaits) {
  InputDecoder decoder(KeyTable(test::LookupIn(test::kXterm)), {}, kDelay);
  std::vector<KeyEvent> events;
  const auto emit = [&events](const KeyEvent& e) { events.push_back(e); };
  const auto feed = [&](milliseconds at, std::string_view bytes) {
    decoder.Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), kStart + at, emit);
  };
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  feed(milliseconds(0), "a\033");
  // The "a" is delivered at once and only the Escape waits, so the deadline is 100 ms after the
  // start.
  EXPECT_EQ(decoder.Deadline(), kStart + kDelay);
  feed(milliseconds(30), "[1");
  EXPECT_EQ(decoder.Deadline(), kStart + kDelay) << "the wait is not made longer by what follows";
  feed(milliseconds(60), ";5A");
  // The last bytes complete the sequence at 60 ms, which leaves nothing waiting and so no
  // deadline.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(events, (std::vector<KeyEvent>{Down(30, 'a'), kUp}));
}

}  // namespace
}  // namespace talmorven::console
