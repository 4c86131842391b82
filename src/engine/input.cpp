#include "engine/input.h"

#include <string>
#include <vector>

#include "archive/file.h"
#include "debug/developer_watch.h"
#include "engine/lifecycle.h"
#include "engine/services.h"
#include "engine/window_menu.h"
#include "graphics/transition.h"
#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"
#include "platform/files/ov_archive.h"
#include "platform/render/draw.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "select/choices.h"
#include "sound/voice.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo {

namespace {

bool InPlay() { return SystemFlags[S::playContext] != PlayContext::NoGame; }
bool Takes(const ScreenDriver& screen, uint32_t input) { return (screen.input & input) != 0; }

// The quick buttons work over a screen that says so while the window shows:
// always for a mode of the scene, for a screen of its own only while it
// shows the scene behind it.
bool QuickButtonsOver(const ScreenDriver& screen) {
  return Takes(screen, ScreenInput::QuickButtons) &&
         (screen.frame == ScreenFrame::Scene || CallUp(screen.showsScene));
}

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

void StopVoiceUnlessItContinues() {
  if (Variables.g[G::voiceContinues] == 0) StopVoiceFaded();
}

// The message's answer to a click: finish typing, close the page, or end
// the script's wait.
void AdvanceMessage() {
  switch (GameState.waitState) {
    case WaitState::Running:
      FinishTyping();
      break;
    case WaitState::MessageClick:
      if (MessageState.typing != 0) {
        FinishTyping();
        break;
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
}

}  // namespace

// Only the left button advances the message.
int PressOnMessage(int buttons) {
  if ((buttons & 1) == 0) return 0;
  AdvanceMessage();
  return 1;
}

// Script mode: a click first ends skipping or auto mode, then goes to the
// quick buttons, then to the message.
int PressInScript(int buttons) {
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
  return PressOnMessage(buttons);
}

int FollowPointerInScript() {
  UpdateButtonHover();
  return 0;
}

int ReleaseInScript(int) {
  ReleaseQuickButtons();
  return 0;
}

// Space on the hidden window shows it again.
int SpaceShowsWindow(int code) {
  if (code != platform::kKeySpace || !InPlay()) return 0;
  return PressWhileHidden(0);
}

// Page Up and Down step a screen that scrolls (the backlog in the window)
// as two notches of the wheel.
int PageKeysScroll(int code) {
  if (code != platform::kKeyPageUp && code != platform::kKeyPageDown) return 0;
  if (Config.keys.disablePageKeys != 0 || !InPlay()) return 0;
  InputState.wheelDelta = code == platform::kKeyPageUp ? 2 : -2;
  CallUp(OpenOverlay().wheel);
  return 1;
}

namespace {

// The game mode's screen: the quick buttons first where they work over it;
// a screen that takes every press; otherwise its own answer, or the
// message's when it has no press.
int GameModePress(int buttons) {
  const ScreenDriver& screen = CurrentGameMode();
  if (QuickButtonsOver(screen) && ClickQuickButtons()) return 1;
  if (Takes(screen, ScreenInput::Presses)) {
    CallUp(screen.press, buttons);
    return 1;
  }
  return screen.press ? screen.press(buttons) : PressOnMessage(buttons);
}

void OpenBacklogInWindow() {
  CallUp(OverlayScreenDriver(OverlayScreen::BacklogInWindow).open, ScreenOpen::Plain);
}

// The wheel toward the user in modes 1-3 clicks on the message; away from
// the user, with the page typed, it opens the backlog.
int WheelOnMessage() {
  if (InputState.wheelDelta < 0) {
    StopVoiceUnlessItContinues();
    if (GameState.waitState == WaitState::MessageClick || GameState.waitState == WaitState::Click)
      AdvanceMessage();
    return 1;
  }
  if (MessageState.typing != 0) return 0;
  if (Variables.g[G::wheelOpensBacklogScreen] != 0) {
    CallUp(OverlayScreenDriver(OverlayScreen::BacklogScreen).open, ScreenOpen::Plain);
  } else {
    OpenBacklogInWindow();
  }
  return 1;
}

// Up and Down as the wheel, two notches; Page Up opens the backlog in the
// window over the message (a screen that takes keys has had them first).
int ArrowAsWheel(int delta) {
  if (Config.keys.disableArrows != 0 || !InPlay()) return 0;
  InputState.wheelDelta = delta;
  return HandleWheel();
}

int PageKey(int delta) {
  if (Config.keys.disablePageKeys != 0 || !InPlay()) return 0;
  if (delta < 0 || !Takes(CurrentGameMode(), ScreenInput::Message)) return 0;
  OpenBacklogInWindow();
  return 1;
}

// W: the window and the maximised mode in turn; a switch that fails leaves
// the key not taken.
int ScreenModeKey() {
  if (Config.keys.disableMaximise != 0) return 0;
  return CallUp(Services.switchScreenMode, Registry.screenMode == ScreenMode::Maximised
                                               ? ScreenMode::Window
                                               : ScreenMode::Maximised)
             ? 1
             : 0;
}

#ifndef ORVO_RELEASE
bool ScriptInArchives(std::string_view name) {
  const std::string upper = platform::UpperCaseCp932(name);
  for (const Catalog& catalog : Archives.scripts)
    if (catalog.present && catalog.Find(upper) >= 0) return true;
  return false;
}
#endif

// The developer configuration: the first dropped file's name restarts play
// with that script. Release builds ignore drops.
int DroppedFiles(const platform::Backend& backend) {
  const std::vector<std::string> dropped = backend.takeDroppedFiles();
#ifdef ORVO_RELEASE
  (void)dropped;
  return 0;
#else
  if (dropped.empty()) return 0;
  const std::string name = DroppedFileScriptName(dropped.front());
  if (name.empty()) {
    ReportScriptError("dropped file: its name is no script name: " + dropped.front());
    return 1;
  }
  // A name no archive holds is reported and leaves the game as it was.
  if (!ScriptInArchives(name)) {
    ReportMissingScript(name);
    return 1;
  }
  (void)RestartWithScript(name);
  return 1;
#endif
}

}  // namespace

namespace {

// Where a press came from: a real button, or a key that stands for one
// (Enter, Esc). Only a real press reaches the window menu's strip: a key
// pressed with the pointer resting over ゲーム終了 must not quit.
enum class PressFrom { Button, Key };

// In this order: the window menu's strip while it is modal, the menus, the
// area above the game screen, the confirmation panel and the side menu,
// timed waits, the voice, the page's click mark, the overlay screens, the
// effects a click cuts, a manpu effect waiting for a click, then the game
// mode's screen.
int RoutePress(int buttons, PressFrom from) {
  const bool button = from == PressFrom::Button;
  if (button && WindowMenuModal()) {
    PressOnWindowMenu(buttons);
    return 1;
  }
  if (Takes(CurrentGameMode(), ScreenInput::Menus) && !ChoicePending() &&
      CallUp(Services.menuPress, buttons))
    return 1;
  if (InputState.mouseY < 0) {
    if (button) {
      PressOnWindowMenu(buttons);
    } else if (GameState.confirmKind != ConfirmKind::None) {
      // Esc and Enter answer the panel wherever the pointer rests.
      CallUp(Services.confirmClick, buttons);
      return 1;
    }
    return 0;
  }
  if (GameState.confirmKind != ConfirmKind::None) {
    CallUp(Services.confirmClick, buttons);
    return 1;
  }
  if (GameState.sideMenuState == SideMenu::Side) {
    (void)CallUp(Services.menuPress, buttons);
    return 1;
  }
  if (GameState.sleepRemainingMs != 0 && SystemFlags[S::effectsUnskippable] == 0)
    GameState.sleepRemainingMs = 0;
  if ((buttons & 1) != 0) StopVoiceUnlessItContinues();
  if (GameState.pageClickMark == 1) GameState.pageClickMark = 2;
  const ScreenDriver& overlay = OpenOverlay();
  if (Takes(overlay, ScreenInput::Presses)) {
    CallUp(overlay.press, buttons);
    return 1;
  }
  if (GameState.overlayScreen == OverlayScreen::None &&
      (SystemFlags[S::forcedAutoMode] != 0 || GameState.titleMode == TitleModeValue::OwnSequence))
    return 0;
  if (GameState.effectBusy == EffectBusy::Uncuttable) {
    CallUp(Services.cutFullScreenAnimation);
    return 0;
  }
  if (GameState.effectBusy == EffectBusy::Cuttable) {
    CutTransition();
    return 1;
  }
  if (GameState.manpuHold == 2 && (buttons & 1) != 0) {
    CallUp(Services.manpuClick);
    return 1;
  }
  return GameModePress(buttons);
}

}  // namespace

int HandleMousePress(int buttons) { return RoutePress(buttons, PressFrom::Button); }

// The side menu's release first; then an overlay screen that takes
// releases, else the game mode's screen takes or sees it.
int HandleMouseRelease(int buttons) {
  CallUp(Services.menuRelease);
  const ScreenDriver& overlay = OpenOverlay();
  if (Takes(overlay, ScreenInput::Releases)) {
    CallUp(overlay.release, buttons);
    return 1;
  }
  const ScreenDriver& screen = CurrentGameMode();
  if (Takes(screen, ScreenInput::Releases)) {
    CallUp(screen.release, buttons);
    return 1;
  }
  if (Takes(screen, ScreenInput::SeesReleases)) CallUp(screen.release, buttons);
  return 0;
}

// Hovers: the window menu's strip, then the panel, the side menu, the
// overlay screen, or the menus and the game mode's screen.
int HandleMouseMove() {
  HoverOnWindowMenu();
  if (WindowMenuModal()) return 0;
  if (GameState.confirmKind != ConfirmKind::None) {
    CallUp(Services.confirmHover);
    return 0;
  }
  if (GameState.sideMenuState == SideMenu::Side) {
    CallUp(Services.menuHover);
    return 0;
  }
  // An open overlay screen keeps the pointer from the game mode's screen.
  const ScreenDriver& screen =
      GameState.overlayScreen != OverlayScreen::None ? OpenOverlay() : CurrentGameMode();
  if (Takes(screen, ScreenInput::Menus)) CallUp(Services.menuHover);
  const bool buttons = QuickButtonsOver(screen);
  const bool buttonsFirst = screen.frame == ScreenFrame::Scene;
  if (buttons && buttonsFirst) UpdateButtonHover();
  if (Takes(screen, ScreenInput::Hover)) CallUp(screen.move);
  if (buttons && !buttonsFirst) UpdateButtonHover();
  return 0;
}

int HandleWheel() {
  if (GameState.sideMenuState == SideMenu::Side || GameState.effectBusy == EffectBusy::Uncuttable)
    return 0;
  if (GameState.confirmKind != ConfirmKind::None) return 1;
  const ScreenDriver& mode = CurrentGameMode();
  const bool modeWheel = Takes(mode, ScreenInput::Wheel);
  if (modeWheel && Takes(mode, ScreenInput::OutsidePlay)) {
    CallUp(mode.wheel);
    return 1;
  }
  if (!InPlay()) return 0;
  if (SystemFlags[S::playContext] == PlayContext::Replay &&
      GameState.effectBusy != EffectBusy::None)
    return 0;
  const ScreenDriver& overlay = OpenOverlay();
  if (Takes(overlay, ScreenInput::Wheel)) {
    CallUp(overlay.wheel);
    return 1;
  }
  if (GameState.overlayScreen != OverlayScreen::None) return 0;
  if (Takes(mode, ScreenInput::Message)) return InsideGameScreen() ? WheelOnMessage() : 0;
  if (modeWheel) {
    CallUp(mode.wheel);
    return 1;
  }
  return 0;
}

void (*DeveloperReloadKey)() = nullptr;

// The window menu's keys first; every key goes to the name-entry panel or
// the side menu while one is open; an open screen that takes keys is asked
// next; then the key map. Enter stands for the left button and Esc for the
// right one, everywhere but on the window menu's strip; Ctrl skips while
// held; the keys of the quick buttons run their actions in play.
int HandleKeyDown(int code) {
  using namespace platform;
  if (KeyOnWindowMenu(code)) return 1;
  if (GameState.confirmKind == ConfirmKind::NameEntry || GameState.sideMenuState == SideMenu::Side)
    return 1;
#ifndef ORVO_RELEASE
  if (code == kKeyF5 && DeveloperReloadKey) {
    DeveloperReloadKey();
    return 1;
  }
  if (code == kKeyF1 && Debugger.watchShown != 0) {
    WatchNextSprite();
    return 1;
  }
#endif
  const ScreenDriver& overlay = OpenOverlay();
  if (Takes(overlay, ScreenInput::Keys) && CallUp(overlay.key, code)) return 1;
  const KeySwitches& keys = Config.keys;
  switch (code) {
    case kKeyReturn:
    case kKeyNumpadEnter:
      return RoutePress(1, PressFrom::Key);
    case kKeyEscape:
      return RoutePress(2, PressFrom::Key);
    case kKeyLeftCtrl:
    case kKeyRightCtrl:
      StopVoiceFaded();
      SetSkipping(true);
      return 1;
    case kKeySpace:
      if (!InPlay() || SystemFlags[S::messageWindowShown] == 0) return 0;
      QuickButtonAction(QuickAction::Hide);
      return 1;
    case kKeyBackspace:
      if (!InPlay()) return 0;
      QuickButtonAction(QuickAction::Backlog);
      return 1;
    case kKeyW:
      return ScreenModeKey();
    case kKeyA:
      if (keys.disableAuto != 0 || !InPlay()) return 0;
      QuickButtonAction(QuickAction::Auto);
      return 1;
    case kKeyS:
      if (keys.disableQuickSaveLoad != 0 || SystemFlags[S::playContext] != PlayContext::Play)
        return 0;
      QuickButtonAction(QuickAction::QuickSave);
      return 1;
    case kKeyL:
      if (keys.disableQuickSaveLoad != 0) return 0;
      QuickButtonAction(QuickAction::QuickLoad);
      return 1;
    case kKeyR:
      if (keys.disableVoiceReplay != 0 || !InPlay()) return 0;
      QuickButtonAction(QuickAction::ReplayVoice);
      return 1;
    case kKeyUp:
      return ArrowAsWheel(2);
    case kKeyDown:
      return ArrowAsWheel(-2);
    case kKeyPageUp:
      return PageKey(2);
    case kKeyPageDown:
      return PageKey(-2);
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

// True while a command's own frame loop polls: a restart or a window-menu
// command then would pull the script from under the running instruction, so
// dropped files and chosen items wait for the tick's poll.
static bool inlinePoll = false;

void PollInputInline() {
  inlinePoll = true;
  (void)PollInput();
  inlinePoll = false;
}

int PollInput() {
  const auto& backend = platform::ActiveBackend();
  if (!inlinePoll && DroppedFiles(backend)) return 1;

  InputState.windowActive = backend.windowActive() ? 1 : 0;
  if (!InputState.windowActive) return 0;

  if (!inlinePoll && RunChosenWindowMenuCommand()) return 1;
  TrackWindowScale();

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
