/*
 * Checks the emulated screen: its cells, mode switches, scrolling and the handing of frames to a
 * reader. Capture gives the current state directly, while the other path takes three steps: a
 * frame is requested, the next cursor move takes the snapshot, and TakeFrame collects it once. The
 * last test runs that path with writer and reader on separate threads.
 */
#include "platform/video.h"

#include <gtest/gtest.h>

#include <thread>

namespace talmorven::platform {
namespace {

TEST(VideoAdapter, ModeSwitchBlanksTheScreenAndResetsBorderAndCursor) {
  struct Case {
    std::uint8_t mode;
    int columns;
    CursorShape shape;
  };
  for (const Case& c : {Case{0, 40, {6, 7}}, Case{1, 40, {6, 7}}, Case{3, 80, {6, 7}}, Case{7, 80, {11, 12}}}) {
    // Starts in mode 3 each time, so the third case switches to the mode already set and must
    // still blank and reset.
    VideoAdapter video(3);
    // Everything the switch resets is first given another value, or the checks below could pass on
    // the defaults.
    video.WriteCell({3, 5}, {'x', 0x1E});
    video.SetBorder(11);
    video.SetCursorVisible(false, {0, 0});
    video.SetCursorPosition({4, 4});
    video.SetMode(c.mode);
    const Frame frame = video.Capture();
    EXPECT_EQ(frame.mode, c.mode);
    EXPECT_EQ(frame.Columns(), c.columns);
    EXPECT_EQ(frame.At({3, 5}), (Cell{' ', 0x07}));
    EXPECT_EQ(frame.border, 0);
    EXPECT_TRUE(frame.cursorVisible);
    EXPECT_EQ(frame.cursorShape, c.shape);
    EXPECT_EQ(frame.cursor.row, 0);
    EXPECT_EQ(frame.cursor.column, 0);
  }
}

TEST(VideoAdapter, ScrollMovesRowsUpAndFillsTheBottomRow) {
  VideoAdapter video(1);
  // Row r starts with the letter 'A' + r, so row 23 holds X and row 24 holds Y.
  for (int row = 0; row < kRows; ++row) video.WriteCell({row, 0}, {static_cast<std::uint8_t>('A' + row), 7});
  // Both bounds are inclusive: A is lost, X moves from row 23 to 22, and row 23 is filled across
  // all 40 columns of mode 1.
  video.ScrollUp(0, 23, {' ', 0x60});
  EXPECT_EQ(video.ReadCell({0, 0}).character, 'B');
  EXPECT_EQ(video.ReadCell({22, 0}).character, 'X');
  EXPECT_EQ(video.ReadCell({23, 0}), (Cell{' ', 0x60}));
  EXPECT_EQ(video.ReadCell({23, 39}), (Cell{' ', 0x60}));
  EXPECT_EQ(video.ReadCell({24, 0}).character, 'Y');  // below the block: untouched
}

TEST(VideoAdapter, OutOfRangeCellsAreIgnored) {
  VideoAdapter video;
  const Frame before = video.Capture();
  video.WriteCell({-1, 0}, {'x', 1});
  // Row 25 and column 80 are each one past the end, where an off-by-one check would let the write
  // through.
  video.WriteCell({25, 0}, {'x', 1});
  video.WriteCell({0, 80}, {'x', 1});
  EXPECT_EQ(video.Capture(), before);
  EXPECT_EQ(video.ReadCell({30, 0}), Cell{});
}

TEST(VideoAdapter, FrameIsTakenAtTheNextCursorMoveOnlyWhenAsked) {
  VideoAdapter video;
  Frame frame;
  video.WriteCell({0, 0}, {'a', 7});
  // Nobody has asked yet, so this move leaves no frame to take.
  video.SetCursorPosition({0, 1});
  EXPECT_FALSE(video.TakeFrame(frame));
  video.RequestFrame();
  video.WriteCell({0, 1}, {'b', 7});  // a write alone takes no snapshot
  EXPECT_FALSE(video.TakeFrame(frame));
  video.SetCursorPosition({0, 2});
  video.WriteCell({0, 2}, {'c', 7});  // after the snapshot
  // The frame dates from the move to column 2: it has the b written before and a blank where the c
  // came after.
  ASSERT_TRUE(video.TakeFrame(frame));
  EXPECT_EQ(frame.At({0, 1}).character, 'b');
  EXPECT_EQ(frame.At({0, 2}).character, ' ');
  EXPECT_EQ(frame.cursor.column, 2);
  EXPECT_FALSE(video.TakeFrame(frame));  // taken once
  // The request is used up: the next move publishes nothing until another comes.
  EXPECT_FALSE(video.FrameWanted());
  video.SetCursorPosition({0, 3});
  EXPECT_FALSE(video.TakeFrame(frame));
  video.RequestFrame();
  video.SetCursorPosition({0, 4});
  ASSERT_TRUE(video.TakeFrame(frame));
  EXPECT_EQ(frame.cursor.column, 4);
}

// Writer and reader on two threads: run under TSan this shows no race; the
// frames taken show whole numbers only, written between two cursor moves.
TEST(VideoAdapter, SnapshotsNeverMixTwoMoments) {
  VideoAdapter video;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (std::uint8_t digit = 0; !stop.load(); digit = static_cast<std::uint8_t>((digit + 1) % 10)) {
      // All eight cells get the same digit before the cursor moves, so a frame with two different
      // digits was copied in the middle of a write.
      for (int column = 0; column < 8; ++column) video.WriteCell({0, column}, {static_cast<std::uint8_t>('0' + digit), 7});
      video.SetCursorPosition({0, 8});
    }
  });
  int frames = 0;
  Frame frame;
  while (frames < 200) {
    // Asked again on every try, since a request serves one frame only; the loop spins until the
    // writer's next cursor move provides it.
    video.RequestFrame();
    if (!video.TakeFrame(frame)) continue;
    ++frames;
    for (int column = 1; column < 8; ++column) ASSERT_EQ(frame.At({0, column}), frame.At({0, 0}));
  }
  // Set before the join, as the writer loops until it sees the flag.
  stop = true;
  writer.join();
}

}  // namespace
}  // namespace talmorven::platform
