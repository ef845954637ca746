#include "console/frame_writer.h"

#include <array>
#include <climits>
#include <cwchar>
#include <new>
#include <optional>
#include <string>

namespace talmorven::console {

namespace {

// Appends a string to the queue with its padding ("$<5>") left out.
void AppendStripped(std::string_view value, OutputQueue& out) {
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t padding = value.find("$<", at);
    const std::size_t end = padding == std::string_view::npos ? std::string_view::npos : value.find('>', padding);
    if (end == std::string_view::npos) {
      out.Append(value.substr(at));
      return;
    }
    out.Append(value.substr(at, padding - at));
    at = end + 1;
  }
}

}  // namespace

void FrameWriter::Write(const RenderPlan& plan, Size size, bool clear, OutputQueue& out) {
  size_ = size;
  if (clear) Clear(out);
  if (plan.surround.repaint) Surround(plan, out);
  for (const CellChange& change : plan.cells) Put(change.row, change.column, change.glyph, change.style, out);
  if (plan.notice.write) {
    const NoticePlan& notice = plan.notice;
    for (int column = 0; column < notice.width; ++column) {
      const auto at = static_cast<std::size_t>(column);
      const wchar_t glyph = at < notice.text.size() ? static_cast<wchar_t>(notice.text[at]) : L' ';
      Put(notice.row, column, glyph, notice.style, out);
    }
  }
  Cursor(plan.cursor, out);
}

// The attributes' string resets the colours too (sgr0's rule), and the
// terminal's own colours then come back whatever bce makes the clear paint with.
void FrameWriter::Clear(OutputQueue& out) {
  out.Append(strings_.Attributes(Style{}));
  out.Append(strings_.defaultColours);
  out.Append(strings_.clear);
  pen_ = Pen{0, 0, true, Style{}};
}

void FrameWriter::Surround(const RenderPlan& plan, OutputQueue& out) {
  const Viewport& screen = plan.viewport;
  const Style border{plan.surround.pair, false, false, false, false};
  // The notice's row is written whole after the cells.
  const int rows = plan.notice.write ? plan.notice.row : size_.rows;
  for (int row = 0; row < rows; ++row) {
    const bool beside = row >= screen.top && row < screen.top + screen.rows;
    for (int column = 0; column < size_.columns; ++column) {
      if (beside && column == screen.left) column = screen.left + screen.columns;
      if (column < size_.columns) Put(row, column, L' ', border, out);
    }
  }
}

void FrameWriter::Put(int row, int column, wchar_t glyph, const Style& style, OutputQueue& out) {
  const bool corner = row == size_.rows - 1 && column == size_.columns - 1;
  // Written there with margins on, the corner scrolls the screen up a row.
  const bool scrolls = corner && strings_.autoMargins && !strings_.newlineGlitch;
  if (scrolls && strings_.marginsOff.empty()) return;
  Move(row, column, out);
  Restyle(style, out);
  if (scrolls) out.Append(strings_.marginsOff);
  Character(glyph, out);
  if (scrolls) out.Append(strings_.marginsOn);
  // Past the last column the cursor is where the margins put it: moved there again.
  pen_.column = column + 1 < size_.columns ? column + 1 : -1;
  if (pen_.column < 0) pen_.row = -1;
}

void FrameWriter::Move(int row, int column, OutputQueue& out) {
  if (pen_.row == row && pen_.column == column) return;
  std::array<char, kLongestExpansion> buffer;
  const std::optional<std::string_view> sent = CursorAddress(strings_.cursorAddress, row, column, buffer);
  if (!sent) throw std::bad_alloc();
  AppendStripped(*sent, out);
  pen_.row = row;
  pen_.column = column;
}

// After new attributes the colours are sent again, even the terminal's own:
// on some types the attributes' string leaves them as they were.
void FrameWriter::Restyle(const Style& style, OutputQueue& out) {
  const bool sameAttributes = pen_.styled && pen_.style.bold == style.bold && pen_.style.reverse == style.reverse &&
                              pen_.style.blink == style.blink && pen_.style.underline == style.underline;
  if (!sameAttributes) {
    out.Append(strings_.Attributes(style));
    pen_.styled = true;
    pen_.style = style;
    pen_.style.pair = -1;
  }
  if (pen_.style.pair == style.pair || strings_.palette == Palette::kNone) return;
  if (style.pair == 0) {
    out.Append(strings_.defaultColours.empty() ? strings_.Attributes(style) : strings_.defaultColours);
  } else {
    const TypeStrings::PairColours& colours = strings_.pairs[static_cast<std::size_t>(style.pair)];
    out.Append(strings_.foreground[static_cast<std::size_t>(colours.foreground)]);
    out.Append(strings_.background[static_cast<std::size_t>(colours.background)]);
  }
  pen_.style.pair = style.pair;
}

void FrameWriter::Character(wchar_t glyph, OutputQueue& out) {
  if (glyph >= 0 && glyph < 0x80) {
    const char byte = static_cast<char>(glyph);
    out.Append(std::string_view(&byte, 1));
    return;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes, glyph, &state);
  out.Append(length == static_cast<std::size_t>(-1) ? std::string_view("?") : std::string_view(bytes, length));
}

void FrameWriter::Cursor(const CursorPlan& cursor, OutputQueue& out) {
  if (cursor.visibility != 0) Move(cursor.row, cursor.column, out);
  if (!cursor.setVisibility) return;
  switch (cursor.visibility) {
    case 0:
      out.Append(strings_.cursorHidden);
      break;
    case 2:
      out.Append(strings_.cursorTall);
      break;
    default:
      out.Append(strings_.cursorNormal);
  }
}

}  // namespace talmorven::console
