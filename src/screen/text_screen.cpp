/*
 * Checks the widths, colours and positions asked for, keeps the resulting state and passes its
 * effect to the video adapter. The colour setters meet in ApplyColours, whose stored attribute
 * later blanking, scrolling and writing use. A refused value goes to IllegalFunctionCall, which
 * does not return, so each check comes before the state changes.
 */
#include "screen/text_screen.h"

#include <array>
#include <optional>

#include "platform/exit_status.h"

namespace talmorven::screen {

namespace {

constexpr std::uint16_t kMaxForeground = 31;  // 16 to 31: the colour 16 lower, blinking
constexpr std::uint16_t kMaxBackground = 15;  // 8 to 15 show as the colour 8 lower
constexpr std::uint16_t kMaxBorder = 15;
constexpr std::uint8_t kKeyLineOffCharacter = 0;

// What the display's border setting receives: 16 more for a bright background.
constexpr std::uint8_t BorderValueFor(std::uint16_t border, std::uint16_t background) {
  return static_cast<std::uint8_t>(border + (background > 7 ? 16 : 0));
}

}  // namespace

TextScreen::TextScreen(platform::VideoAdapter& video, platform::Process& process)
    : video_(video), process_(process), width_(video.Columns()) {}

void TextScreen::SetWidth(std::uint16_t columns) {
  if (columns == width_) return;
  if (columns != platform::kNarrowColumns && columns != platform::kWideColumns) IllegalFunctionCall();
  const platform::DisplayMode& mode = platform::ModeOf(video_.Mode());
  // width_ keeps its value here, so MoveCursor goes on checking columns against the width still in
  // force.
  if (mode.narrow == mode.wide) return;  // a display of one width: the monochrome one
  video_.SetMode(columns == platform::kWideColumns ? mode.wide : mode.narrow);
  width_ = columns;
  BlankKeyLine();
  SetCursorPosition({1, 1});
}

void TextScreen::SetColours(std::uint16_t foreground) {
  ApplyColours(foreground, colours_.background, colours_.border);
}

void TextScreen::SetColours(std::uint16_t foreground, std::uint16_t background) {
  ApplyColours(foreground, background, colours_.border);
}

void TextScreen::SetColours(std::uint16_t foreground, std::uint16_t background, std::uint16_t border) {
  ApplyColours(foreground, background, border);
}

void TextScreen::ApplyColours(std::uint16_t foreground, std::uint16_t background, std::uint16_t border) {
  if (foreground > kMaxForeground || background > kMaxBackground || border > kMaxBorder) IllegalFunctionCall();
  // The checks above make the casts lossless. Foreground 20 on background 9 gives attribute 0x94:
  // 0x80 for blinking, 0x10 for background 1 and 4 for the foreground.
  colours_ = ColoursFor(static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background),
                        static_cast<std::uint8_t>(border));
  video_.SetBorder(BorderValueFor(border, background));
}

void TextScreen::ClearScreen() {
  // The adapter counts rows from 0, so this covers rows 1 to 24. BlankKeyLine does row 25 apart,
  // as it fills with code 0 and not a space.
  video_.Blank(0, kTextWindowRows - 1, {' ', colours_.attribute});
  BlankKeyLine();
  SetCursorPosition({1, 1});
}

void TextScreen::MoveCursor(std::uint16_t row, std::uint16_t column) {
  const std::optional<Position> at = CheckedPosition(row, column, width_);
  if (!at) IllegalFunctionCall();
  SetCursorPosition(*at);
}

void TextScreen::ScrollTextWindow() { video_.ScrollUp(0, kTextWindowRows - 1, {' ', colours_.attribute}); }

void TextScreen::ClearForStart() {
  colours_ = ColourState{};
  // Row 25 gets spaces here too, unlike in ClearScreen. The colours are reset first so that the
  // blanks take the default attribute.
  video_.Blank(0, kRows - 1, {' ', colours_.attribute});
  SetCursorPosition({1, 1});
}

void TextScreen::BlankKeyLine() {
  const int row = Position{kRows, 1}.Cell().row;
  video_.Blank(row, row, {kKeyLineOffCharacter, colours_.attribute});
}

// Shows the error on a line of its own, in the colours in force, and ends the run.
void TextScreen::IllegalFunctionCall() {
  // The message is written from column 1, so without this step it would overwrite a partly printed
  // row.
  if (cursor_.column != 1) AdvanceLine();
  WriteCells({cursor_.row, 1}, kIllegalFunctionCall);
  AdvanceLine();
  SyncCursor();
  process_.Fail(platform::exit_status::kRunTimeError, kIllegalFunctionCall.data());
}

}  // namespace talmorven::screen
