#include "runtime/program.h"

namespace talmorven::runtime {

void Program::StartProgram() {
  platform::VideoAdapter& video = machine_.video;
  startupMode_ = StartupModeFor(video.Mode());
  video.SetMode(startupMode_);  // also when already in force: the switch clears the screen
  screen_.AdoptWidth(platform::ModeOf(startupMode_).columns);
  video.SetCursorVisible(false, video.Shape());
  savedBreakHook_ = machine_.keyboard.SetBreakHook(&trap_);
  screen_.ClearForStart();
  savedKeyDownHook_ = machine_.keyboard.SetKeyDownHook(&trap_);
}

void Program::EndProgram() {
  platform::VideoAdapter& video = machine_.video;
  screen_.WritePending();  // the screen as the run left it, the deferred fields included
  printer_.LineEnd();
  if (video.Mode() != startupMode_) {
    video.SetMode(startupMode_);
    screen_.AdoptWidth(platform::ModeOf(startupMode_).columns);
    screen_.SetCursorPosition({1, 1});
  }
  video.SetCursorVisible(true, platform::ModeOf(startupMode_).cursor);  // the normal shape
  machine_.keyboard.SetKeyDownHook(savedKeyDownHook_);
  machine_.keyboard.SetBreakHook(savedBreakHook_);
  machine_.process.Exit(0);
}

}  // namespace talmorven::runtime
