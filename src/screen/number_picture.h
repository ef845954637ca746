// Number pictures such as "##,###" and the two number formats of printing,
// formatted into fixed buffers: nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/single.h"

namespace talmorven::screen {

// A numeric field of "#" and "," positions; a "," anywhere after the first
// "#" switches thousands separators on. Pictures are fixed texts of the
// program, so they are read when it is compiled and a bad one does not build.
class NumberPicture {
 public:
  static constexpr int kMaxWidth = 24;

  // Implicit, so that a picture is written as its text: BeginPicturePrint("####").
  consteval NumberPicture(const char* text) {
    if (text[0] != '#') throw "a picture starts with '#'";
    for (; *text != '\0'; ++text) {
      if (*text != '#' && *text != ',') throw "a picture holds only '#' and ','";
      separators_ = separators_ || *text == ',';
      ++width_;
    }
    if (width_ > kMaxWidth) throw "picture too wide";
  }

  constexpr int Width() const { return width_; }
  constexpr bool Separators() const { return separators_; }

 private:
  int width_ = 0;
  bool separators_ = false;
};

// A formatted number: the text sits at the end of the buffer.
class NumberText {
 public:
  // Room for the widest picture, or a "%", a sign, ten digits and three separators.
  static constexpr std::size_t kCapacity = NumberPicture::kMaxWidth + 1;

  std::string_view View() const { return {chars_.data() + begin_, kCapacity - begin_}; }

  // Puts a character in front of the text.
  void Prepend(char c) { chars_[--begin_] = c; }
  std::size_t Length() const { return kCapacity - begin_; }

 private:
  std::array<char, kCapacity> chars_{};
  std::size_t begin_ = kCapacity;
};

// The number through a picture: right-aligned in the field, or "%" and all of
// it when it does not fit.
NumberText FormatPicture(sim::Single value, NumberPicture picture);
// The plain format: a sign position ("-" or a blank), the digits, a blank.
NumberText FormatPlain(sim::Single value);

}  // namespace talmorven::screen
