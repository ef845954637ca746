#include "screen/step_runner.h"

#include <utility>

namespace talmorven::screen {

void StepRunner::RunNow(std::span<const Step> actions, const Arguments& arguments) {
  CarryOut();
  for (const Step& action : actions) {
    trap_.PollExitKey();
    {
      // A frame shows the screen between steps, never inside one.
      const platform::VideoAdapter::HoldFrames hold(screen_.Display());
      Apply(action, arguments);
    }
    screen_.SyncCursor();
  }
  trap_.PollExitKey();
}

void StepRunner::Note(Pending& pending, std::size_t index) {
  pending.done = static_cast<std::uint8_t>(index);
  trap_.PollExitKey();
}

void StepRunner::CarryOut() {
  std::array<Pending*, 2 * kLanes> due{};
  std::size_t count = 0;
  for (Lane& lane : lanes_) {
    for (const std::int8_t slot : {lane.last, lane.running}) {
      if (slot == kNone) continue;
      Pending& pending = lane.slots[static_cast<std::size_t>(slot)];
      if (pending.carried < pending.done) due[count++] = &pending;
    }
  }
  if (count == 0) return;
  // In the order the runs began: a few entries, sorted in place.
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = i; j > 0 && due[j - 1]->order > due[j]->order; --j) std::swap(due[j - 1], due[j]);
  }
  const platform::VideoAdapter::HoldFrames hold(screen_.Display());
  for (std::size_t i = 0; i < count; ++i) Replay(*due[i]);
}

void StepRunner::Replay(Pending& pending) {
  screen_.RestoreColours(pending.atCarried);
  for (std::size_t k = pending.carried; k < pending.done; ++k) Apply(pending.actions[k], pending.arguments);
  pending.carried = pending.done;
  pending.atCarried = screen_.Colours();
}

void StepRunner::Apply(const Step& action, const Arguments& arguments) {
  switch (action.kind) {
    case StepKind::kPause:
    case StepKind::kCall:  // expanded by Flatten
      return;
    case StepKind::kWidth:
      return screen_.SetWidth(action.column);
    case StepKind::kColours:
      if (action.given == 1) return screen_.SetColours(action.foreground);
      if (action.given == 2) return screen_.SetColours(action.foreground, action.background);
      return screen_.SetColours(action.foreground, action.background, action.border);
    case StepKind::kKeyLineOff:
      return screen_.HideKeyLine();
    case StepKind::kClear:
      return screen_.ClearScreen();
    case StepKind::kMove:
      return screen_.MoveCursor(action.row, action.column);
    case StepKind::kText:
      printer_.BeginPrint();
      return printer_.PrintText(action.text, action.ending);
    case StepKind::kTabText:
      printer_.BeginPrint();
      printer_.PrintTab(action.column);
      return printer_.PrintText(action.text, action.ending);
    case StepKind::kEmptyLine:
      printer_.BeginPrint();
      return printer_.PrintText("", Ending::EndOfLine);
    case StepKind::kNumber:
      printer_.BeginPicturePrint(action.picture);
      return printer_.PrintNumber(arguments[action.argument], action.ending);
    case StepKind::kPlainNumber:
      printer_.BeginPrint();
      return printer_.PrintNumber(arguments[action.argument], action.ending);
  }
}

}  // namespace talmorven::screen
