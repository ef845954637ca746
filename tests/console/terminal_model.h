// A terminal that carries out the named strings of the writer's tests
// ("<cup 2,4>", "<ech 5>", "<bg6>"...) as a real one would under the flags it
// is given: what a clear or an erase paints with and without bce, where the
// margins wrap, and when writing the last cell scrolls the screen. The
// writer's bytes are checked against it by what each cell shows.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include "console/layout.h"

namespace talmorven::console::testing {

// The terminal's own colour, as op or sgr0 leave it.
inline constexpr int kOwnColour = -1;

struct ModelCell {
  char glyph = ' ';
  int foreground = kOwnColour;
  int background = kOwnColour;
  unsigned attributes = 0;  // the bits of the attributes' strings: bold 1, reverse 2, blink 4, underline 8
  friend bool operator==(const ModelCell&, const ModelCell&) = default;
};

// Whether two cells look the same: a blank without attributes shows only its background.
inline bool SameLook(const ModelCell& a, const ModelCell& b) {
  const bool blankA = a.glyph == ' ' && a.attributes == 0;
  const bool blankB = b.glyph == ' ' && b.attributes == 0;
  if (blankA && blankB) return a.background == b.background;
  return a == b;
}

class TerminalModel {
 public:
  TerminalModel(Size size, bool backColourErase, bool autoMargins, bool newlineGlitch)
      : size_(size),
        backColourErase_(backColourErase),
        autoMargins_(autoMargins),
        newlineGlitch_(newlineGlitch),
        cells_(static_cast<std::size_t>(size.rows * size.columns)) {}

  void Feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != '<') {
        Print(bytes[at]);
        continue;
      }
      const std::size_t end = bytes.find('>', at);
      Carry(bytes.substr(at + 1, end - at - 1));
      at = end;
    }
  }

  const ModelCell& At(int row, int column) const { return cells_[Index(row, column)]; }
  bool Scrolled() const { return scrolled_; }

 private:
  std::size_t Index(int row, int column) const { return static_cast<std::size_t>(row * size_.columns + column); }

  static int Figure(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }

  // What an erase leaves: a blank in the current background under bce, else in the terminal's own.
  ModelCell Erased() const { return ModelCell{' ', kOwnColour, backColourErase_ ? pen_.background : kOwnColour, 0}; }

  void Carry(std::string_view name) {
    if (name.starts_with("cup ")) {
      const std::size_t comma = name.find(',');
      row_ = Figure(name.substr(4, comma - 4));
      column_ = Figure(name.substr(comma + 1));
      pending_ = false;
    } else if (name.starts_with("hpa ")) {
      column_ = Figure(name.substr(4));
      pending_ = false;
    } else if (name.starts_with("cuf ")) {
      column_ = std::min(column_ + Figure(name.substr(4)), size_.columns - 1);
      pending_ = false;
    } else if (name.starts_with("ech ")) {
      const int count = Figure(name.substr(4));
      for (int column = column_; column < std::min(column_ + count, size_.columns); ++column) {
        cells_[Index(row_, column)] = Erased();
      }
      pending_ = false;
    } else if (name == "el") {
      for (int column = column_; column < size_.columns; ++column) cells_[Index(row_, column)] = Erased();
      pending_ = false;
    } else if (name == "clear") {
      for (ModelCell& cell : cells_) cell = Erased();
      row_ = column_ = 0;
      pending_ = false;
    } else if (name.starts_with("sgr")) {
      pen_ = ModelCell{' ', kOwnColour, kOwnColour, static_cast<unsigned>(Figure(name.substr(3)))};
    } else if (name == "op") {
      pen_.foreground = pen_.background = kOwnColour;
    } else if (name.starts_with("fg")) {
      pen_.foreground = Figure(name.substr(2));
    } else if (name.starts_with("bg")) {
      pen_.background = Figure(name.substr(2));
    } else if (name == "rmam") {
      margins_ = false;
    } else if (name == "smam") {
      margins_ = true;
    }
  }

  void Print(char glyph) {
    if (pending_) NextRow();
    ModelCell& cell = cells_[Index(row_, column_)];
    cell = pen_;
    cell.glyph = glyph;
    if (column_ + 1 < size_.columns) {
      ++column_;
    } else if (autoMargins_ && margins_) {
      if (newlineGlitch_) {
        pending_ = true;
      } else {
        NextRow();
      }
    }
  }

  void NextRow() {
    pending_ = false;
    column_ = 0;
    if (row_ + 1 < size_.rows) {
      ++row_;
      return;
    }
    scrolled_ = true;
    cells_.erase(cells_.begin(), cells_.begin() + size_.columns);
    cells_.resize(cells_.size() + static_cast<std::size_t>(size_.columns), Erased());
  }

  Size size_;
  bool backColourErase_;
  bool autoMargins_;
  bool newlineGlitch_;
  std::vector<ModelCell> cells_;
  ModelCell pen_{};
  int row_ = 0;
  int column_ = 0;
  bool pending_ = false;  // xenl: at the last column, wrapping at the next character
  bool margins_ = true;
  bool scrolled_ = false;
};

}  // namespace talmorven::console::testing
