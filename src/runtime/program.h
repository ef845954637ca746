// The program's start and end: the display mode found at launch, a clean
// text screen, and the keyboard interception of the exit-key trap.
#pragma once

#include <cstdint>

#include "platform/display_modes.h"
#include "platform/machine.h"
#include "runtime/key_trap.h"
#include "screen/printer.h"
#include "screen/text_screen.h"
#include "sim/interfaces.h"

namespace talmorven::runtime {

// The text mode a run uses for each display mode it may find at launch.
constexpr std::uint8_t StartupModeFor(std::uint8_t launchMode) { return platform::ModeOf(launchMode).startupMode; }

class Program final : public sim::ProgramLifecycle {
 public:
  Program(platform::Machine& machine, screen::TextScreen& screen, screen::Printer& printer, KeyTrap& trap)
      : machine_(machine), screen_(screen), printer_(printer), trap_(trap) {}

  // Normalises the display to a text mode, hides the cursor and starts the interception.
  void StartProgram() override;
  // Ends the line, restores the launch text mode if the run left it, shows the cursor and exits with 0.
  [[noreturn]] void EndProgram() override;

 private:
  platform::Machine& machine_;
  screen::TextScreen& screen_;
  screen::Printer& printer_;
  KeyTrap& trap_;
  std::uint8_t startupMode_ = platform::kColourTextMode;
  platform::KeyDownHook* savedKeyDownHook_ = nullptr;
  platform::BreakHook* savedBreakHook_ = nullptr;
};

}  // namespace talmorven::runtime
