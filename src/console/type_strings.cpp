#include "console/type_strings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "console/colour_choice.h"
#include "console/layout.h"
#include "console/padding.h"
#include "console/parameter_string.h"
#include "console/terminal_error.h"
#include "console/terminfo.h"

#include <curses.h>
#include <term.h>  // it names every capability as a macro: the two this file needs as words go
#undef columns
#undef lines

namespace talmorven::console {

namespace {

// The older setf and setb number their colours as the PC does, blue before
// red; the ANSI numbers of setaf and setab have red first.
constexpr std::array<int, 8> kAnsiToPcOrder{0, 4, 2, 6, 1, 5, 3, 7};

// A fixed string capability without its padding.
std::string Fixed(const char* name) {
  std::string value;
  AppendWithoutPadding(value, Capability(name));
  return value;
}

// A parameterised capability expanded, padding stripped; empty if the type
// lacks it or it cannot be expanded.
std::string Expanded(const char* name, const ParameterValues& values) {
  return ExpandWithoutPadding(Capability(name), values);
}

// The strings of each combination of bold, reverse and blink. sgr's nine
// parameters are standout, underline, reverse, blink, dim, bold, invisible,
// protect and the alternate character set.
std::array<std::string, 16> AttributeStrings() {
  std::array<std::string, 16> strings;
  const bool combined = !Capability("sgr").empty();
  const std::string reset = Fixed("sgr0");
  for (unsigned bits = 0; bits < strings.size(); ++bits) {
    const int bold = (bits & 1U) != 0 ? 1 : 0;
    const int reverse = (bits & 2U) != 0 ? 1 : 0;
    const int blink = (bits & 4U) != 0 ? 1 : 0;
    const int underline = (bits & 8U) != 0 ? 1 : 0;
    std::string& out = strings[bits];
    if (combined) {
      out = Expanded("sgr", {0, underline, reverse, blink, 0, bold, 0, 0, 0});
      continue;
    }
    out = reset;
    if (underline != 0) out += Fixed("smul");
    if (bold != 0) out += Fixed("bold");
    if (reverse != 0) out += Fixed("rev");
    if (blink != 0) out += Fixed("blink");
  }
  return strings;
}

// Fills the colour strings for `choice`, through setaf and setab or the
// program's own form, else through the older setf and setb; false if the
// colours cannot be sent.
bool ColourStrings(const ColourChoice& choice, TypeStrings& strings) {
  ColourSequences sequences = ExpandColours(choice, Capability("setaf"), Capability("setab"));
  const auto sent = [](const std::string& sequence) { return !sequence.empty(); };
  if (std::all_of(sequences.foreground.begin(), sequences.foreground.end(), sent) &&
      std::all_of(sequences.background.begin(), sequences.background.end(), sent)) {
    strings.foreground = std::move(sequences.foreground);
    strings.background = std::move(sequences.background);
    return true;
  }
  if (choice.form != ColourForm::kEntry || Capability("setf").empty() || Capability("setb").empty()) return false;
  const std::array<int, 16> colours = TerminalColours(choice);
  for (std::size_t pc = 0; pc < colours.size(); ++pc) {
    const int colour = kAnsiToPcOrder[static_cast<std::size_t>(colours[pc] & 7)] + (colours[pc] & ~7);
    strings.foreground[pc] = Expanded("setf", {colour});
    strings.background[pc] = Expanded("setb", {colour});
    if (strings.foreground[pc].empty() || strings.background[pc].empty()) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> CursorAddress(std::string_view format, int row, int column,
                                              std::span<char, kLongestExpansion> out) {
  return ExpandParameters(format, {row, column}, out);
}

std::optional<std::string_view> WithFigure(std::string_view format, int figure,
                                           std::span<char, kLongestExpansion> out) {
  return ExpandParameters(format, {figure}, out);
}

// Whether the type cannot underline while it shows colours (ncv's bit for
// underline), as the Linux console, which shows underline as a colour of
// its own and so would break the eight-colour rule's contrast.
bool NoUnderlineInColour() {
  const int ncv = tigetnum("ncv");
  return ncv > 0 && (ncv & 2) != 0;
}

TypeStrings ReadTypeStrings(const ColourChoice& choice) {
  TypeStrings strings;
  strings.enterScreen = Fixed("smcup");
  strings.leaveScreen = Fixed("rmcup");
  strings.keypadOn = Fixed("smkx");
  strings.keypadOff = Fixed("rmkx");
  strings.cursorHidden = Fixed("civis");
  strings.cursorNormal = Fixed("cnorm");
  strings.cursorTall = Fixed("cvvis");
  if (strings.cursorTall.empty()) strings.cursorTall = strings.cursorNormal;  // the underline is kept
  strings.clear = Fixed("clear");
  strings.marginsOff = Fixed("rmam");
  strings.marginsOn = Fixed("smam");
  if (strings.marginsOn.empty()) strings.marginsOff.clear();
  strings.cursorAddress = std::string(Capability("cup"));
  strings.cursorRight = std::string(Capability("cuf"));
  strings.cursorColumn = std::string(Capability("hpa"));
  strings.eraseCharacters = std::string(Capability("ech"));
  strings.eraseLine = Fixed("el");
  strings.attributes = AttributeStrings();
  strings.autoMargins = tigetflag("am") > 0;
  strings.newlineGlitch = tigetflag("xenl") > 0;
  strings.backColourErase = tigetflag("bce") > 0;
  if (choice.palette != Palette::kNone && ColourStrings(choice, strings)) {
    strings.palette = choice.palette;
    strings.defaultColours = Fixed("op");
    ForEachPair(choice.palette, [&strings](PairColours p) {
      if (static_cast<std::size_t>(p.pair) >= strings.pairs.size()) throw std::logic_error("a colour pair beyond the table");
      strings.pairs[static_cast<std::size_t>(p.pair)] = {p.foreground, p.background};
    });
    if (NoUnderlineInColour()) {
      for (std::size_t bits = 8; bits < strings.attributes.size(); ++bits) {
        strings.attributes[bits] = strings.attributes[bits - 8];
      }
    }
  } else {
    strings.foreground = {};
    strings.background = {};
  }
  // The cursor address is expanded during the run: a format that cannot be
  // is refused here, before the terminal is taken.
  std::array<char, kLongestExpansion> buffer;
  if (!CursorAddress(strings.cursorAddress, 0, 0, buffer) ||
      !CursorAddress(strings.cursorAddress, kLargestSize.rows - 1, kLargestSize.columns - 1, buffer)) {
    const char* term = std::getenv("TERM");
    throw TerminalError(UnusableType{term != nullptr ? term : "", UnusableType::Reason::kUnexpandable, "cup",
                                     "cursor addressing", {}, 0});
  }
  // The moves along a row and the erase are only ever a shorter way: those
  // that cannot be expanded are dropped.
  for (std::string* format : {&strings.cursorRight, &strings.cursorColumn, &strings.eraseCharacters}) {
    if (!format->empty() && !WithFigure(*format, kLargestSize.columns, buffer)) format->clear();
  }
  return strings;
}

}  // namespace talmorven::console
