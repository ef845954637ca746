// A plan's bytes: the cells, the surround, the notice and the cursor sent as
// the terminal type's own strings, straight into the output queue. It keeps
// what the terminal's pen is (position, attributes, colours) so that only
// what changes is sent.
#pragma once

#include <cstddef>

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
  // still in the queue, when memory or the cursor address cannot be had
  // (the type's check at set-up makes the second all but impossible).
  void Write(const RenderPlan& plan, Size size, bool clear, OutputQueue& out);
  // The terminal's pen is not known any more: after a give-back or bytes lost.
  void Forget() { pen_ = Pen{}; }

 private:
  // What the terminal's cursor and attributes are now, as far as known.
  struct Pen {
    int row = -1;  // -1: unknown, the next cell moves there first
    int column = -1;
    bool styled = false;  // whether `style` holds
    Style style{};
  };

  // Blanks the screen in the terminal's own colours.
  void Clear(OutputQueue& out);
  // Writes one cell, moving and restyling only as needed.
  void Put(int row, int column, wchar_t glyph, const Style& style, OutputQueue& out);
  // Moves the cursor, unless it is there already.
  void Move(int row, int column, OutputQueue& out);
  // Sends the attributes and colours of `style` where they differ from the pen's.
  void Restyle(const Style& style, OutputQueue& out);
  // The character in the locale's encoding, '?' where it has none.
  void Character(wchar_t glyph, OutputQueue& out);
  // Fills the cells around the screen with the border's colour.
  void Surround(const RenderPlan& plan, OutputQueue& out);
  // Shows the cursor in its place and shape, or hides it.
  void Cursor(const CursorPlan& cursor, OutputQueue& out);

  const TypeStrings& strings_;
  Size size_{};
  Pen pen_{};
};

}  // namespace talmorven::console
