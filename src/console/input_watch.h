// The console loop's input step, and how it tells that the terminal has gone.
//
// The terminal counts as gone only on evidence from its input descriptor:
// poll() reporting a hang-up or an error, or a read of it returning end of
// file or failing with EIO. ncurses does the reading and hides what read()
// returned: it hands over nothing both when it swallowed bytes that form no
// character and when the terminal has gone. So when it hands over nothing
// after poll() announced input, the descriptor itself is asked.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "console/keys.h"

namespace talmorven::console {

// What the input step found: how many items were read, and whether the terminal has gone.
struct InputStep {
  std::size_t count = 0;
  bool gone = false;
  friend bool operator==(const InputStep&, const InputStep&) = default;
};

// What the descriptor shows once the reader found nothing: gone, or not; and
// a byte that came in meanwhile and was read to find out.
struct DescriptorCheck {
  bool gone = false;
  std::optional<unsigned char> byte;
};

// Whether poll()'s report for the descriptor is a hang-up or an error.
bool HungUp(short revents);
// Whether poll()'s report says there is something to read.
bool AnnouncesInput(short revents);

// Asks the descriptor, without waiting, whether it is at its end or failing.
DescriptorCheck CheckDescriptor(int fd);

// The input step after poll() reported `revents` for `fd`: reads what the
// reader has into `out`. `Reader` has Read(std::span<Input>), which returns
// how many items it read without waiting, and Unread(byte), which gives a
// byte back to come before anything read later.
template <class Reader>
InputStep TakeInput(int fd, short revents, Reader& reader, std::span<Input> out) {
  if (HungUp(revents)) return {0, true};
  if (!AnnouncesInput(revents)) return {};
  if (const std::size_t count = reader.Read(out)) return {count, false};
  const DescriptorCheck check = CheckDescriptor(fd);
  if (check.byte) reader.Unread(*check.byte);
  return {0, check.gone};
}

}  // namespace talmorven::console
