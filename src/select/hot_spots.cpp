/*
 * Tracks the pointer over a table of spots and turns a click into a jump of the script in slot 0.
 * The click sets the pc at once; the optional blink only delays the closing of the screen, counted
 * down by StepDecision once a frame. HotSpots carries the hover, the choice and the countdown
 * between these calls.
 */
#include "select/hot_spots.h"

#include "platform/backends/backend.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "sound/effects.h"
#include "state/engine/global.h"
#include "state/engine/variable_map.h"

namespace orvo {

HotSpotsRecord HotSpots;

namespace {

bool Contains(const HotSpot& s, int32_t x, int32_t y) {
  // Right and bottom are outside: a spot from 10 to 20 holds x 10 and 19 but not 20, so touching
  // spots share no pixel.
  return x >= s.left && x < s.right && y >= s.top && y < s.bottom;
}

// Frames of the decision blink by the S choiceBlink setting; 0 = none.
int BlinkFrames(int32_t setting) {
  switch (setting) {
    case 1:
      return 20;
    case 2:
      return 40;
    case 3:
      return 30;
    case 4:
      return 50;
    default:
      return 0;
  }
}

void Finish(void (*close)()) {
  HotSpots.decisionCountdown = 0;
  // The mode is set after the callback, so it ends as Script whatever close does to it.
  if (close) close();
  GameState.gameMode = GameMode::Script;
}

}  // namespace

void HoverHotSpot() {
  if (HotSpots.decisionCountdown > 0) return;
  int32_t found = 0;
  for (int32_t i = 0; i < HotSpots.count && i < kMaxHotSpots; ++i) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    // Where spots overlap, the one earlier in the table wins.
    if (s.branch >= 0 && Contains(s, InputState.mouseX, InputState.mouseY)) {
      found = i + 1;
      break;
    }
  }
  const bool moved = found != HotSpots.hovered;
  HotSpots.hovered = found;
  if (moved && found != 0) PlaySystemSound(SystemSound::Hover);
}

void ClickHotSpot(int buttons, void (*close)()) {
  const bool left = (buttons & 1) != 0, right = (buttons & 2) != 0;
  if (HotSpots.decisionCountdown > 0) {
    // The branch is already taken: a left click ends the blink now, a right
    // click at the next frame.
    if (left) {
      Finish(close);
    } else if (right) {
      HotSpots.decisionCountdown = 1;
    }
    return;
  }
  if (right && BranchBlock.cancelTarget != 0) {
    // The target is copied before Finish, because closing the screen may clear it. CANCEL has no
    // blink and no decide sound, and wins when both buttons are down.
    ScriptSlots[0].pc = BranchBlock.cancelTarget;
    HotSpots.chosen = 0;
    Finish(close);
    return;
  }
  if (!left || HotSpots.hovered < 1 || HotSpots.hovered > HotSpots.count) return;
  const BranchList* list = CurrentBranchList();
  const HotSpot& spot = HotSpots.spots[static_cast<size_t>(HotSpots.hovered - 1)];
  if (list == nullptr || spot.branch < 0 || spot.branch >= list->count) return;
  PlaySystemSound(SystemSound::Decide);
  HotSpots.chosen = HotSpots.hovered;
  ScriptSlots[0].pc = list->targets[static_cast<size_t>(spot.branch)];
  HotSpots.decisionCountdown = BlinkFrames(SystemFlags[S::choiceBlink]);
  if (HotSpots.decisionCountdown == 0) Finish(close);
}

bool StepDecision(void (*close)()) {
  if (HotSpots.decisionCountdown <= 0) return false;
  // A countdown of 20 returns true on the 20th call.
  if (--HotSpots.decisionCountdown > 0) return false;
  Finish(close);
  return true;
}

bool BlinkHidesChosen() {
  const int32_t c = HotSpots.decisionCountdown;
  if (c <= 0) return false;
  const int32_t mask = SystemFlags[S::choiceBlink] > 2 ? 8 : 4;
  // StepDecision has already counted down when the screen draws. With 20 frames and mask 4, the
  // spot shows at 19 to 17, hides at 16 to 13, shows at 12 to 9, hides at 8 to 5 and shows at 4 to
  // 1.
  return ((c - 1) & mask) != 0;
}

void PointAtFirstSpot() {
  if (Variables.g[G::pointerToChoices] == 0 || HotSpots.count < 1) return;
  const auto& backend = platform::ActiveBackend();
  const HotSpot& first = HotSpots.spots[0];
  // The pointer lives on the screen, where the game sits at its origin.
  if (backend.warpMouse)
    backend.warpMouse(ScreenInfo.originX + first.left + 1, ScreenInfo.originY + first.top + 1);
}

bool LeaveBranchBlock() {
  const int32_t depth = Interpreter.blockDepth;
  // Depth counts from 1 and the exits from 0. When there is no exit, the pc stays untouched.
  if (depth < 1 || depth > kMaxBlockDepth) return false;
  const BranchExit& exit = Interpreter.branchExit[static_cast<size_t>(depth - 1)];
  if (!exit.set) return false;
  ScriptSlots[0].pc = exit.target;
  return true;
}

void ClearHotSpots() { HotSpots = {}; }

}  // namespace orvo
