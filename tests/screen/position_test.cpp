#include "screen/position.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <type_traits>

#include "screen/text_screen.h"

namespace talmorven::screen {
namespace {

using platform::CellPosition;

// A position from video memory is not one of the screen's, nor the other way round.
static_assert(!std::is_convertible_v<CellPosition, Position> && !std::is_constructible_v<Position, CellPosition>);
static_assert(!std::is_convertible_v<Position, CellPosition> && !std::is_constructible_v<CellPosition, Position>);
template <class At>
concept ScreenPlaces = requires(TextScreen& s, At at) { s.PlaceCursor(at); };
template <class At>
concept VideoPlaces = requires(platform::VideoAdapter& v, At at) { v.SetCursorPosition(at); };
static_assert(ScreenPlaces<Position> && !ScreenPlaces<CellPosition>);
static_assert(VideoPlaces<CellPosition> && !VideoPlaces<Position>);

// A statement's row and column at the edges of both widths: where they land
// in video memory, or refused.
TEST(Position, CheckedPositionsLandOnTheCellOneLessAndTheEdgesOutsideAreRefused) {
  struct Case {
    std::uint16_t row, column;
    int width;
    std::optional<CellPosition> cell;  // none: refused
  };
  const Case kCases[] = {
      {1, 1, 40, CellPosition{0, 0}},
      {25, 1, 40, CellPosition{24, 0}},
      {1, 40, 40, CellPosition{0, 39}},
      {25, 40, 40, CellPosition{24, 39}},
      {25, 80, 80, CellPosition{24, 79}},
      {13, 41, 80, CellPosition{12, 40}},
      {0, 1, 40, std::nullopt},
      {1, 0, 40, std::nullopt},
      {0, 0, 80, std::nullopt},
      {26, 1, 40, std::nullopt},
      {1, 41, 40, std::nullopt},
      {1, 81, 80, std::nullopt},
      {65535, 65535, 80, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column << " at width " << c.width);
    const std::optional<Position> at = CheckedPosition(c.row, c.column, c.width);
    ASSERT_EQ(at.has_value(), c.cell.has_value());
    if (!at) continue;
    EXPECT_EQ(*at, (Position{c.row, c.column}));
    EXPECT_EQ(at->Cell(), *c.cell);
  }
}

}  // namespace
}  // namespace talmorven::screen
