// What to send to the terminal for the next frame, decided without a terminal:
// the cells that changed since what was drawn last, whether the surround is
// painted, and the cursor. The terminal only carries a plan out.
#pragma once

#include <array>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/layout.h"
#include "console/palette.h"
#include "platform/video.h"

namespace talmorven::console {

// One cell to write: its terminal position, the character shown and its look.
struct CellChange {
  int row = 0;
  int column = 0;
  wchar_t glyph = L' ';
  Style style{};
  friend bool operator==(const CellChange&, const CellChange&) = default;
};

// The cells a plan writes, in row order; room for a whole screen, so that no
// frame allocates.
class CellChanges {
 public:
  void Add(const CellChange& change) { items_[count_++] = change; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const CellChange* begin() const { return items_.data(); }
  const CellChange* end() const { return items_.data() + count_; }
  std::span<const CellChange> Items() const { return {begin(), count_}; }
  friend bool operator==(const CellChanges& a, const CellChanges& b);

 private:
  std::array<CellChange, platform::kRows * platform::kMaxColumns> items_{};
  std::size_t count_ = 0;
};

// Whether the cells around the screen are painted, and in which colour pair.
struct Surround {
  bool repaint = false;
  int pair = 0;  // 0 when not repainted
  friend bool operator==(const Surround&, const Surround&) = default;
};

// The cursor: how it shows, its terminal position when shown (0, 0 when
// hidden), and whether its look must be sent again.
struct CursorPlan {
  CursorLook look = CursorLook::kHidden;
  int row = 0;
  int column = 0;
  bool setLook = false;
  friend bool operator==(const CursorPlan&, const CursorPlan&) = default;
};

// The console's own line on the terminal's last row while the terminal is
// smaller than the screen needs: what it needs and how to leave, cut to the
// terminal's width, the rest of the row blank. It lies outside the screen,
// which shows above it; it is written with the surround, over which it lies.
struct NoticePlan {
  bool write = false;  // the fields below are set only when it is written
  int row = 0;
  int width = 0;
  std::string_view text;
  Style style{};
  friend bool operator==(const NoticePlan&, const NoticePlan&) = default;
};

// The terminal size below which the notice shows: the screen's 25th row is
// always blank, so 24 rows lose nothing.
inline constexpr Size kNeededSize{24, 40};

// Everything one frame sends: where the screen sits, the cells to write, the
// surround, the cursor and the notice.
struct RenderPlan {
  Viewport viewport{};
  CellChanges cells;
  Surround surround{};
  CursorPlan cursor{};
  NoticePlan notice{};
  friend bool operator==(const RenderPlan&, const RenderPlan&) = default;
};

// What the terminal shows once a plan is carried out; the next plan is made
// against it. Not valid at first and after a resize: everything is repainted.
struct Drawn {
  bool valid = false;
  Size terminal{};
  Palette palette = Palette::kNone;
  bool unicode = false;
  Viewport viewport{};
  int border = 0;
  std::optional<CursorLook> cursorLook;  // none until first sent
  std::array<platform::Cell, platform::kRows * platform::kMaxColumns> cells{};

  // Forgets the cells and the surround; the cursor's look still holds.
  void Invalidate() { valid = false; }
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

// A plan and what the terminal shows after it.
struct Planned {
  RenderPlan plan;
  Drawn drawn;
};

// Plans the next frame on a terminal of the given size and scheme, against what was drawn last.
Planned Plan(const platform::Frame& next, const Size& terminal, Palette palette, bool unicode, const Drawn& last);

}  // namespace talmorven::console
