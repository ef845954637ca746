#include "console/frame_writer.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <new>
#include <optional>
#include <string>

#include "console/padding.h"

namespace talmorven::console {

namespace {

// Appends a string to the queue with its padding left out.
void AppendStripped(std::string_view value, OutputQueue& out) {
  ForEachUnpadded(value, [&out](std::string_view part) { out.Append(part); });
}

// A blank that shows only its backdrop: no attribute can show on it.
bool PlainBlank(wchar_t glyph, const Style& style) {
  return glyph == L' ' && !style.bold && !style.reverse && !style.blink && !style.underline;
}

// Calls `take` with every cell `plan` writes on a terminal of `size`: the
// surround first, row by row, in its one colour, then the screen's cells in
// their order, then the notice's row.
template <class Take>
void ForEachCell(const RenderPlan& plan, Size size, Take take) {
  if (plan.surround.repaint) {
    const Viewport& screen = plan.viewport;
    const Style border{plan.surround.pair, false, false, false, false};
    // The notice's row is written whole after the cells.
    const int rows = plan.notice.write ? plan.notice.row : size.rows;
    for (int row = 0; row < rows; ++row) {
      const bool beside = row >= screen.top && row < screen.top + screen.rows;
      for (int column = 0; column < size.columns; ++column) {
        if (beside && column == screen.left) column = screen.left + screen.columns;
        if (column < size.columns) take(CellChange{row, column, L' ', border});
      }
    }
  }
  for (const CellChange& change : plan.cells) take(change);
  if (plan.notice.write) {
    const NoticePlan& notice = plan.notice;
    for (int column = 0; column < notice.width; ++column) {
      const auto at = static_cast<std::size_t>(column);
      const wchar_t glyph = at < notice.text.size() ? static_cast<wchar_t>(notice.text[at]) : L' ';
      take(CellChange{notice.row, column, glyph, notice.style});
    }
  }
}

}  // namespace

void FrameWriter::Write(const RenderPlan& plan, Size size, bool clear, OutputQueue& out) {
  size_ = size;
  blanks_ = Blanks{};
  cleared_.reset();
  // A plan that writes every cell may start from a clear as well, where
  // the blanks the clear leaves right save more than it costs.
  const auto cells = static_cast<std::size_t>(plan.viewport.rows) * static_cast<std::size_t>(plan.viewport.columns);
  if (clear || (plan.surround.repaint && plan.cells.size() == cells)) {
    const CommonBlanks common = CommonBlank(plan);
    if (clear || common.count > ClearBytes(common.look)) Clear(common.look, out);
  }
  ForEachCell(plan, size_, [this, &out](const CellChange& cell) { Take(cell, out); });
  SendBlanks(out);
  cleared_.reset();
  Cursor(plan.cursor, out);
}

// In the terminal's own colours, the attributes' string resets the colours
// too (sgr0's rule), and op brings them back whatever bce makes the clear
// paint with; in a PC colour, the pen takes it, for bce to paint.
void FrameWriter::Clear(const Style& paint, OutputQueue& out) {
  if (BackdropOf(paint).own) {
    out.Append(strings_.Attributes(Style{}));
    out.Append(strings_.defaultColours);
    pen_ = Pen{0, 0, true, Style{}};
  } else {
    pen_ = Pen{};
    Restyle(paint, out);
  }
  out.Append(strings_.clear);
  pen_.row = 0;
  pen_.column = 0;
  cleared_ = BackdropOf(paint);
}

std::size_t FrameWriter::ClearBytes(const Style& paint) const {
  std::size_t bytes = strings_.Attributes(Style{}).size() + strings_.clear.size();
  if (BackdropOf(paint).own) return bytes + strings_.defaultColours.size();
  const TypeStrings::PairColours& colours = strings_.pairs[static_cast<std::size_t>(paint.pair)];
  return bytes + strings_.foreground[static_cast<std::size_t>(colours.foreground)].size() +
         strings_.background[static_cast<std::size_t>(colours.background)].size();
}

FrameWriter::CommonBlanks FrameWriter::CommonBlank(const RenderPlan& plan) const {
  // One slot for each PC colour, the last for the terminal's own.
  constexpr std::size_t kOwn = 16;
  std::array<std::size_t, kOwn + 1> counts{};
  std::array<Style, kOwn + 1> looks{};
  ForEachCell(plan, size_, [&](const CellChange& cell) {
    if (!PlainBlank(cell.glyph, cell.style)) return;
    const Backdrop backdrop = BackdropOf(cell.style);
    const std::size_t slot = backdrop.own ? kOwn : static_cast<std::size_t>(backdrop.colour & 15);
    if (counts[slot]++ == 0) looks[slot] = cell.style;
  });
  std::size_t best = kOwn;
  // Without bce a clear paints the terminal's own colours alone.
  for (std::size_t slot = 0; slot < kOwn && strings_.backColourErase; ++slot) {
    if (counts[slot] > counts[best]) best = slot;
  }
  return CommonBlanks{best == kOwn ? Style{} : looks[best], counts[best]};
}

void FrameWriter::Take(const CellChange& cell, OutputQueue& out) {
  if (!PlainBlank(cell.glyph, cell.style)) {
    SendBlanks(out);
    Put(cell.row, cell.column, cell.glyph, cell.style, out);
    return;
  }
  const Backdrop backdrop = BackdropOf(cell.style);
  if (cleared_ == backdrop) {
    SendBlanks(out);
    return;
  }
  if (blanks_.count > 0 && blanks_.row == cell.row && blanks_.column + blanks_.count == cell.column &&
      BackdropOf(blanks_.style) == backdrop) {
    ++blanks_.count;
    return;
  }
  SendBlanks(out);
  blanks_ = Blanks{cell.row, cell.column, 1, cell.style};
}

void FrameWriter::SendBlanks(OutputQueue& out) {
  if (blanks_.count == 0) return;
  const Blanks run = blanks_;
  blanks_.count = 0;
  if (Erase(run, out)) return;
  const Style style = BlankStyle(run.style);
  for (int column = run.column; column < run.column + run.count; ++column) Put(run.row, column, L' ', style, out);
}

bool FrameWriter::Erase(const Blanks& run, OutputQueue& out) {
  // Without bce only the terminal's own colours are erased, and with the pen
  // in them: the cells show them whether the terminal paints with its own or
  // with the current background.
  if (!strings_.backColourErase && !BackdropOf(run.style).own) return false;
  const int next = run.column + run.count;
  const bool toEnd = next == size_.columns;
  const bool lineErasable = toEnd && !strings_.eraseLine.empty();
  const auto written = static_cast<std::size_t>(run.count);
  // A corner that cannot be written is erased whatever it costs.
  const bool unwritableCorner = run.row == size_.rows - 1 && toEnd && strings_.BottomRightScrolls();
  std::size_t cost = lineErasable ? strings_.eraseLine.size() : SIZE_MAX;
  bool cells = false;
  if (!strings_.eraseCharacters.empty()) {
    const std::optional<std::string_view> erase = erase_.Of(strings_.eraseCharacters, run.count);
    // An erase leaves the cursor where it was: what follows the run needs a
    // move, weighed only where the erase alone may beat the blanks.
    if (erase && erase->size() < cost && (erase->size() < written || unwritableCorner)) {
      const std::size_t after = toEnd ? 0 : Cheapest(run.row, run.column, run.row, next).size;
      if (erase->size() + after < cost) {
        cost = erase->size() + after;
        cells = true;
      }
    }
  }
  if (cost == SIZE_MAX || (cost >= written && !unwritableCorner)) return false;
  Move(run.row, run.column, out);
  Restyle(BlankStyle(run.style), out);
  if (cells) {
    const std::optional<std::string_view> erase = erase_.Of(strings_.eraseCharacters, run.count);
    if (!erase) throw std::bad_alloc();
    out.Append(*erase);
  } else {
    out.Append(strings_.eraseLine);
  }
  return true;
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
  const Movement way = Cheapest(pen_.row, pen_.column, row, column);
  if (way.bytes.empty()) {
    std::array<char, kLongestExpansion> buffer;
    const std::optional<std::string_view> sent = CursorAddress(strings_.cursorAddress, row, column, buffer);
    if (!sent) throw std::bad_alloc();
    AppendStripped(*sent, out);
  } else {
    out.Append(way.bytes);
  }
  pen_.row = row;
  pen_.column = column;
}

// Only a move along the row has a choice: the cursor address is weighed
// then, against the column and the count right.
FrameWriter::Movement FrameWriter::Cheapest(int fromRow, int fromColumn, int row, int column) {
  if (fromRow != row || fromColumn < 0) return Movement{};
  std::array<char, kLongestExpansion> buffer;
  const std::optional<std::string_view> address = CursorAddress(strings_.cursorAddress, row, column, buffer);
  if (!address) throw std::bad_alloc();
  Movement best{{}, UnpaddedSize(*address)};
  if (const std::optional<std::string_view> kept = CopyWithoutPadding(*address, address_)) best.bytes = *kept;
  const auto consider = [&best](std::optional<std::string_view> way) {
    if (way && !way->empty() && way->size() < best.size) best = Movement{*way, way->size()};
  };
  consider(column_.Of(strings_.cursorColumn, column));
  if (column > fromColumn) consider(right_.Of(strings_.cursorRight, column - fromColumn));
  return best;
}

std::optional<std::string_view> FrameWriter::FigureStrings::Of(const std::string& format, int figure) {
  if (format.empty()) return std::nullopt;
  const auto at = static_cast<std::size_t>(figure);
  const bool kept = figure >= 0 && at < entries_.size();
  if (kept && entries_[at].size != kUnmeasured && entries_[at].size != kUnusable) {
    return std::string_view(entries_[at].bytes.data(), entries_[at].size - 1U);
  }
  std::array<char, kLongestExpansion> buffer;
  const std::optional<std::string_view> sent = WithFigure(format, figure, buffer);
  if (!sent) return std::nullopt;
  const std::optional<std::string_view> value = CopyWithoutPadding(*sent, spare_);
  if (!value) return std::nullopt;
  return kept ? Kept(at, *value) : *value;
}

std::string_view FrameWriter::FigureStrings::Kept(std::size_t at, std::string_view value) {
  Entry& entry = entries_[at];
  if (value.size() > entry.bytes.size()) {
    entry.size = kUnusable;
    return value;
  }
  value.copy(entry.bytes.data(), value.size());
  entry.size = static_cast<std::uint8_t>(value.size() + 1);
  return std::string_view(entry.bytes.data(), value.size());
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

// A blank shows no foreground: any pen of the same backdrop and no attributes writes it.
Style FrameWriter::BlankStyle(const Style& wanted) const {
  const bool known = pen_.styled && pen_.style.pair >= 0 && PlainBlank(L' ', pen_.style);
  return known && BackdropOf(pen_.style) == BackdropOf(wanted) ? pen_.style : wanted;
}

FrameWriter::Backdrop FrameWriter::BackdropOf(const Style& style) const {
  if (style.pair <= 0 || strings_.palette == Palette::kNone) return Backdrop{};
  return Backdrop{false, strings_.pairs[static_cast<std::size_t>(style.pair)].background};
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
  if (cursor.look != CursorLook::kHidden) Move(cursor.row, cursor.column, out);
  if (!cursor.setLook) return;
  switch (cursor.look) {
    case CursorLook::kHidden:
      out.Append(strings_.cursorHidden);
      break;
    case CursorLook::kUnderline:
      out.Append(strings_.cursorNormal);
      break;
    case CursorLook::kBlock:
      out.Append(strings_.cursorTall);
      break;
  }
}

}  // namespace talmorven::console
