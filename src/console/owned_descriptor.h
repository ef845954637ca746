// A file descriptor and the duty to close it: closed when its holder goes,
// moved, never copied, so that no way out (an exception's included) leaves
// one open or closes one twice.
#pragma once

#include <unistd.h>

#include <utility>

namespace talmorven::console {

class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  // Takes `fd` over; a negative one, a failed open's, is none.
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor() { Close(); }
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Gives the descriptor up unclosed, to a holder that cannot be an object
  // (a signal handler's number).
  int Release() { return std::exchange(fd_, -1); }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
};

}  // namespace talmorven::console
