/*
 * Checks which picture of a VideoAdapter a FramePacer hands out on a tick, and when it hands out
 * none. A tick asks the adapter for a snapshot, the adapter takes it at the next cursor move, and
 * a later tick returns it unless it matches the one handed out before. If no snapshot comes
 * because the cursor stays still, the pacer reads the memory itself after more than kStillTicks
 * ticks. The order of writes, cursor moves and ticks is therefore the substance of each test.
 */
#include "console/frame_pacer.h"

#include <gtest/gtest.h>

namespace talmorven::console {
namespace {

using platform::Cell;
using platform::Frame;
using platform::VideoAdapter;

// Ticks until the pacer hands out a frame, at most `limit` times.
const Frame* TickUntilFrame(FramePacer& pacer, int limit = FramePacer::kStillTicks + 2) {
  // The default limit lets the still period pass with two ticks to spare, so a null after it means
  // the pacer found nothing new to draw.
  for (int i = 0; i < limit; ++i) {
    if (const Frame* frame = pacer.Tick()) return frame;
  }
  return nullptr;
}

TEST(FramePacer, ShowsTheSnapshotTakenAtTheCursorMoveAfterTheRequest) {
  VideoAdapter video(1);
  FramePacer pacer(video);
  EXPECT_EQ(pacer.Tick(), nullptr) << "the first tick only asks";
  video.WriteCell({0, 0}, {'1', 7});
  video.SetCursorPosition({0, 1});  // the snapshot is taken here
  video.WriteCell({0, 0}, {'2', 7});  // half-way through the next step
  const Frame* frame = pacer.Tick();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->At({0, 0}).character, '1') << "never the memory as it is being written";
  EXPECT_EQ(frame->cursor.column, 1);
}

TEST(FramePacer, AnUnchangedFrameIsNotDrawnAgainUnlessInvalidated) {
  VideoAdapter video(1);
  FramePacer pacer(video);
  pacer.Tick();
  video.SetCursorPosition({1, 1});
  ASSERT_NE(pacer.Tick(), nullptr);
  // This move makes a new snapshot, but it equals the last one handed out, so the tick keeps it
  // back.
  video.SetCursorPosition({1, 1});
  EXPECT_EQ(pacer.Tick(), nullptr) << "same screen, same cursor";
  pacer.Invalidate();
  video.SetCursorPosition({1, 1});
  EXPECT_NE(pacer.Tick(), nullptr) << "after a resize the same frame is drawn again";
  video.WriteCell({3, 3}, {'x', 0x1E});
  video.SetCursorPosition({1, 1});
  const Frame* changed = pacer.Tick();
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->At({3, 3}), (Cell{'x', 0x1E}));
}

TEST(FramePacer, ReadsTheMemoryOnceTheProgramStopsDrawing) {
  VideoAdapter video(1);
  FramePacer pacer(video);
  video.WriteCell({24, 39}, {'E', 0x6F});  // written, then no more cursor moves
  int ticks = 0;
  const Frame* frame = nullptr;
  while (frame == nullptr && ticks < 10) {
    frame = pacer.Tick();
    ++ticks;
  }
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->At({24, 39}), (Cell{'E', 0x6F}));
  EXPECT_GT(ticks, FramePacer::kStillTicks) << "waits for a snapshot first";
  EXPECT_EQ(TickUntilFrame(pacer), nullptr) << "a still screen is not drawn again";
  video.WriteCell({0, 0}, {'K', 7});
  const Frame* later = TickUntilFrame(pacer);
  ASSERT_NE(later, nullptr) << "a change while still shows within a few ticks";
  EXPECT_EQ(later->At({0, 0}).character, 'K');
}

TEST(FramePacer, KeepsWaitingForTheSnapshotWhileTheProgramDraws) {
  VideoAdapter video(1);
  FramePacer pacer(video);
  pacer.Tick();
  // Cursor moves keep coming, but this test takes every snapshot away first.
  Frame stolen;
  // Three times the still count: a pacer that took these rounds for a still screen would have read
  // the memory by then and returned the torn '?'.
  for (int i = 0; i < 3 * FramePacer::kStillTicks; ++i) {
    video.WriteCell({0, 0}, {static_cast<std::uint8_t>('a' + i), 7});
    video.SetCursorPosition({0, 0});
    video.TakeFrame(stolen);
    video.RequestFrame();
    video.SetCursorPosition({0, 0});
    video.TakeFrame(stolen);
    video.WriteCell({0, 0}, {'?', 7});  // a torn moment the pacer must not read
    EXPECT_EQ(pacer.Tick(), nullptr) << "tick " << i;
  }
}

}  // namespace
}  // namespace talmorven::console
