// A descriptor for poll() that becomes readable once Wake() is called: an
// eventfd, or where there is none (or TALMORVEN_POSIX_ONLY asks for it) a pipe.
#pragma once

#include "console/owned_descriptor.h"

namespace talmorven::console {

class WakeFd {
 public:
  // Throws TerminalError if the system has no descriptor left.
  WakeFd();

  // The end to poll.
  int Descriptor() const { return read_.Get(); }
  // Makes the descriptor readable; safe from any thread.
  void Wake() const;

 private:
  OwnedDescriptor read_;
  OwnedDescriptor write_;  // none where the read end is written too, as an eventfd is
};

}  // namespace talmorven::console
