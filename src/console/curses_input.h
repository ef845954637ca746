// Keys read through ncurses' reader until the console decodes its own bytes:
// ncurses is started on the terminal only for its key reading, and what it
// would draw goes to /dev/null. The console writes every byte itself.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

#include "console/keys.h"

struct screen;

namespace talmorven::console {

class CursesInput {
 public:
  // Starts ncurses' reader for `type` (TERM's own when empty) on standard
  // input; throws TerminalError if it cannot.
  explicit CursesInput(std::string_view type);
  ~CursesInput();
  CursesInput(const CursesInput&) = delete;
  CursesInput& operator=(const CursesInput&) = delete;

  KeyDecoder& Decoder() { return decoder_; }
  // Reads what input is waiting, without waiting; returns how many items.
  std::size_t Read(std::span<Input> out);
  // Gives back a byte read from the input by other means, to be read before anything later.
  void Unread(unsigned char byte);

 private:
  // Teaches ncurses the missing F1 forms; returns the decoder for this terminal.
  KeyDecoder TeachKeys();

  ::screen* screen_ = nullptr;
  std::FILE* drawn_ = nullptr;  // where ncurses writes: the terminal, then /dev/null
  KeyDecoder decoder_{{}};
};

}  // namespace talmorven::console
