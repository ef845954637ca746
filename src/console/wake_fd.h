// A descriptor for poll() that becomes readable once Wake() is called: an
// eventfd, or where there is none (or TALMORVEN_POSIX_ONLY asks for it) a pipe.
#pragma once

namespace talmorven::console {

class WakeFd {
 public:
  // Throws TerminalError if the system has no descriptor left.
  WakeFd();
  ~WakeFd();
  WakeFd(const WakeFd&) = delete;
  WakeFd& operator=(const WakeFd&) = delete;

  // The end to poll.
  int Descriptor() const { return read_; }
  // Makes the descriptor readable; safe from any thread.
  void Wake() const;

 private:
  int read_ = -1;
  int write_ = -1;
};

}  // namespace talmorven::console
