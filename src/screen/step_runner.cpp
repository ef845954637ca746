/*
 * Walks a flattened table of steps and turns each into calls on the text screen or the printer.
 * Run keeps the order around a step: poll, draw with frames held, release the hold, sync the
 * cursor. Apply only picks the calls, so all its drawing falls inside that hold.
 */
#include "screen/step_runner.h"

namespace talmorven::screen {

void StepRunner::Run(std::span<const Step> actions, std::span<const sim::Single> arguments) {
  for (const Step& action : actions) {
    trap_.PollExitKey();
    {
      // A frame shows the screen between steps, never inside one.
      const platform::VideoAdapter::HoldFrames hold(screen_.Display());
      Apply(action, arguments);
    }
    // The hold has gone out of scope by now, so the display can take a frame of the finished step
    // at this cursor move.
    screen_.SyncCursor();
  }
  trap_.PollExitKey();
}

void StepRunner::Apply(const Step& action, std::span<const sim::Single> arguments) {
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
      // The index is not checked at run time: Flatten refuses a number step past the table's last
      // argument, and RunNow passes an array of exactly that length.
      return printer_.PrintNumber(arguments[action.argument], action.ending);
    case StepKind::kPlainNumber:
      printer_.BeginPrint();
      return printer_.PrintNumber(arguments[action.argument], action.ending);
  }
}

}  // namespace talmorven::screen
