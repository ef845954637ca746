// The console loop's input step, and how it tells that the terminal has gone.
//
// The terminal counts as gone only on evidence from its input descriptor:
// poll() reporting a hang-up or an error, or a read of it returning end of
// file or failing with EIO. The read follows a poll() that announced input,
// so it does not wait, and the descriptor keeps the flags it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace talmorven::console {

// What the input step found: how many bytes were read, and whether the terminal has gone.
struct InputStep {
  std::size_t count = 0;
  bool gone = false;
  friend bool operator==(const InputStep&, const InputStep&) = default;
};

// Whether poll()'s report for the descriptor is a hang-up or an error.
bool HungUp(short revents);
// Whether poll()'s report says there is something to read.
bool AnnouncesInput(short revents);

// The input step after poll() reported `revents` for `fd`: reads what is
// waiting into `out`, as much as fits.
InputStep TakeInput(int fd, short revents, std::span<std::uint8_t> out);

}  // namespace talmorven::console
