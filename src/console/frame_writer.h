// A plan's bytes: the cells, the surround, the notice and the cursor sent as
// the terminal type's own strings, straight into the output queue. It keeps
// what the terminal's pen is (position, attributes, colours) so that only
// what changes is sent, and what a clear left, so that cells already right
// are not sent at all; blanks side by side are erased where that paints
// them and costs fewer bytes than writing them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
  // How the cursor gets somewhere: the bytes to send, padding stripped, or
  // none where the cursor address is sent as it is expanded then; and
  // their size, measured only where there was a choice.
  struct Movement {
    std::string_view bytes;
    std::size_t size = 0;
  };

  // The strings of one one-figure format (cuf, hpa, ech) for each figure a
  // terminal's width needs, each expanded once: every move weighs them, and
  // the expansion is the costly part.
  class FigureStrings {
   public:
    // None where it cannot be expanded; else valid until the next call.
    std::optional<std::string_view> Of(const std::string& format, int figure);

   private:
    struct Entry {
      std::array<char, 14> bytes{};
      std::uint8_t size = kUnmeasured;  // else one more than the bytes' size
    };
    static constexpr std::uint8_t kUnmeasured = 0;
    static constexpr std::uint8_t kUnusable = UINT8_MAX;  // or too long to keep
    std::array<Entry, kLargestSize.columns + 1> entries_{};
    // Keeps `value` in the table where it fits there.
    std::string_view Kept(std::size_t at, std::string_view value);
    std::array<char, 64> spare_{};  // the last expansion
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
  Movement Cheapest(int fromRow, int fromColumn, int row, int column);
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
  FigureStrings right_;
  FigureStrings column_;
  FigureStrings erase_;
  std::array<char, 64> address_{};  // the cursor address last weighed, padding stripped
  Size size_{};
  Pen pen_{};
  std::optional<Backdrop> cleared_;  // while a frame starts from a clear: what it left
  Blanks blanks_{};
};

}  // namespace talmorven::console
