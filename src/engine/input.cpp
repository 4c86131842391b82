#include "engine/input.h"

#include "engine/standins.h"
#include "engine/state/global.h"
#include "engine/state/screens.h"
#include "graphics/transition.h"
#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"
#include "script/variables.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "text/state/text_state.h"

namespace orvo {

// The press router, as far as the screens that take presses exist: timed
// waits, the open overlay screen, transitions, the game mode's screen and
// the script's waits. Menus and panels join it with their subsystems.
int HandleMousePress(int buttons) {
  if (InputState.mouseY < 0) return 0;
  if (GameState.sleepRemainingMs != 0 && SystemFlags[S::effectsUnskippable] == 0)
    GameState.sleepRemainingMs = 0;
  // The text advances: the voice stops unless the player lets it go on.
  if ((buttons & 1) != 0 && Variables.g[G::voiceContinues] == 0) StopVoiceFaded();
  if (GameState.pageClickMark == 1) GameState.pageClickMark = 2;
  // An open overlay screen takes every press.
  if (GameState.overlayScreen != OverlayScreen::None) {
    CallUp(OverlayScreenDriver(GameState.overlayScreen).press, buttons);
    return 1;
  }
  if (SystemFlags[S::forcedAutoMode] != 0) return 0;
  if (GameState.effectBusy == 1) return 0;
  if (GameState.effectBusy == 2) {
    CutTransition();
    return 1;
  }
  if (GameState.gameMode != GameMode::Script && GameState.gameMode != GameMode::Idle)
    return CallUp(GameModeScreen(GameState.gameMode).press, buttons);
  if (MessageState.skip != 0 || MessageState.autoMode != 0) return 1;
  if ((buttons & 1) == 0) return 0;
  switch (GameState.waitState) {
    case WaitState::MessageClick:
      if (MessageState.typing != 0) return 1;
      standin::CloseMessagePage();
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

// The open overlay screen, else the game mode's screen.
static const ScreenDriver& InputOwner() {
  return GameState.overlayScreen != OverlayScreen::None
             ? OverlayScreenDriver(GameState.overlayScreen)
             : GameModeScreen(GameState.gameMode);
}

int HandleMouseRelease(int buttons) { return CallUp(InputOwner().release, buttons); }
int HandleMouseMove() { return CallUp(InputOwner().move); }
int HandleWheel() { return CallUp(InputOwner().wheel); }

void (*DeveloperReloadKey)() = nullptr;

// Enter stands for the left button and Esc for the right one.
int HandleKeyDown(int code) {
#ifndef ORVO_RELEASE
  constexpr int kKeyF5 = 0x3F;  // its DirectInput code
  if (code == kKeyF5 && DeveloperReloadKey) {
    DeveloperReloadKey();
    return 1;
  }
#endif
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
  const int pressed = buttons & ~InputState.previousButtons;
  const int released = InputState.previousButtons & ~buttons;
  InputState.previousButtons = buttons;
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
