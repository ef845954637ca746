// The full-screen run in a browser page: the same simulator as the
// terminal's, which gives the page's thread back to the browser at every
// wait and after every slice of drawings, so that keys can come in and the
// page can paint.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/forwarding_view.h"
#include "app/drawing_pacer.h"
#include "app/simulator.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "sim/game.h"

namespace talmorven::web {

// How far a run has come, for the page's state(): the drawings made, not
// the count the screen shows (which stops at 2^24), and the drawing with
// six hits once the run has come to it.
struct Progress {
  std::uint64_t drawing = 0;
  std::optional<std::uint64_t> endsAt;
  friend bool operator==(const Progress&, const Progress&) = default;
};

// The browser's side of a run.
class Page {
 public:
  // Whether the page has painted the last frame it was given and wants the next.
  virtual bool WantsFrame() = 0;
  virtual void Show(const platform::Frame& frame, const Progress& progress) = 0;
  // Lets the browser run its events, for at most `limit` (zero: only those
  // waiting now), less if a message for the run comes in.
  virtual void Yield(std::chrono::nanoseconds limit) = 0;

 protected:
  ~Page() = default;
};

// A slice of drawings runs this long before the browser gets its turn: short
// enough for F1 to act at once, long enough for the turns to cost little.
inline constexpr std::chrono::milliseconds kSlice{10};

// Stands between the driver and the screen: paces the drawings at a rate,
// and gives the browser its turn between two drawings once a slice is over.
// The turn comes before a drawing's result, when the drawing before is
// complete on the screen, as the terminal's pacing has it.
class SlicedView final : public app::ForwardingView, public app::BeforeWait {
 public:
  SlicedView(Page& page, platform::VideoAdapter& video) : page_(page), video_(video) {}
  // Binds the simulator, which exists only after this view does, and the pacer if the run has a rate.
  void Attach(app::Simulator<>& simulator, app::DrawingPacer* pacer) {
    simulator_ = &simulator;
    pacer_ = pacer;
  }

  void ShowDrawResult(sim::Single count, const sim::Combination& drawn, const sim::Tallies& tallies) override;
  void ShowWinningDraw(sim::Single hits, const sim::Combination& sorted) override;
  // Gives the page the screen as it stands, if it wants one: the deferred
  // fields are written out first, and the cursor move that ends that takes the frame.
  void ShowScreen() override;

  const Progress& Reached() const { return progress_; }

 private:
  // Drawings between two readings of the clock: a reading each would cost more than a drawing.
  static constexpr int kDrawingsBetweenLooks = 64;
  // Gives the browser its turn if the slice is over.
  void LookAtTheClock();

  Page& page_;
  platform::VideoAdapter& video_;
  app::Simulator<>* simulator_ = nullptr;
  app::DrawingPacer* pacer_ = nullptr;
  Progress progress_;
  int untilLook_ = kDrawingsBetweenLooks;
  std::chrono::steady_clock::time_point sliceEnds_ = std::chrono::steady_clock::now() + kSlice;
};

// The run of `game` at most `rate` drawings a second (0: no limit), in the page.
class PageRun final : private platform::WaitHook {
 public:
  // `polls` stands in for the exit-key trap where a test proves that the
  // page's turns skip no poll: it forwards to Trap(), as the simulator's polls seam does.
  PageRun(platform::Machine& machine, std::uint64_t rate, const sim::Game& game, Page& page,
          sim::ExitKeyTrap* polls = nullptr);
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  // Runs the program to its end; returns how the process ended.
  platform::ProcessExit Run();
  const Progress& Reached() const { return view_.Reached(); }
  // Whether F1 (or Escape then 1) ended the run.
  bool EndedByExitKey() { return simulator_.Trap().ExitKeyActedOn(); }
  runtime::KeyTrap& Trap() { return simulator_.Trap(); }

 private:
  // The keyboard's waits, the final one and the pacer's: the page gets the screen, then the browser its turn.
  void Wait(std::chrono::nanoseconds limit) override;

  platform::Machine& machine_;
  Page& page_;
  SlicedView view_;
  app::Simulator<> simulator_;
  std::optional<app::MachineClock> clock_;
  std::optional<app::DrawingPacer> pacer_;
};

}  // namespace talmorven::web
