#include "console/colour_choice.h"

#include <curses.h>
#include <term.h>  // setupterm; it names every capability as a macro (lines, columns...), so avoid those words here
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "console/parameter_string.h"
#include "console/terminfo.h"
#include "platform/classic_palette.h"

namespace talmorven::console {

namespace {

// Colour numbers a direct-colour type takes: every 0xRRGGBB.
constexpr int kDirectColours = 1 << 24;

// Whether an environment variable is set and not empty.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether COLORTERM says the terminal draws 24-bit colour.
bool Announces24Bit() {
  const char* value = std::getenv("COLORTERM");
  if (value == nullptr) return false;
  const std::string_view announced = value;
  return announced == "truecolor" || announced == "24bit";
}

// Whether `escape` sent for `value` carries it as its three RGB components,
// the last parameters of the sequence, in either form (`;` or `:`).
bool CarriesRgb(std::string_view escape, int value) {
  std::array<char, kLongestExpansion> buffer;
  const std::optional<std::string_view> sent = ExpandParameters(escape, {value}, buffer);
  if (!sent) return false;
  const std::string red = std::to_string((value >> 16) & 255);
  const std::string green = std::to_string((value >> 8) & 255);
  const std::string blue = std::to_string(value & 255);
  const std::string_view text = *sent;
  for (const char separator : {';', ':'}) {
    const std::string tail = separator + red + separator + green + separator + blue + "m";
    if (text.ends_with(tail)) return true;
  }
  return false;
}

// A terminal type's description, loaded without making it the current one,
// and freed at the end of the scope.
class LoadedType {
 public:
  // Loads `type`, or TERM's type when null.
  explicit LoadedType(const char* type) : previous_(cur_term) {
    int error = 0;
    if (setupterm(type, STDOUT_FILENO, &error) == OK) loaded_ = cur_term;
    set_curterm(previous_);
  }
  ~LoadedType() {
    if (loaded_ != nullptr) del_curterm(loaded_);
    set_curterm(previous_);
  }
  LoadedType(const LoadedType&) = delete;
  LoadedType& operator=(const LoadedType&) = delete;

  bool Installed() const { return loaded_ != nullptr; }
  // Makes it the current description, for tigetstr and the like.
  void Use() const { set_curterm(loaded_); }

 private:
  TERMINAL* previous_;
  TERMINAL* loaded_ = nullptr;
};

// What the current description says about colour.
TypeColours DescribeColours() {
  TypeColours type;
  type.colours = tigetnum("colors");
  type.pairs = tigetnum("pairs");
  const bool setsBoth = (!Capability("setaf").empty() && !Capability("setab").empty()) ||
                        (!Capability("setf").empty() && !Capability("setb").empty()) || !Capability("scp").empty();
  type.hasColours = type.colours > 0 && type.pairs > 0 && setsBoth;
  type.direct = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || !Capability("RGB").empty() ||
                type.colours >= kDirectColours;
  type.sendsRgb = type.colours >= kDirectColours &&
                  DirectColours(Capability("setaf"), Capability("setab")).has_value();
  return type;
}

// The terminal colour of each PC colour under `choice`, where a direct type's
// own escapes are `setaf` and `setab`.
std::array<int, 16> ColourValues(const ColourChoice& choice, std::string_view setaf, std::string_view setab) {
  std::array<int, 16> values{};
  for (int colour = 0; colour < 16; ++colour) {
    values[static_cast<std::size_t>(colour)] = TerminalColour(choice.palette, colour);
  }
  if (choice.palette != Palette::kDirect || choice.form == ColourForm::kSemicolonRgb) return values;
  return DirectColours(setaf, setab).value_or(values);
}

}  // namespace

ColourChoice ChooseColours(const ColourSettings& settings, const TypeColours& type) {
  if (settings.noColour || !type.hasColours) return {};
  // A direct type that cannot send a colour as RGB would show it as another.
  if (type.direct) {
    const bool usable = type.sendsRgb && type.pairs >= PairsNeeded(Palette::kDirect);
    return usable ? ColourChoice{Palette::kDirect, ColourForm::kEntry} : ColourChoice{};
  }
  const Palette palette = ChoosePalette(true, type.colours, type.pairs, nullptr);
  if (settings.announces24Bit && !settings.insideScreen && palette == Palette::k256) {
    return {Palette::kDirect, ColourForm::kSemicolonRgb};
  }
  return {palette, ColourForm::kEntry};
}

SgrColour SemicolonRgb(Layer layer, std::uint32_t rgb) {
  SgrColour sgr;
  char* out = sgr.bytes_.data();
  const auto put = [&out](std::string_view text) { out = std::copy(text.begin(), text.end(), out); };
  put(layer == Layer::kForeground ? "\x1b[38;2" : "\x1b[48;2");
  for (const int shift : {16, 8, 0}) {
    const unsigned component = rgb >> shift & 255;
    *out++ = ';';
    if (component >= 100) *out++ = static_cast<char>('0' + component / 100);
    if (component >= 10) *out++ = static_cast<char>('0' + component / 10 % 10);
    *out++ = static_cast<char>('0' + component % 10);
  }
  *out++ = 'm';
  sgr.size_ = static_cast<std::size_t>(out - sgr.bytes_.data());
  return sgr;
}

std::optional<std::array<int, 16>> DirectColours(std::string_view setaf, std::string_view setab) {
  std::array<int, 16> values{};
  for (int colour = 0; colour < 16; ++colour) {
    const int rgb = TerminalColour(Palette::kDirect, colour);
    const int nearest = rgb ^ 0x000100;  // palette indices are small: none has green
    if (CarriesRgb(setaf, rgb) && CarriesRgb(setab, rgb)) {
      values[static_cast<std::size_t>(colour)] = rgb;
    } else if (CarriesRgb(setaf, nearest) && CarriesRgb(setab, nearest)) {
      values[static_cast<std::size_t>(colour)] = nearest;
    } else {
      return std::nullopt;
    }
  }
  return values;
}

ColourSequences ExpandColours(const ColourChoice& choice, std::string_view setaf, std::string_view setab) {
  ColourSequences sequences;
  if (choice.palette == Palette::kNone) return sequences;
  if (choice.form == ColourForm::kSemicolonRgb) {
    for (std::size_t colour = 0; colour < 16; ++colour) {
      const std::uint32_t rgb = platform::kClassicRgb[colour];
      sequences.foreground[colour] = SemicolonRgb(Layer::kForeground, rgb).Bytes();
      sequences.background[colour] = SemicolonRgb(Layer::kBackground, rgb).Bytes();
    }
    return sequences;
  }
  const std::array<int, 16> values = ColourValues(choice, setaf, setab);
  for (std::size_t colour = 0; colour < 16; ++colour) {
    sequences.foreground[colour] = ExpandWithoutPadding(setaf, {values[colour]});
    sequences.background[colour] = ExpandWithoutPadding(setab, {values[colour]});
  }
  return sequences;
}

ColourChoice ReadColourChoice() {
  const ColourSettings settings{Set("NO_COLOR"), Announces24Bit(), Set("STY")};
  if (settings.noColour) return {};
  const LoadedType term(nullptr);
  if (!term.Installed()) return {};
  term.Use();
  return ChooseColours(settings, DescribeColours());
}

std::array<int, 16> TerminalColours(const ColourChoice& choice) {
  return ColourValues(choice, Capability("setaf"), Capability("setab"));
}

}  // namespace talmorven::console
