// The emulated PC's colour text display: video memory of 25 x 80 cells, the
// display mode, the cursor and the border. It knows nothing of terminals.
//
// The program thread writes; the console thread reads at the same time. Every
// field is a relaxed atomic, so the write path takes no lock and has no data
// race. Frames for the console are snapshots taken on the program thread at
// cursor moves, so that a frame never mixes two moments of the program.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/cell_position.h"
#include "platform/display_modes.h"

namespace talmorven::platform {

// Light grey on black: what a mode switch fills the screen with.
inline constexpr std::uint8_t kDefaultAttribute = 0x07;

// One character cell: a character code and its colour attribute.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kDefaultAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Everything the display shows at one moment; a value tests and the console compare.
struct Frame {
  std::array<Cell, kRows * kMaxColumns> cells{};
  std::uint8_t mode = kColourTextMode;
  std::uint8_t border = 0;
  CellPosition cursor{};
  bool cursorVisible = true;
  CursorShape cursorShape{};

  int Columns() const { return ModeOf(mode).columns; }
  const Cell& At(CellPosition at) const { return cells[at.row * kMaxColumns + at.column]; }
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The display adapter. Callers keep inside 25 rows and the mode's width
// (out-of-range positions are ignored).
class VideoAdapter {
 public:
  explicit VideoAdapter(std::uint8_t launchMode = kColourTextMode);

  // --- program side ---
  std::uint8_t Mode() const { return mode_.load(std::memory_order_relaxed); }
  int Columns() const { return ModeOf(Mode()).columns; }
  // Switches mode (0 to 7): every cell blank in 7 on 0, border 0, cursor shown in the default shape.
  void SetMode(std::uint8_t mode);
  void WriteCell(CellPosition at, Cell cell) {
    if (Inside(at)) cells_[Index(at)].store(Pack(cell), std::memory_order_relaxed);
  }
  // Writes characters in one attribute from a cell onwards, within the row.
  void WriteRow(CellPosition from, std::string_view characters, std::uint8_t attribute) {
    if (from.row < 0 || from.row >= kRows || from.column < 0) return;
    const std::size_t count =
        std::min(characters.size(), static_cast<std::size_t>(std::max(kMaxColumns - from.column, 0)));
    std::atomic<std::uint16_t>* cell = &cells_[Index(from)];
    const auto high = static_cast<std::uint16_t>(attribute << 8);
    for (std::size_t i = 0; i < count; ++i) {
      cell[i].store(static_cast<std::uint16_t>(high | static_cast<std::uint8_t>(characters[i])), std::memory_order_relaxed);
    }
  }
  Cell ReadCell(CellPosition at) const {
    return Inside(at) ? Unpack(cells_[Index(at)].load(std::memory_order_relaxed)) : Cell{};
  }
  // Moves rows top+1..bottom up by one and fills row bottom with `fill`, across the mode's width.
  void ScrollUp(int top, int bottom, Cell fill);
  // Fills rows top..bottom with `fill`, across the mode's width.
  void Blank(int top, int bottom, Cell fill);
  // Places the cursor; also the point where a frame the console asked for is
  // taken, unless frames are held.
  void SetCursorPosition(CellPosition at) {
    cursorRow_.store(static_cast<std::uint8_t>(std::clamp(at.row, 0, kRows - 1)), std::memory_order_relaxed);
    cursorColumn_.store(static_cast<std::uint8_t>(std::clamp(at.column, 0, kMaxColumns - 1)), std::memory_order_relaxed);
    // Single writer: a plain increment, no read-modify-write needed.
    activity_.store(activity_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (FrameWanted() && !held_) [[unlikely]] Publish();
  }
  // Whether the console has asked for a frame that has not been taken yet.
  bool FrameWanted() const { return frameWanted_.load(std::memory_order_relaxed); }

  // Holds frames back while it lives: the cursor moves of a write the
  // program makes in several parts take none.
  class HoldFrames {
   public:
    explicit HoldFrames(VideoAdapter& video) : video_(video), wasHeld_(video.held_) { video.held_ = true; }
    ~HoldFrames() { video_.held_ = wasHeld_; }
    HoldFrames(const HoldFrames&) = delete;
    HoldFrames& operator=(const HoldFrames&) = delete;

   private:
    VideoAdapter& video_;
    bool wasHeld_;
  };
  void SetCursorVisible(bool visible, CursorShape shape);
  void SetBorder(std::uint8_t value) { border_.store(value, std::memory_order_relaxed); }
  std::uint8_t Border() const { return border_.load(std::memory_order_relaxed); }
  CellPosition Cursor() const {
    return {cursorRow_.load(std::memory_order_relaxed), cursorColumn_.load(std::memory_order_relaxed)};
  }
  bool CursorVisible() const { return cursorVisible_.load(std::memory_order_relaxed); }
  CursorShape Shape() const;

  // --- console side ---
  // The display as it stands now, read cell by cell (may mix moments while the program writes).
  Frame Capture() const;
  // Asks the program thread for a snapshot at its next cursor move.
  void RequestFrame() { frameWanted_.store(true, std::memory_order_relaxed); }
  // Takes the snapshot if one was published since the last call.
  bool TakeFrame(Frame& out);
  // Counts cursor moves; unchanged over a while means the program is not drawing.
  std::uint32_t Activity() const { return activity_.load(std::memory_order_relaxed); }

 private:
  static bool Inside(CellPosition at) {
    return at.row >= 0 && at.row < kRows && at.column >= 0 && at.column < kMaxColumns;
  }
  static int Index(CellPosition at) { return at.row * kMaxColumns + at.column; }
  static std::uint16_t Pack(Cell c) { return static_cast<std::uint16_t>(c.character | c.attribute << 8); }
  static Cell Unpack(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
  }
  void Publish();

  std::array<std::atomic<std::uint16_t>, kRows * kMaxColumns> cells_{};
  std::atomic<std::uint8_t> mode_;
  std::atomic<std::uint8_t> border_{0};
  std::atomic<std::uint8_t> cursorRow_{0};
  std::atomic<std::uint8_t> cursorColumn_{0};
  std::atomic<bool> cursorVisible_{true};
  std::atomic<std::uint16_t> cursorShape_{0x0607};

  std::atomic<bool> frameWanted_{false};
  bool held_ = false;  // the program thread's alone
  std::atomic<std::uint32_t> activity_{0};
  std::mutex snapshotLock_;  // guards the two fields below, taken about 60 times a second
  Frame snapshot_;
  bool snapshotFresh_ = false;
};

}  // namespace talmorven::platform
