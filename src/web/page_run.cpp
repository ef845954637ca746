/*
 * Runs the simulator on a thread it shares with the browser. Each draw result passes through
 * SlicedView, which may pace it or yield first, then forwards and counts it. The keyboard's waits
 * reach PageRun through the hook that Run sets, and show the screen before yielding.
 */
#include "web/page_run.h"

namespace talmorven::web {

void SlicedView::ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) {
  if (pacer_ != nullptr) pacer_->Wait(*this);
  if (--untilLook_ == 0) [[unlikely]] LookAtTheClock();
  ForwardingView::ShowDrawResult(count, drawn, tallies);
  ++progress_.drawing;
}

void SlicedView::ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) {
  // Takes the count as ShowDrawResult left it: after two results endsAt becomes 2, not 3.
  if (hits == sim::Single{6}) progress_.endsAt = progress_.drawing;
  ForwardingView::ShowWinningDraw(hits, sorted);
}

void SlicedView::ShowScreen() {
  if (!page_.WantsFrame()) return;
  video_.RequestFrame();
  simulator_->WritePending();
  platform::Frame frame;
  if (video_.TakeFrame(frame)) page_.Show(frame, progress_);
}

void SlicedView::LookAtTheClock() {
  untilLook_ = kDrawingsBetweenLooks;
  const auto now = std::chrono::steady_clock::now();
  if (now < sliceEnds_) return;
  ShowScreen();
  page_.Yield(std::chrono::nanoseconds::zero());
  // Reads the clock again, since a turn of 10 ms or more would otherwise use up the next slice
  // before it began.
  sliceEnds_ = std::chrono::steady_clock::now() + kSlice;
}

PageRun::PageRun(platform::Machine& machine, std::uint64_t rate, const sim::Game& game, Page& page,
                 sim::ExitKeyTrap* polls)
    : machine_(machine),
      page_(page),
      view_(page, machine.video),
      simulator_(machine, {.view = &view_, .polls = polls}, sim::RandomGenerator(), game) {
  if (rate != 0) {
    clock_.emplace(machine.keyboard);
    pacer_.emplace(rate, *clock_, simulator_.Trap());
  }
  view_.Attach(simulator_, pacer_ ? &*pacer_ : nullptr);
}

platform::ProcessExit PageRun::Run() {
  struct Hooked {
    platform::Keyboard& keyboard;
    // Done in a destructor so that the hook is cleared even when the simulator's Run throws.
    ~Hooked() { keyboard.SetWaitHook(nullptr); }
  } const hooked{machine_.keyboard};
  machine_.keyboard.SetWaitHook(this);
  return simulator_.Run();
}

void PageRun::Wait(std::chrono::nanoseconds limit) {
  view_.ShowScreen();
  page_.Yield(limit);
}

}  // namespace talmorven::web
