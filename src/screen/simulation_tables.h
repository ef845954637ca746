// The simulator's screen as tables of steps (steps.h), one for each screen
// operation and for the parts they share, and the two deferred operations'
// fields worked out from theirs (deferred_tables.h). SimulationScreen runs
// them; tests run them step by step as the reference for the deferred fields.
#pragma once

#include <cstdint>
#include <tuple>

#include "platform/display_modes.h"
#include "screen/deferred_tables.h"
#include "screen/number_picture.h"
#include "screen/printer.h"
#include "screen/steps.h"
#include "sim/interfaces.h"

namespace talmorven::screen::tables {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kBrown = 6;
inline constexpr std::uint8_t kLightCyan = 11;  // as a background the cells show cyan
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kBrightWhite = 15;

// The simulator's screen is 40 columns wide; the restored screen 80.
inline constexpr std::uint8_t kColumns = platform::kNarrowColumns;
inline constexpr std::uint8_t kRestoredColumns = platform::kWideColumns;

inline constexpr NumberPicture kEntryPicture = "####";
inline constexpr NumberPicture kTallyPicture = "##,###";
inline constexpr NumberPicture kCountPicture = "######,###";

inline constexpr Ending kStay = Ending::StayOnLine;
inline constexpr Ending kEnd = Ending::EndOfLine;

// The arguments of each table that prints numbers: a combination's six
// numbers; a drawing's result; a winning drawing. A table that calls the
// combination's hands it its arguments from kDrawn or kSorted on.
inline constexpr std::uint8_t kEntries = 6;
static_assert(kEntries == std::tuple_size_v<sim::Combination> && std::tuple_size_v<sim::Tallies> == 4);
enum class Entry : std::uint8_t { kFirst, kSecond, kThird, kFourth, kFifth, kSixth };
enum class DrawResultArgument : std::uint8_t {
  kCount,
  kDrawn,
  kLastDrawn = kDrawn + kEntries - 1,
  kThreeHits,
  kFourHits,
  kFiveHits,
  kSixHits,
};
enum class WinningDrawArgument : std::uint8_t { kHits, kSorted, kLastSorted = kSorted + kEntries - 1 };

// Six numbers in fields of four, then the line ends.
inline constexpr Step kCombination[] = {
    Number(Entry::kFirst, kEntryPicture, kStay),  Number(Entry::kSecond, kEntryPicture, kStay),
    Number(Entry::kThird, kEntryPicture, kStay),  Number(Entry::kFourth, kEntryPicture, kStay),
    Number(Entry::kFifth, kEntryPicture, kStay),  Number(Entry::kSixth, kEntryPicture, kStay),
    EmptyLine(),
};

// Row 24: the exit bar, black on cyan; black on brown stays in force.
inline constexpr Step kExitBar[] = {
    Colours(kBlack, kLightCyan),
    Move(24, 10),
    Text("  PRESS  F1  TO EXIT  ", kStay),
    Colours(kBlack, kBrown),
};

inline constexpr Step kPrepare[] = {
    Width(kColumns),
    Colours(kYellow, kBrown, kLightCyan),
    KeyLineOff(),
};

// Rows 2, 4 and 6, the headings on rows 9, 15 and 19, the exit bar.
inline constexpr Step kStartScreen[] = {
    Clear(),
    EmptyLine(),
    TabText(11, "TALMORVEN ZORINDALE", kEnd),
    EmptyLine(),
    Text("  Original list ...", kEnd),
    Move(6, 14),
    Colours(kBlack),
    Call(kCombination),  // the player's combination
    Colours(kYellow),
    EmptyLine(),
    EmptyLine(),
    Text("     Count         Selected List", kEnd),
    Move(15, 1),
    Text("  3 HITS .. 4 HITS .. 5 HITS .. 6 HITS", kEnd),
    Move(19, 1),
    Text("  # Hits     Last winning combination:", kEnd),
    Call(kExitBar),
};

// The two tables below run after every drawing and are deferred (see
// deferred_tables.h and deferred_fields.h): a field keeps only its latest
// value, and an earlier run is never written. That holds because each field
// stands in one place and its text never shrinks: pictures are fixed widths,
// the count always fills its field, tallies never decrease (so a "%" field
// only widens), drawn numbers (1 to 49) fit "####", and a hit count (3 to 6)
// prints in three columns. Places and widths are checked below when the
// program is compiled, the values by the tests (steps.h lists which). A field
// added here must keep to the same rule.

// Row 11: the count and the drawing as drawn; row 17: the four tallies.
inline constexpr Step kDrawResult[] = {
    Colours(kBlack),
    Move(11, 1),
    Number(DrawResultArgument::kCount, kCountPicture, kEnd),
    Move(11, 14),
    Colours(kBrightWhite),
    Call(kCombination, DrawResultArgument::kDrawn),
    Colours(kBlack),
    Move(17, 2),  Number(DrawResultArgument::kThreeHits, kTallyPicture, kEnd),
    Move(17, 12), Number(DrawResultArgument::kFourHits, kTallyPicture, kEnd),
    Move(17, 22), Number(DrawResultArgument::kFiveHits, kTallyPicture, kEnd),
    Move(17, 32), Number(DrawResultArgument::kSixHits, kTallyPicture, kEnd),
};

// Row 21: the hit count in the colours left in force (ShowWinningDraw only
// ever follows a whole ShowDrawResult), the sorted drawing.
inline constexpr Step kWinningDraw[] = {
    Move(21, 6),
    PlainNumber(WinningDrawArgument::kHits, kEnd),
    Move(21, 14),
    Colours(kBrightWhite),
    Call(kCombination, WinningDrawArgument::kSorted),
};

// Row 23, in the colours left in force.
inline constexpr Step kEndMessage[] = {
    Move(23, 1),
    TabText(16, "THE END", kEnd),
};

inline constexpr Step kRestore[] = {
    Width(kRestoredColumns),
    Colours(kBrown),
    Clear(),
};

inline constexpr auto kCombinationActions = Flatten<kCombination, Entry::kSixth>();
inline constexpr auto kExitBarActions = Flatten<kExitBar>();
inline constexpr auto kPrepareActions = Flatten<kPrepare>();
inline constexpr auto kStartScreenActions = Flatten<kStartScreen, Entry::kSixth>();
inline constexpr auto kDrawResultActions = Flatten<kDrawResult, DrawResultArgument::kSixHits>();
inline constexpr auto kWinningDrawActions = Flatten<kWinningDraw, WinningDrawArgument::kLastSorted>();
inline constexpr auto kEndMessageActions = Flatten<kEndMessage>();
inline constexpr auto kRestoreActions = Flatten<kRestore>();

// The draw result may follow the start screen or either deferred table: its
// first polls stand where the step before left the screen.
inline constexpr auto kDrawResultDeferred = DeriveDeferred<kDrawResultActions>(0);
inline constexpr auto kWinningDrawDeferred = DeriveDeferred<kWinningDrawActions>(1, kDrawResultDeferred.end.pen);
static_assert(FieldsApart(kDrawResultDeferred.fields) && FieldsApart(kWinningDrawDeferred.fields));

}  // namespace talmorven::screen::tables
