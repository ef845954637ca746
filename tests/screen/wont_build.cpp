// Mistakes the types and the tables' checks turn into build errors. Compiled
// once with no FAULT_ defined, where it must build, and once with each, where
// the compiler must refuse it with the error named in CMakeLists.txt.
#include "platform/machine.h"
#include "screen/deferred_tables.h"
#include "screen/simulation_tables.h"
#include "screen/steps.h"
#include "screen/text_screen.h"

namespace talmorven::screen {

using tables::Entry;

// The display's cursor, from 0, where the screen's, from 1, is wanted.
void PlaceAtTheDisplaysCursor(TextScreen& screen, platform::VideoAdapter& video) {
#ifdef FAULT_ZERO_BASED_POSITION
  screen.PlaceCursor(video.Cursor());
#else
  screen.PlaceCursor({video.Cursor().row + 1, video.Cursor().column + 1});
#endif
}

// An immediate table that prints the third entry of two.
constexpr Step kTwoEntries[] = {
    Move(1, 1),
#ifdef FAULT_IMMEDIATE_ARGUMENT
    Number(Entry::kThird, "##", Ending::StayOnLine),
#else
    Number(Entry::kSecond, "##", Ending::StayOnLine),
#endif
};
constexpr auto kTwoEntriesActions = Flatten<kTwoEntries, Entry::kSecond>();

// A deferred table like the draw result's, whose combination would start at the last tally.
constexpr Step kDrawResultLike[] = {
    Colours(0),
    Move(11, 1),
#ifdef FAULT_DEFERRED_ARGUMENT
    Call(tables::kCombination, tables::DrawResultArgument::kSixHits),
#else
    Call(tables::kCombination, tables::DrawResultArgument::kDrawn),
#endif
};
constexpr auto kDrawResultLikeActions = Flatten<kDrawResultLike, tables::DrawResultArgument::kSixHits>();
constexpr auto kDrawResultLikeDeferred = DeriveDeferred<kDrawResultLikeActions>(0);
static_assert(kDrawResultLikeDeferred.fields.size() == 6);

}  // namespace talmorven::screen
