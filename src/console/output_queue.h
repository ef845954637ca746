// The bytes on their way to the terminal. Nothing is written to the
// terminal but through this queue, and only as much as it takes without
// waiting: a terminal that stops reading (flow control, a stopped reader, a
// congested link) then holds back the bytes, never the console thread, which
// goes on reading keys and signals. The queue holds at most one frame: the
// console makes the next one only once the last has gone (Empty), so memory
// stays bounded however long a stall lasts and the frame drawn once the
// terminal reads again is the latest screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talmorven::console {

class OutputQueue {
 public:
  // What one attempt to write found.
  enum class Drain : std::uint8_t {
    kDone,     // every byte is written
    kBlocked,  // the terminal takes no more for now; poll for POLLOUT
    kFailed,   // the descriptor failed: the terminal has gone
  };

  // Adds bytes after those queued; none is ever dropped while the queue is in use.
  void Append(std::string_view bytes) { bytes_.append(bytes); }
  // Adds `size` bytes of the file `fd` from `offset`; false if it could not
  // read them. Throws std::bad_alloc, queue unchanged, without memory.
  bool AppendFile(int fd, std::size_t offset, std::size_t size);
  // Whether everything queued has been written.
  bool Empty() const { return sent_ == bytes_.size(); }
  // How many bytes wait.
  std::size_t Size() const { return bytes_.size() - sent_; }
  // Writes to `fd`, a non-blocking descriptor, as much as it takes now.
  Drain WriteSome(int fd);
  // Forgets what is queued, for a terminal given back that did not take it.
  void Discard();

 private:
  std::string bytes_;
  std::size_t sent_ = 0;  // bytes_ before this are written
};

// The frame to draw now: the pacer's next one, but none while bytes of the
// last one wait. A terminal that does not read then holds at most one frame,
// and once it reads again it gets the latest screen rather than a backlog.
template <class Pacer>
auto NextFrame(const OutputQueue& queue, Pacer& pacer) -> decltype(pacer.Tick()) {
  if (!queue.Empty()) return nullptr;
  return pacer.Tick();
}

}  // namespace talmorven::console
