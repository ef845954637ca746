// A plan's bytes: the cells, the surround, the notice and the cursor sent as
// the terminal type's own strings, straight into the output queue. It keeps
// what the terminal's pen is (position, attributes, colours) so that only
// what changes is sent, and what a clear left, so that cells already right
// are not sent at all; blanks side by side are erased where that paints
// them and costs fewer bytes than writing them.
#pragma once

#include <cstddef>
#include <optional>

#include "console/layout.h"
#include "console/output_queue.h"
#include "console/render.h"
#include "console/type_strings.h"

namespace talmorven::console {

class FrameWriter {
 public:
  explicit FrameWriter(const TypeStrings& strings) : strings_(strings) {}

  // Appends the bytes of `plan` for a terminal of `size`, after clearing the
  // screen when `clear`. Throws std::bad_alloc, with the bytes it appended
  // still in the queue, when memory or the cursor address cannot be had.
  void Write(const RenderPlan& plan, Size size, bool clear, OutputQueue& out);
  // The terminal's pen is not known any more: after a give-back or bytes lost.
  void Forget() { pen_ = Pen{}; }

 private:
  // What the terminal's cursor and attributes are now, as far as known.
  struct Pen {
    int row = -1;  // -1: unknown, the next cell moves there first
    int column = -1;
    bool styled = false;  // whether `style` holds
    Style style{};        // its pair -1 while the colours are unknown
  };
  // What a blank cell shows: the terminal's own background, or a PC colour.
  struct Backdrop {
    bool own = true;
    int colour = 0;  // when not own
    friend bool operator==(const Backdrop&, const Backdrop&) = default;
  };
  // Blanks of one backdrop side by side on a row, not sent yet.
  struct Blanks {
    int row = 0;
    int column = 0;
    int count = 0;
    Style style{};  // the first one's
  };
  // The strings that move the cursor along its row or anywhere.
  enum class Way { kAddress, kColumn, kRight };
  struct Movement {
    Way way = Way::kAddress;
    std::size_t bytes = 0;
  };

  // The blanks of a plan that share a backdrop a clear can paint the most
  // (the terminal's own on a tie), and how many they are.
  struct CommonBlanks {
    Style look{};
    std::size_t count = 0;
  };
  CommonBlanks CommonBlank(const RenderPlan& plan) const;
  // Blanks the screen in the backdrop of `paint`, the cursor home.
  void Clear(const Style& paint, OutputQueue& out);
  // What a clear in the backdrop of `paint` sends, near enough.
  std::size_t ClearBytes(const Style& paint) const;
  // Sends one cell the plan writes: blanks wait in a run, which the next cell may extend.
  void Take(const CellChange& cell, OutputQueue& out);
  // Sends the waiting blanks, erased or written.
  void SendBlanks(OutputQueue& out);
  // Erases `run` where an erase paints it and costs fewer bytes; false if not.
  bool Erase(const Blanks& run, OutputQueue& out);
  // Writes one cell, moving and restyling only as needed.
  void Put(int row, int column, wchar_t glyph, const Style& style, OutputQueue& out);
  // Moves the cursor the cheapest way, unless it is there already.
  void Move(int row, int column, OutputQueue& out);
  // The cheapest way from (fromRow, fromColumn) to (row, column).
  Movement Cheapest(int fromRow, int fromColumn, int row, int column) const;
  // Sends the attributes and colours of `style` where they differ from the pen's.
  void Restyle(const Style& style, OutputQueue& out);
  // The pen's style where it shows a blank of `wanted` as it should, else `wanted`.
  Style BlankStyle(const Style& wanted) const;
  Backdrop BackdropOf(const Style& style) const;
  // The character in the locale's encoding, '?' where it has none.
  void Character(wchar_t glyph, OutputQueue& out);
  // Shows the cursor in its place and shape, or hides it.
  void Cursor(const CursorPlan& cursor, OutputQueue& out);

  const TypeStrings& strings_;
  Size size_{};
  Pen pen_{};
  std::optional<Backdrop> cleared_;  // while a frame starts from a clear: what it left
  Blanks blanks_{};
};

}  // namespace talmorven::console
