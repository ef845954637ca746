/*
 * Feeds literal byte strings to the key decoding and compares the PC keys that come out. Tables
 * are built from small terminfo maps through LookupIn, and KeyOf accepts a match only when it
 * covers the whole input. The other tests need no table: they check where a sequence ends, which
 * key an unlisted sequence gives, and the delay read from ESCDELAY. A default PcKey stands for
 * bytes that give no key, which the table tests keep apart from bytes that match nothing.
 */
#include "console/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/key_entries.h"

namespace talmorven::platform {
// Failures show keys by number rather than as bytes.
void PrintTo(const PcKey& key, std::ostream* out) {
  *out << "key " << static_cast<int>(key.keyNumber) << " char " << static_cast<int>(key.character);
}
}  // namespace talmorven::platform

namespace talmorven::console {
namespace {

using platform::PcKey;
using test::Entry;
using test::LookupIn;

// The key number comes first, then the character, 0 where the key has none: keypad Enter is {28,
// 13}, F1 is {59, 0}.
constexpr PcKey kF1{59, 0};
constexpr PcKey kF2{60, 0};
constexpr PcKey kF3{61, 0};
constexpr PcKey kUp{72, 0};
constexpr PcKey kLeft{75, 0};
// Expected where a sequence yields no key. Inside KeyOf's optional it differs from nullopt: rxvt's
// ESC [ 25 ~ must be matched at its full length, not merely missed.
constexpr PcKey kNoKey{};

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The key a table gives bytes that are a whole entry, or nothing.
std::optional<PcKey> KeyOf(const KeyTable& table, std::string_view bytes) {
  const KeyTable::Match match = table.Find(Bytes(bytes));
  // A partial match counts as nothing: ESC [ [ A x in linux's table matches 4 of 5 bytes. Without
  // this check, a shorter entry at the front would pass for the whole.
  if (match.length != bytes.size()) return std::nullopt;
  return match.key;
}

// What each type's entry makes of its bytes: its own keys, the other form of
// each (ESC [ X for ESC O X and back), and the F1 forms by their rules.
TEST(KeyTable, EachTypesKeysInBothFormsAndTheF1Forms) {
  struct Case {
    const char* name;
    const Entry& entry;
    std::string_view bytes;
    std::optional<PcKey> key;
  };
  // A capability's name does not settle its key: kf13 is Shift+F1 when it is ESC [ 1 ; 2 P, but
  // gives no key when it is ESC [ 25 ~, as on linux and rxvt.
  const Case cases[] = {
      {"xterm's up", test::kXterm, "\033OA", kUp},
      {"xterm's up in the CSI form", test::kXterm, "\033[A", kUp},
      {"xterm's home in the CSI form", test::kXterm, "\033[H", PcKey{71, 0}},
      {"xterm's keypad Enter (kent) is Enter", test::kXterm, "\033OM", PcKey{28, 13}},
      {"xterm's keypad Enter in the CSI form", test::kXterm, "\033[M", PcKey{28, 13}},
      {"xterm's keypad centre", test::kXterm, "\033OE", PcKey{76, 0}},
      {"xterm's Shift+Tab", test::kXterm, "\033[Z", PcKey{15, 0}},
      {"xterm's Delete", test::kXterm, "\033[3~", PcKey{83, 0}},
      {"xterm's Shift+F1 (kf13)", test::kXterm, "\033[1;2P", kF1},
      {"xterm's Ctrl+F1 (kf25)", test::kXterm, "\033[1;5P", kF1},
      {"xterm's Alt+Shift+F1 (kf61)", test::kXterm, "\033[1;4P", kF1},
      {"xterm's Shift+F2 (kf14)", test::kXterm, "\033[1;2Q", kF2},
      {"xterm's Shift+F11 (kf23)", test::kXterm, "\033[23;2~", PcKey{133, 0}},
      {"xterm's Ctrl+F12 (kf36)", test::kXterm, "\033[24;5~", PcKey{134, 0}},
      {"xterm's Shift+Up (kri, kUP)", test::kXterm, "\033[1;2A", kUp},
      {"xterm's Ctrl+Up (kUP5)", test::kXterm, "\033[1;5A", kUp},
      {"xterm's Ctrl+Right (kRIT5)", test::kXterm, "\033[1;5C", PcKey{77, 0}},
      {"xterm's Alt+Left (kLFT3)", test::kXterm, "\033[1;3D", kLeft},
      {"xterm's Shift+Home (kHOM)", test::kXterm, "\033[1;2H", PcKey{71, 0}},
      {"linux's F1", test::kLinux, "\033[[A", kF1},
      {"linux's F2", test::kLinux, "\033[[B", kF2},
      {"linux's kf13 is Shift+F3 there, not F1", test::kLinux, "\033[25~", kNoKey},
      {"linux's kf14 keeps its F2", test::kLinux, "\033[26~", kF2},
      {"linux's up in the SS3 form", test::kLinux, "\033OA", kUp},
      {"linux's keypad centre", test::kLinux, "\033[G", PcKey{76, 0}},
      {"linux's Shift+Tab, not a CSI sequence", test::kLinux, "\033\t", PcKey{15, 0}},
      {"rxvt's F1", test::kRxvt, "\033[11~", kF1},
      {"rxvt's Ctrl+F1, which its entry lacks", test::kRxvt, "\033[11^", kF1},
      {"rxvt's kf13 is not F1", test::kRxvt, "\033[25~", kNoKey},
      {"rxvt's Shift+Left", test::kRxvt, "\033[d", kLeft},
      {"rxvt's Ctrl+Left", test::kRxvt, "\033Od", kLeft},
      {"rxvt's Shift+Delete", test::kRxvt, "\033[3$", PcKey{83, 0}},
      {"screen's Shift+F1, which its entry lacks", test::kScreen, "\033[1;2P", kF1},
      {"screen's Alt+F1, which its entry lacks", test::kScreen, "\033[1;3P", kF1},
      {"screen's F2 in the CSI form", test::kScreen, "\033[Q", kF2},
      {"ESC O P is F1 over the entry's other key", test::kTakesF1Forms, "\033OP", kF1},
      {"another F1 form keeps the entry's key", test::kTakesF1Forms, "\033[11~", kF3},
      {"no entry lists a lone Escape", test::kXterm, "\033", std::nullopt},
      {"no entry lists bytes that are no sequence", test::kXterm, "\033x", std::nullopt},
  };
  for (const Case& c : cases) {
    const KeyTable table(LookupIn(c.entry));
    EXPECT_EQ(KeyOf(table, c.bytes), c.key) << c.name;
  }
}

TEST(KeyTable, FindsTheLongestEntryAndTellsOfLongerOnes) {
  const KeyTable table(LookupIn(test::kLinux));
  struct Case {
    std::string_view bytes;
    std::size_t length;
    bool longer;
  };
  // `longer` is true when the bytes given are themselves the start of a longer entry. ESC [ 2 may
  // still become ESC [ 23 ~, but no linux entry begins with ESC [ 9, so waiting for more would be
  // pointless there.
  for (const Case& c : {
           Case{"\033", 0, true},
           Case{"\033[", 0, true},
           Case{"\033[[", 0, true},
           Case{"\033[[A", 4, false},
           Case{"\033[[Ax", 4, false},  // what follows is another key's
           Case{"\033[2", 0, true},
           Case{"\033[9", 0, false},
           Case{"x", 0, false},
       }) {
    const KeyTable::Match match = table.Find(Bytes(c.bytes));
    EXPECT_EQ(match.length, c.length) << c.bytes.substr(1);
    EXPECT_EQ(match.longer, c.longer) << c.bytes.substr(1);
  }
}

// Every F1 form a terminal may send without its terminfo entry naming it,
// listed here apart from the code's own list: each is F1 in a table made
// from an entry that has no keys.
TEST(KeyTable, EveryFormOfF1IsF1WhereTheEntryLacksIt) {
  struct Form {
    const char* name;
    std::string_view sequence;
  };
  // The modifier digit is 1, plus 1 for Shift, 2 for Alt and 4 for Ctrl, so Alt+Shift is 4 and all
  // three together are 8. That makes seven forms with ESC [ 1 ; and seven with ESC O, besides
  // three plain ones and rxvt's Ctrl+F1: 18.
  const Form kForms[] = {
      {"F1 (xterm)", "\033OP"},
      {"F1 (vt220)", "\033[11~"},
      {"F1 (Linux console)", "\033[[A"},
      {"Shift+F1", "\033[1;2P"},
      {"Alt+F1", "\033[1;3P"},
      {"Alt+Shift+F1", "\033[1;4P"},
      {"Ctrl+F1", "\033[1;5P"},
      {"Ctrl+Shift+F1", "\033[1;6P"},
      {"Ctrl+Alt+F1", "\033[1;7P"},
      {"Ctrl+Alt+Shift+F1", "\033[1;8P"},
      {"Shift+F1 (SS3)", "\033O2P"},
      {"Alt+F1 (SS3)", "\033O3P"},
      {"Alt+Shift+F1 (SS3)", "\033O4P"},
      {"Ctrl+F1 (SS3)", "\033O5P"},
      {"Ctrl+Shift+F1 (SS3)", "\033O6P"},
      {"Ctrl+Alt+F1 (SS3)", "\033O7P"},
      {"Ctrl+Alt+Shift+F1 (SS3)", "\033O8P"},
      {"Ctrl+F1 (rxvt)", "\033[11^"},
  };
  // The temporary entry lasts only until the end of this declaration and the lookup merely refers
  // to it, so the table must read its capabilities while it is being constructed.
  const KeyTable table(LookupIn(Entry{}));
  for (const Form& form : kForms) {
    EXPECT_EQ(KeyOf(table, form.sequence), kF1) << form.name;
    EXPECT_TRUE(IsF1Sequence(form.sequence)) << form.name;
  }
  EXPECT_EQ(F1Forms().size(), std::size(kForms)) << "the code's forms and these differ";
  // An empty entry leaves only the F1 forms. They get no twin from the swap between ESC O X and
  // ESC [ X, so ESC O P brings no ESC [ P.
  EXPECT_EQ(table.Entries().size(), std::size(kForms));
  for (const char* other : {"\033OQ", "\033[25~", "\033[1;2Q", "", "\033", "\033[1;9P"}) {
    EXPECT_FALSE(IsF1Sequence(other)) << other;
  }
}

TEST(EscapeDelay, EscdelayWhereItIsAWholeNumberElseLongEnoughForASlowLink) {
  struct Case {
    const char* escdelay;
    int ms;
  };
  // 0 is a real setting, not the same as unset. A minus sign, a unit after the digits or a number
  // too large for a 32-bit int rejects the whole text, so "25ms" gives 100 and not 25.
  for (const Case& c : {
           Case{nullptr, 100},
           Case{"10", 10},
           Case{"0", 0},
           Case{"1000", 1000},
           Case{"", 100},
           Case{"-5", 100},
           Case{"25ms", 100},
           Case{"fast", 100},
           Case{"99999999999", 100},
       }) {
    EXPECT_EQ(EscapeDelayMs(c.escdelay), c.ms) << (c.escdelay ? c.escdelay : "(unset)");
  }
}

TEST(ScanSequence, CompleteCutShortOrNone) {
  using Shape = SequenceScan::Shape;
  // Two bytes over the limit and still without a final byte. It must scan as no sequence, not as
  // incomplete like ESC [ 1 ;, or a reader could go on collecting digits for ever.
  const std::string tooLong = "\033[" + std::string(kLongestSequence, '1');
  struct Case {
    std::string_view bytes;
    SequenceScan scan;
  };
  // A complete length counts the Escape but nothing after the final byte: ESC [ 1 ; 5 A is 6 with
  // or without the x. `$` ends rxvt's ESC [ 3 $, although the control sequence standard makes it
  // an intermediate byte.
  for (const Case& c : {
           Case{"\033", {Shape::kIncomplete, 0}},
           Case{"\033[", {Shape::kIncomplete, 0}},
           Case{"\033[1;", {Shape::kIncomplete, 0}},
           Case{"\033[1;5A", {Shape::kComplete, 6}},
           Case{"\033[1;5Ax", {Shape::kComplete, 6}},
           Case{"\033[3$", {Shape::kComplete, 4}},
           Case{"\033[?1;2c", {Shape::kComplete, 7}},
           Case{"\033O", {Shape::kIncomplete, 0}},
           Case{"\033O5", {Shape::kIncomplete, 0}},
           Case{"\033O5P", {Shape::kComplete, 4}},
           Case{"\033x", {}},
           Case{"\033O;", {}},
           Case{"\033[1\001", {}},     // a control byte inside
           Case{"\033[1\033[A", {}},  // another sequence starts
           Case{"\033[ 1", {}},       // a parameter after an intermediate
           Case{"x", {}},
           Case{std::string_view(tooLong), {}},
       }) {
    EXPECT_EQ(ScanSequence(Bytes(c.bytes)), c.scan) << c.bytes.substr(1);
  }
}

// Sequences no entry lists: the key by the conventions, whatever the modifiers.
TEST(UnlistedSequenceKey, TheKeyByTheConventionsElseNoKey) {
  struct Case {
    std::string_view bytes;
    PcKey key;
  };
  // Modifiers are ignored: ESC [ 1 ; 2 A and ESC [ 1 ; 5 A are both Up. Before ~, ^ or $ the first
  // number picks the key, so 23 is F11. Keypad letters also carry a character, the final byte less
  // 0x40: u (0x75) gives '5' (0x35) on key 76, whereas ESC O E gives that key without one. A
  // sequence cut short gives the same empty key as an unknown one.
  for (const Case& c : {
           Case{"\033[1;2A", kUp},
           Case{"\033[1;5A", kUp},
           Case{"\033O5A", kUp},
           Case{"\033[1;5C", PcKey{77, 0}},
           Case{"\033[1;3D", kLeft},
           Case{"\033[1;2H", PcKey{71, 0}},
           Case{"\033[1;2F", PcKey{79, 0}},
           Case{"\033[E", PcKey{76, 0}},
           Case{"\033OE", PcKey{76, 0}},
           Case{"\033[2;5~", PcKey{82, 0}},
           Case{"\033[5;5~", PcKey{73, 0}},
           Case{"\033[23;2~", PcKey{133, 0}},
           Case{"\033[24;5~", PcKey{134, 0}},
           Case{"\033[15;2~", PcKey{63, 0}},
           Case{"\033[21~", PcKey{68, 0}},
           Case{"\033[1;2Q", kF2},
           Case{"\033[2^", PcKey{82, 0}},
           Case{"\033[3$", PcKey{83, 0}},
           Case{"\033[a", kUp},
           Case{"\033Od", kLeft},
           Case{"\033Ou", PcKey{76, '5'}},
           Case{"\033Op", PcKey{82, '0'}},
           Case{"\033Ok", PcKey{78, '+'}},
           Case{"\033OM", PcKey{28, 13}},
           // F1 only in its known forms: these carry a modifier no form has.
           Case{"\033[1;9P", kNoKey},
           Case{"\033O9P", kNoKey},
           Case{"\033[11;9~", kNoKey},
           Case{"\033[25~", kNoKey},
           Case{"\033[99z", kNoKey},
           Case{"\033[?1;2c", kNoKey},
           Case{"\033[~", kNoKey},
           Case{"\033[1 q", kNoKey},
           Case{"\033[1;", kNoKey},  // cut short
       }) {
    EXPECT_EQ(UnlistedSequenceKey(Bytes(c.bytes)), c.key) << c.bytes.substr(1);
  }
}

}  // namespace
}  // namespace talmorven::console
