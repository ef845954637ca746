// The bytes on their way to the terminal. Nothing is written to the
// terminal but through this queue, and only as much as it takes without
// waiting: a terminal that stops reading (flow control, a stopped reader, a
// congested link) then holds back the bytes, never the console thread, which
// goes on reading keys and signals. The queue holds at most one frame: the
// console makes the next one only once the last has gone (Empty), so memory
// stays bounded however long a stall lasts and the frame drawn once the
// terminal reads again is the latest screen.
//
// The terminal's descriptor is the one the program was started with, shared
// with the shell and left blocking: the queue never writes more at a time
// than a poll() reporting POLLOUT promises room for (kWriteBound).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talmorven::console {

// The most a write after POLLOUT may carry and never block. On Linux a
// pseudo-terminal reports POLLOUT while its reader's buffer has room, and
// counts that room in 256-byte blocks, so room is 0 or at least 256; a
// serial port reports it with under 256 bytes queued of its 4 KiB, and the
// virtual console always takes 32 KiB. POSIX promises no more than one
// byte, and that is what the queue writes elsewhere.
#if defined(__linux__)
inline constexpr std::size_t kWriteBound = 256;
#else
inline constexpr std::size_t kWriteBound = 1;
#endif

class OutputQueue {
 public:
  // What one attempt to write found.
  enum class Drain : std::uint8_t {
    kDone,     // every byte is written
    kBlocked,  // the terminal takes no more for now; poll for POLLOUT
    kFailed,   // the descriptor failed: the terminal has gone
  };

  // Adds bytes after those queued; none is ever dropped while the queue is
  // in use. Throws std::bad_alloc, queue unchanged, without memory.
  void Append(std::string_view bytes) { bytes_.append(bytes); }
  // Whether everything queued has been written.
  bool Empty() const { return sent_ == bytes_.size(); }
  // How many bytes wait.
  std::size_t Size() const { return bytes_.size() - sent_; }
  // The bytes that wait, for tests.
  std::string_view Pending() const { return std::string_view(bytes_).substr(sent_); }
  // How far the queue reaches now, and the undoing of what was appended
  // since: a frame that could not be built whole is taken out again.
  std::size_t End() const { return bytes_.size(); }
  void CutBack(std::size_t end);
  // Makes room for `bytes` more, so that the frames that follow do not allocate.
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes_.size() + bytes); }
  // Writes to `fd` as much as it takes now; to a descriptor whose writes
  // wait, kWriteBound at a time, each only after poll() has said it fits.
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
template <class FrameSource>
auto NextFrame(const OutputQueue& queue, FrameSource& source) -> decltype(source.Tick()) {
  if (!queue.Empty()) return nullptr;
  return source.Tick();
}

}  // namespace talmorven::console
