/*
 * Keeps the text screen as packed atomic cells and hands whole snapshots to the console.
 * RequestFrame raises a flag, the next cursor move outside a hold calls Publish, and TakeFrame
 * copies the result out once. Cell writes never touch snapshotLock_, which covers only that
 * handover.
 */
#include "platform/video.h"

#include <algorithm>

namespace talmorven::platform {

VideoAdapter::VideoAdapter(std::uint8_t launchMode) : mode_(ValidMode(launchMode)) {
  SetMode(Mode());
}

void VideoAdapter::SetMode(std::uint8_t mode) {
  mode = ValidMode(mode);
  mode_.store(mode, std::memory_order_relaxed);
  // Clears all columns, also those beyond a narrower mode's width, which ScrollUp and Blank leave
  // alone.
  for (auto& cell : cells_) cell.store(Pack(Cell{' ', kDefaultAttribute}), std::memory_order_relaxed);
  SetBorder(0);
  SetCursorVisible(true, ModeOf(mode).cursor);
  // Not SetCursorPosition: a switch is part of a step, and frames come between steps.
  cursorRow_.store(0, std::memory_order_relaxed);
  cursorColumn_.store(0, std::memory_order_relaxed);
}

void VideoAdapter::ScrollUp(int top, int bottom, Cell fill) {
  top = std::max(top, 0);
  bottom = std::min(bottom, kRows - 1);
  const int columns = Columns();
  // Goes downwards so that each row is read before it is overwritten. With top equal to bottom
  // nothing moves and the row is just filled; with top below bottom nothing happens.
  for (int row = top; row < bottom; ++row) {
    for (int column = 0; column < columns; ++column) {
      WriteCell({row, column}, ReadCell({row + 1, column}));
    }
  }
  if (top <= bottom) Blank(bottom, bottom, fill);
}

void VideoAdapter::Blank(int top, int bottom, Cell fill) {
  const int columns = Columns();
  for (int row = std::max(top, 0); row <= std::min(bottom, kRows - 1); ++row) {
    for (int column = 0; column < columns; ++column) WriteCell({row, column}, fill);
  }
}

void VideoAdapter::SetCursorVisible(bool visible, CursorShape shape) {
  // Both scan lines share one atomic, so a reader never sees halves of two shapes: 6 and 7 pack to
  // 0x0607.
  cursorShape_.store(static_cast<std::uint16_t>(shape.start << 8 | shape.end), std::memory_order_relaxed);
  cursorVisible_.store(visible, std::memory_order_relaxed);
}

CursorShape VideoAdapter::Shape() const {
  const std::uint16_t v = cursorShape_.load(std::memory_order_relaxed);
  return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
}

Frame VideoAdapter::Capture() const {
  Frame frame;
  for (std::size_t i = 0; i < cells_.size(); ++i) frame.cells[i] = Unpack(cells_[i].load(std::memory_order_relaxed));
  frame.mode = Mode();
  frame.border = Border();
  frame.cursor = Cursor();
  frame.cursorVisible = CursorVisible();
  frame.cursorShape = Shape();
  return frame;
}

void VideoAdapter::Publish() {
  // Cleared before the capture, so a request made during the copy still gets a later frame.
  frameWanted_.store(false, std::memory_order_relaxed);
  const std::lock_guard lock(snapshotLock_);
  snapshot_ = Capture();
  snapshotFresh_ = true;
}

bool VideoAdapter::TakeFrame(Frame& out) {
  const std::lock_guard lock(snapshotLock_);
  if (!snapshotFresh_) return false;
  out = snapshot_;
  snapshotFresh_ = false;
  return true;
}

}  // namespace talmorven::platform
