#include "engine/input.h"

#include "debug/state/debug_state.h"
#include "engine/state/global.h"
#include "engine/state/screens.h"
#include "engine/state/settings.h"
#include "graphics/transition.h"
#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "sound/voice.h"
#include "text/message.h"
#include "text/state/text_state.h"
#include "text/upcalls.h"
#include "text/win.h"

namespace orvo {

namespace {

bool InPlay() { return SystemFlags[S::playContext] != 0; }

bool InsideGameScreen() {
  const int w = ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : platform::Frame().width;
  const int h = ScreenInfo.gameHeight > 0 ? ScreenInfo.gameHeight : platform::Frame().height;
  return InputState.mouseX >= 0 && InputState.mouseY >= 0 && InputState.mouseX < w &&
         InputState.mouseY < h;
}

void SetSkipping(bool on) {
  MessageState.skip = on ? 1 : 0;
  SystemFlags[S::skipHeld] = on ? 1 : 0;
}

// A left click on the message: finish typing, close the page, or end the
// script's wait.
int ClickOnMessage(int buttons) {
  if ((buttons & 1) == 0) return 0;
  switch (GameState.waitState) {
    case WaitState::Running:
      FinishTyping();
      break;
    case WaitState::MessageClick:
      if (MessageState.typing != 0) {
        FinishTyping();
        return 1;
      }
      CloseMessagePage();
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

// Script mode: a click first ends skipping or auto mode, then goes to the
// quick buttons, then to the message.
int ScriptPress(int buttons) {
  Debugger.holdScript = 0;
  UpdateButtonHover();
  if (!InsideGameScreen()) return 0;
  if (MessageState.skip != 0) {
    SetSkipping(false);
    UpdateButtonHover();
    return 1;
  }
  if (MessageState.autoMode != 0) {
    MessageState.autoMode = 0;
    MessageState.autoCountdown = 0;
    UpdateButtonHover();
    return 1;
  }
  if (ClickQuickButtons()) return 1;
  return ClickOnMessage(buttons);
}

}  // namespace

// The press router, as far as the screens that take presses exist: timed
// waits, the open overlay screen, transitions, the game mode's screen and
// the script's waits. Menus and panels join it with their subsystems.
int HandleMousePress(int buttons) {
  if (InputState.mouseY < 0) return 0;
  if (GameState.sleepRemainingMs != 0 && SystemFlags[S::effectsUnskippable] == 0)
    GameState.sleepRemainingMs = 0;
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
  if (GameState.gameMode == GameMode::Script) return ScriptPress(buttons);
  if (GameState.gameMode != GameMode::Idle)
    return CallUp(GameModeScreen(GameState.gameMode).press, buttons);
  return ClickOnMessage(buttons);
}

// The open overlay screen, else the game mode's screen.
static const ScreenDriver& InputOwner() {
  return GameState.overlayScreen != OverlayScreen::None
             ? OverlayScreenDriver(GameState.overlayScreen)
             : GameModeScreen(GameState.gameMode);
}

int HandleMouseRelease(int buttons) { return CallUp(InputOwner().release, buttons); }

int HandleMouseMove() {
  if (GameState.overlayScreen == OverlayScreen::None && GameState.gameMode == GameMode::Script)
    UpdateButtonHover();
  return CallUp(InputOwner().move);
}

int HandleWheel() { return CallUp(InputOwner().wheel); }

void (*DeveloperReloadKey)() = nullptr;

// Enter stands for the left button and Esc for the right one; Ctrl skips
// while held; the keys of the quick buttons run their actions in play.
int HandleKeyDown(int code) {
#ifndef ORVO_RELEASE
  constexpr int kKeyF5 = 0x3F;  // its DirectInput code
  if (code == kKeyF5 && DeveloperReloadKey) {
    DeveloperReloadKey();
    return 1;
  }
#endif
  using namespace platform;
  const KeySwitches& keys = Config.keys;
  switch (code) {
    case kKeyReturn:
    case kKeyNumpadEnter:
      return HandleMousePress(1);
    case kKeyEscape:
      return HandleMousePress(2);
    case kKeyLeftCtrl:
    case kKeyRightCtrl:
      StopVoiceFaded();
      SetSkipping(true);
      return 1;
    case kKeySpace:
      if (!InPlay()) return 0;
      if (GameState.overlayScreen == OverlayScreen::WindowHidden) return PressWhileHidden(0);
      if (SystemFlags[S::messageWindowShown] == 0) return 0;
      QuickButtonAction(2);
      return 1;
    case kKeyBackspace:
      if (!InPlay()) return 0;
      QuickButtonAction(3);
      return 1;
    case kKeyA:
      if (keys.disableAuto != 0 || !InPlay()) return 0;
      QuickButtonAction(4);
      return 1;
    case kKeyS:
      if (keys.disableQuickSaveLoad != 0 || SystemFlags[S::playContext] != 1) return 0;
      QuickButtonAction(5);
      return 1;
    case kKeyL:
      if (keys.disableQuickSaveLoad != 0) return 0;
      QuickButtonAction(6);
      return 1;
    case kKeyR:
      if (keys.disableVoiceReplay != 0 || !InPlay()) return 0;
      QuickButtonAction(10);
      return 1;
    default:
      return 0;
  }
}

// Releasing Ctrl ends skipping, however it was switched on.
int HandleKeyUp(int code) {
  if (code != platform::kKeyLeftCtrl && code != platform::kKeyRightCtrl) return 0;
  SetSkipping(false);
  return 1;
}

uint32_t InputChangesSeen = 0;

// One change from the backend's queue: the mouse position, button bits and
// key snapshot brought up to the moment it happened, then its router.
static int RouteInputChange(const platform::InputTransition& change) {
  using namespace platform;
  ++InputChangesSeen;
  InputState.rawMouseX = change.x;
  InputState.rawMouseY = change.y;
  InputState.mouseX = change.x - ScreenInfo.originX;
  InputState.mouseY = change.y - ScreenInfo.originY;
  switch (change.kind) {
    case InputKind::Press:
    case InputKind::Release: {
      const bool press = change.kind == InputKind::Press;
      const int before = InputState.previousButtons;
      const int buttons = press ? before | change.code : before & ~change.code;
      SystemFlags[S::mouseButtonsCopy] = buttons;
      InputState.mouseButtons = buttons;
      InputState.previousButtons = buttons;
      return press ? HandleMousePress(change.code) : HandleMouseRelease(change.code);
    }
    case InputKind::Wheel:
      InputState.wheelDelta = change.code;
      return HandleWheel();
    case InputKind::KeyDown:
    case InputKind::KeyUp: {
      const bool down = change.kind == InputKind::KeyDown;
      const int code = change.code & 0xFF;
      const auto& before = InputState.keyState[InputState.keyBufferIndex];
      InputState.keyBufferIndex ^= 1;
      auto& now = InputState.keyState[InputState.keyBufferIndex];
      now = before;
      now[code] = down ? 0x80 : 0;
      InputState.shiftHeld = (now[kKeyLeftShift] || now[kKeyRightShift]) ? 1 : 0;
      InputState.ctrlHeld = (now[kKeyLeftCtrl] || now[kKeyRightCtrl]) ? 1 : 0;
      return down ? HandleKeyDown(code) : HandleKeyUp(code);
    }
    default:
      return 0;
  }
}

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
  const bool moved = x != InputState.mouseX || y != InputState.mouseY;
  if (moved) ++InputChangesSeen;
  if (moved || (FrameTiming.frameCounter & 7) == 0) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    HandleMouseMove();
  }

  // Every press, release, wheel turn and key change in the order it came;
  // the first a router takes ends the poll and leaves the rest queued.
  InputState.wheelDelta = 0;
  platform::InputTransition change;
  while (backend.nextInput(&change))
    if (RouteInputChange(change)) return 1;
  return 0;
}

}  // namespace orvo
