// The whole emulated PC: display, keyboard and process, passed to whoever needs them.
#pragma once

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"

namespace talmorven::platform {

struct Machine {
  VideoAdapter video;
  Keyboard keyboard;
  Process process;
};

}  // namespace talmorven::platform
