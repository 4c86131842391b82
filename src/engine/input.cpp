#include "engine/input.h"

#include "engine/call_points.h"
#include "engine/state/global.h"
#include "graphics/transition.h"
#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"

namespace orvo {

static int previousButtons = 0;

// The press router, as far as the screens that take presses exist: timed
// waits, transitions and the script's waits. Menus, panels, overlays and
// the mode screens join it with their subsystems.
int HandleMousePress(int buttons) {
  if (InputState.mouseY < 0) return 0;
  if (GameState.sleepRemainingMs != 0 && SystemFlags[S::effectsUnskippable] == 0)
    GameState.sleepRemainingMs = 0;
  if (GameState.pageClickMark == 1) GameState.pageClickMark = 2;
  if (SystemFlags[S::forcedAutoMode] != 0) return 0;
  if (GameState.effectBusy == 1) return 0;
  if (GameState.effectBusy == 2) {
    CutTransition();
    return 1;
  }
  if (GameState.gameMode != GameMode::Script && GameState.gameMode != GameMode::Idle) return 0;
  if (calls::SkipModeOn() || calls::AutoModeOn()) return 1;
  if ((buttons & 1) == 0) return 0;
  switch (GameState.waitState) {
    case WaitState::MessageClick:
      if (calls::MessageTyping()) return 1;
      calls::CloseMessagePage();
      GameState.waitState = WaitState::Running;
      break;
    case WaitState::Click:
    case WaitState::VoiceEnd:
    case WaitState::SoundEnd:
    case WaitState::BothEnd:
      GameState.waitState = WaitState::Running;
      break;
    default:
      break;
  }
  return 1;
}

int HandleMouseRelease(int) { return 0; }
int HandleMouseMove() { return 0; }
int HandleWheel() { return 0; }

// Enter stands for the left button and Esc for the right one.
int HandleKeyDown(int code) {
  if (code == platform::kKeyReturn || code == platform::kKeyNumpadEnter) return HandleMousePress(1);
  if (code == platform::kKeyEscape) return HandleMousePress(2);
  return 0;
}

int HandleKeyUp(int) { return 0; }

int PollInput() {
  const auto& backend = platform::ActiveBackend();
  // Dropped files start scripts only in the developer configuration; that
  // path arrives with the interpreter's loader. Until then they are dropped.
  backend.takeDroppedFiles();

  InputState.windowActive = backend.windowActive() ? 1 : 0;
  if (!InputState.windowActive) return 0;

  int rawX = 0, rawY = 0;
  backend.mousePosition(&rawX, &rawY);
  InputState.rawMouseX = rawX;
  InputState.rawMouseY = rawY;
  const int x = rawX - ScreenInfo.originX;
  const int y = rawY - ScreenInfo.originY;
  if (x != InputState.mouseX || y != InputState.mouseY || (FrameTiming.frameCounter & 7) == 0) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    HandleMouseMove();
  }

  const int buttons = backend.mouseButtons();
  SystemFlags[S::mouseButtonsCopy] = buttons;
  InputState.mouseButtons = buttons;
  const int pressed = buttons & ~previousButtons;
  const int released = previousButtons & ~buttons;
  previousButtons = buttons;
  if (pressed != 0 && HandleMousePress(pressed)) return 1;
  if (released != 0 && HandleMouseRelease(released)) return 1;

  InputState.wheelDelta = backend.takeWheelNotches();
  if (InputState.wheelDelta != 0 && HandleWheel()) return 1;

  InputState.keyBufferIndex ^= 1;
  auto& now = InputState.keyState[InputState.keyBufferIndex];
  const auto& before = InputState.keyState[InputState.keyBufferIndex ^ 1];
  backend.keySnapshot(now.data());
  InputState.shiftHeld = (now[0x2A] || now[0x36]) ? 1 : 0;
  InputState.ctrlHeld = (now[0x1D] || now[0x9D]) ? 1 : 0;
  for (int code = 0; code < 256; ++code) {
    if (now[code] == before[code]) continue;
    if (now[code] && HandleKeyDown(code)) return 1;
    if (before[code] && HandleKeyUp(code)) return 1;
  }
  return 0;
}

}  // namespace orvo
