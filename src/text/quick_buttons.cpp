// The quick buttons: up to 16 pictures on or near the message window, with
// hover, press and zoom, and their actions.
#include <algorithm>
#include <cstdio>

#include "graphics/makescr.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "sound/effects.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window_internal.h"
#include "text/upcalls.h"

namespace orvo {

// Tracks which quick button the mouse is on, runs the action of a pressed one and draws them all.
// LoadQuickButtonPictures decides which buttons exist; UpdateButtonHover then works out their
// states and the hovered number afresh from the mouse and the skip and auto modes.
// ClickQuickButtons refreshes the hover, marks the button pressed and hands it to
// QuickButtonAction, which checks that actions are allowed before RunAction carries it out.
// Drawing reads the same states and also advances each button's zoom.
QuickButtonsRecord QuickButtons;

namespace {

constexpr int kZoomGrow = 10, kZoomShrink = 5;
constexpr int kHideMs = 1000;

// Numbers start at 1 and are not checked here, so a caller must rule out 0, the value that means
// no button.
QuickButton& ButtonOf(int number) { return QuickButtons.buttons[static_cast<size_t>(number - 1)]; }

int32_t ButtonX(int number) { return Config.quickButtons.x[static_cast<size_t>(number - 1)]; }
int32_t ButtonY(int number) { return Config.quickButtons.y[static_cast<size_t>(number - 1)]; }
// A configured position of 0, 0 means the button is not used, so no button can stand exactly
// there.
bool Placed(int number) { return ButtonX(number) != 0 || ButtonY(number) != 0; }
bool Present(int number) { return ButtonOf(number).state != QuickButtonState::Absent; }

bool InNormalPlay() { return SystemFlags[S::playContext] == PlayContext::Play; }
bool ReplayButton(int number) {
  // Relies on QuickSave, QuickLoad, Save and Load having consecutive numbers, 5 to 8.
  return number >= QuickAction::QuickSave && number <= QuickAction::Load;
}

// Positions are relative to the window, or to the screen with the absolute
// setting.
int OriginX() { return Config.quickButtons.screenRelative != 0 ? 0 : SystemFlags[S::windowX]; }
int OriginY() { return Config.quickButtons.screenRelative != 0 ? 0 : SystemFlags[S::windowY]; }

// The modes whose scene the buttons lie over.
bool ButtonsActiveInMode() {
  switch (GameState.gameMode) {
    case GameMode::Script:
    case GameMode::Choice:
      return true;
    case GameMode::ClickMap:
      // A click map decides through its own screen entry whether the scene, and so the buttons,
      // can be seen.
      return CallUp(GameModeScreen(GameMode::ClickMap).showsScene);
    default:
      return false;
  }
}

bool Disabled(int number) {
  // Forced auto mode takes every button out of use, whatever its own condition.
  if (SystemFlags[S::forcedAutoMode] != 0) return true;
  const int32_t saveControl = SystemFlags[S::saveControl];
  switch (number) {
    case QuickAction::Skip:
      // Skip can be used on a line not read before only when the skip-unread setting is on.
      return Variables.g[G::skipUnreadMode] == 0 && SystemFlags[S::lastLineRead] == 0;
    case QuickAction::QuickSave:
    case QuickAction::Save:
      return saveControl == 2 || !InNormalPlay();
    case QuickAction::QuickLoad:
    case QuickAction::Load:
      return saveControl > 0 || !InNormalPlay();
    default:
      return false;
  }
}

int HoveredButton() {
  const int mx = InputState.mouseX - OriginX();
  const int my = InputState.mouseY - OriginY();
  // Where buttons overlap, the lowest number wins.
  for (int n = 1; n <= kQuickButtonCount; ++n) {
    const QuickButton& b = ButtonOf(n);
    if (!Present(n) || !Placed(n)) continue;
    if (InReplay() && ReplayButton(n)) continue;
    const int x = ButtonX(n), y = ButtonY(n);
    // The right and bottom edges are outside: a button at x 100 with width 40 takes 100 to 139.
    // The size is that of the normal picture, so zoom does not widen the area.
    if (mx >= x && mx < x + b.width && my >= y && my < y + b.height) return n;
  }
  return 0;
}

// A running skip or auto mode shows its button pressed even while the mouse is on it, when the
// stored state is Hover.
int ShownState(int number) {
  if (number == QuickAction::Skip && MessageState.skip != 0) return QuickButtonState::Pressed;
  if (number == QuickAction::Auto && MessageState.autoMode != 0) return QuickButtonState::Pressed;
  return ButtonOf(number).state;
}

// The picture of a state; a missing hover or pressed picture falls back to
// the normal one.
const WindowPicture& PictureFor(const QuickButton& b, int state) {
  // Style 1 has no hover picture: a hovered button keeps its normal one, and DrawQuickButtons lays
  // the highlight over it.
  const size_t want = QuickButtons.style == 1 ? (state == QuickButtonState::Pressed ? 2u : 0u)
                                              : static_cast<size_t>(std::clamp(state, 0, 2));
  return b.pictures[want].image >= 0 ? b.pictures[want] : b.pictures[0];
}

void DrawButton(int number, int blend) {
  QuickButton& b = ButtonOf(number);
  const int state = ShownState(number);
  const WindowPicture& picture = PictureFor(b, state);
  if (picture.image < 0) return;
  const int x = ScreenInfo.originX + OriginX() + ButtonX(number);
  const int y = ScreenInfo.originY + OriginY() + ButtonY(number);
  platform::SetDrawBlend(platform::BlendMode::Alpha, blend);
  const int zoomMax = Config.quickButtons.zoomMax;
  if (zoomMax != 0) {
    // The zoom moves once per draw, so drawing twice in a frame would double its speed. With a
    // maximum of 25 it goes 10, 20, 25 under the mouse, then 20, 15, 10, 5, 0 after it leaves.
    b.zoom = QuickButtons.hovered == number ? std::min(zoomMax, b.zoom + kZoomGrow)
                                            : std::max(0, b.zoom - kZoomShrink);
  }
  if (zoomMax != 0 && b.zoom > 0) {
    // Half of the enlarged size, measured from the centre: width 80 at zoom 20 gives 80 * 120 /
    // 200 = 48, so the picture is drawn 96 wide.
    const int halfW = b.width * (b.zoom + 100) / 200, halfH = b.height * (b.zoom + 100) / 200;
    const int cx = x + b.width / 2, cy = y + b.height / 2;
    platform::DrawImageStretched(cx - halfW, cy - halfH, cx + halfW, cy + halfH, picture.image,
                                 true);
    return;
  }
  // The offset belongs to the hover picture itself. When PictureFor fell back to the normal
  // picture, the address differs and the button stays in place.
  const bool moved =
      QuickButtons.style == 0 && state == QuickButtonState::Hover && &picture == &b.pictures[1];
  platform::DrawImage(x + (moved ? QuickButtons.hoverOffsetX : 0),
                      y + (moved ? QuickButtons.hoverOffsetY : 0), picture.image, true);
}

// Three cases by the skip-unread setting. At 0, skip can only be turned on over read text. At 1,
// the switch is remembered separately, so it can be on while skip itself is off. With any other
// value, skip simply toggles.
void ToggleSkip() {
  const bool readText = SystemFlags[S::lastLineRead] != 0;
  bool skip = MessageState.skip != 0;
  int32_t& readSkip = MessageWindow.quickSkipSwitch;
  switch (Variables.g[G::skipUnreadMode]) {
    case 0:
      skip = readText && !skip;
      readSkip = 0;
      break;
    case 1:
      if (readText) {
        readSkip = skip ? 0 : 1;
        skip = !skip;
      } else {
        // On an unread line only the remembered switch changes: the first press sets it to 1, the
        // second back to 0, and skip stays off both times. UpdateButtonHover shows the button
        // pressed while the switch is set.
        readSkip = readSkip != 0 ? 0 : 1;
        skip = false;
      }
      break;
    default:
      skip = !skip;
      readSkip = 0;
      break;
  }
  MessageState.skip = skip ? 1 : 0;
  // Kept equal to the skip mode, so both must change together.
  SystemFlags[S::skipHeld] = MessageState.skip;
  if (skip) StopVoiceFaded();
}

void ToggleAuto() {
  if (MessageState.autoMode != 0) {
    MessageState.autoMode = 0;
    MessageState.autoCountdown = 0;
    if (MessageState.typing != 0) MessageState.typing = 2;
    return;
  }
  // The value is at least 1, so storing it also marks auto mode as on.
  MessageState.autoMode = AutoValueOfSetting();
  // A wait for a click that began before auto mode was turned on has no countdown yet, so it is
  // started here.
  if (GameState.waitState == WaitState::MessageClick || GameState.waitState == WaitState::Click)
    StartAutoCountdown(10);
}

}  // namespace

void HideWindow() {
  // Does nothing for a window already hidden, so the menu and the overlay are left alone.
  if (SystemFlags[S::messageWindowShown] == 0) return;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  // 1000 ms gives 16 frames. The shown flag drops at once, so the buttons stop taking hover and
  // clicks while the window still fades.
  CloseWindow(kHideMs);
  GameState.overlayScreen = OverlayScreen::WindowHidden;
}

void ShowPanicPicture() {
  FinishTyping();
  // Set before the picture is loaded, so the sound is already off by the time it appears. If
  // neither name can be loaded, the overlay and the volumes are put back below.
  GameState.overlayScreen = OverlayScreen::Panic;
  ApplyVolumes();  // silent while the panic picture is up
  if (LoadPicture(SystemParts.panic, "PANIC.BMP") || LoadPicture(SystemParts.panic, "PANIC"))
    return;
  GameState.overlayScreen = OverlayScreen::None;
  ApplyVolumes();
}

namespace {

bool ActionsAllowed() {
  const GameStateRecord& g = GameState;
  // The mode test is a range, so it depends on the order of the GameMode values from Script to
  // Gallery.
  return g.overlayScreen == OverlayScreen::None && g.gameMode >= GameMode::Script &&
         g.gameMode <= GameMode::Gallery && g.manpuHold == 0 &&
         g.effectBusy != EffectBusy::Uncuttable && g.confirmKind == ConfirmKind::None;
}

// The screens of the buttons open through the screen table.
void OpenScreen(int32_t overlay, int how) { CallUp(OverlayScreenDriver(overlay).open, how); }

void RunAction(int number) {
  const int32_t saveControl = SystemFlags[S::saveControl];
  const TextUpcallTable& up = TextUpcalls;
  switch (number) {
    case QuickAction::Skip:
      ToggleSkip();
      break;
    case QuickAction::Hide:
      HideWindow();
      break;
    case QuickAction::Backlog:
      FinishTyping();
      OpenScreen(OverlayScreen::BacklogScreen, ScreenOpen::Plain);
      break;
    case QuickAction::Auto:
      ToggleAuto();
      break;
    case QuickAction::QuickSave:
      if (saveControl != 0 || !InNormalPlay()) break;
      // Text still being typed out is completed first, so the save is made with the whole line
      // shown.
      FinishTyping();
      // The notice opens only when the quick save reports success.
      if (CallUp(up.quickSave)) CallUp(up.openConfirm, ConfirmKind::QuickSaveNotice);
      break;
    case QuickAction::QuickLoad:
      if (saveControl > 1) break;
      FinishTyping();
      CallUp(up.quickLoad);
      break;
    case QuickAction::Save:
      if (saveControl == 0) OpenScreen(OverlayScreen::SaveLoad, ScreenOpen::Save);
      break;
    case QuickAction::Load:
      if (saveControl > 1) break;
      FinishTyping();
      OpenScreen(OverlayScreen::SaveLoad, ScreenOpen::Load);
      break;
    case QuickAction::Config:
      if (saveControl <= 2) OpenScreen(OverlayScreen::Config, ScreenOpen::Plain);
      break;
    case QuickAction::ReplayVoice:
      if (!SoundState.replayVoice.empty()) (void)PlayVoice(SoundState.replayVoice);
      break;
    case QuickAction::Title:
    case QuickAction::Title14:
    case QuickAction::Title15:
      // In a replay the button asks about ending the replay instead of quitting.
      CallUp(up.openConfirm, InReplay() ? ConfirmKind::ReplayEnd : ConfirmKind::Quit);
      break;
    case QuickAction::Nothing12:
    // These two buttons have no action of their own, but a click still completes the line being
    // typed.
    case QuickAction::Nothing13:
      FinishTyping();
      break;
    case QuickAction::Panic:
      ShowPanicPicture();
      break;
    default:
      break;
  }
}

}  // namespace

void LoadQuickButtonPictures() {
  for (int n = 1; n <= kQuickButtonCount; ++n) {
    QuickButton& b = ButtonOf(n);
    // Must come before the reset, which would overwrite the handles without deleting them.
    for (WindowPicture& p : b.pictures) ReleasePicture(p);
    b = QuickButton{};
    if (!Placed(n)) continue;
    char name[16];
    std::snprintf(name, sizeof name, "SYS_QB%02dA", n);
    // Without the "A" picture the button stays Absent, and its other pictures are not looked for.
    // "B" and "C" may be missing, since PictureFor falls back to the normal one.
    if (!LoadPicture(b.pictures[0], name)) continue;
    b.state = QuickButtonState::Normal;
    b.width = b.pictures[0].width;
    b.height = b.pictures[0].height;
    std::snprintf(name, sizeof name, "SYS_QB%02dB", n);
    LoadOptionalPicture(b.pictures[1], name);
    std::snprintf(name, sizeof name, "SYS_QB%02dC", n);
    LoadOptionalPicture(b.pictures[2], name);
  }
  LoadOptionalPicture(QuickButtons.highlight, "SYS_QB_ON");
  LoadOptionalPicture(QuickButtons.highlight2, "SYS_QB_ON2");
  QuickButtons.hovered = 0;
}

// Builds the states from scratch: back to normal, then pressed for running modes, then hover on
// top. While the window is hidden or a covering screen is up, it leaves the states and the hovered
// number as they were.
void UpdateButtonHover() {
  if (GameState.overlayScreen >= OverlayScreen::BacklogInWindow ||
      SystemFlags[S::messageWindowShown] == 0)
    return;
  for (QuickButton& b : QuickButtons.buttons)
    if (b.state > QuickButtonState::Normal) b.state = QuickButtonState::Normal;
  if (Present(QuickAction::Skip) && (MessageState.skip != 0 || MessageWindow.quickSkipSwitch != 0))
    ButtonOf(QuickAction::Skip).state = QuickButtonState::Pressed;
  if (Present(QuickAction::Auto) && MessageState.autoMode != 0)
    ButtonOf(QuickAction::Auto).state = QuickButtonState::Pressed;
  // Remembered so that the hover sound plays only when the mouse reaches a different button, not
  // on every update.
  const int before = QuickButtons.hovered;
  QuickButtons.hovered = 0;
  if (!ButtonsActiveInMode() || GameState.effectBusy != EffectBusy::None) return;
  const int hovered = HoveredButton();
  // A disabled button counts as no button, which also keeps ClickQuickButtons from running it.
  if (hovered == 0 || Disabled(hovered)) return;
  QuickButtons.hovered = hovered;
  ButtonOf(hovered).state = QuickButtonState::Hover;
  if (hovered != before) PlaySystemSound(SystemSound::Hover);
}

int ClickQuickButtons() {
  if (!ButtonsActiveInMode() || GameState.effectBusy == EffectBusy::Uncuttable ||
      SystemFlags[S::messageWindowShown] == 0)
    return 0;
  // The mouse may have moved since the last update, so the click is judged by where it is now.
  UpdateButtonHover();
  const int hovered = QuickButtons.hovered;
  if (hovered == 0) return 0;
  ButtonOf(hovered).state = QuickButtonState::Pressed;
  QuickButtonAction(hovered);
  // The click counts as taken even when QuickButtonAction refuses to act, so it does not go on to
  // the message.
  return 1;
}

void ReleaseQuickButtons() {
  const bool held =
      std::any_of(QuickButtons.buttons.begin(), QuickButtons.buttons.end(),
                  [](const QuickButton& b) { return b.state == QuickButtonState::Pressed; });
  // With no button pressed there is nothing to put back, and the hover is left to the regular
  // update.
  if (held) UpdateButtonHover();
}

int32_t AutoValueOfSetting() {
  int32_t a = Variables.g[G::autoSpeed];
  const std::vector<int32_t>& steps = QuickButtons.autoSpeedSteps;
  // With steps 0, 128, 255 a setting of 1 means speed 128 and gives 127 / 16 + 1 = 8. A setting of
  // 200 is past the steps, is used as it is and gives 55 / 16 + 1 = 4.
  if (a >= 0 && a < static_cast<int32_t>(steps.size())) a = steps[static_cast<size_t>(a)];
  a = std::clamp(a, 0, 255);
  // The result runs from 16 at speed 0 down to 1 at speed 255, so it is never 0, which would mean
  // auto mode off.
  return (255 - a) / 16 + 1;
}

void QuickButtonAction(int number) {
  if (!ActionsAllowed() || number < 1 || number > kQuickButtonCount) return;
  PlaySystemSound(SystemSound::ButtonAction);
  RunAction(number);
  // Cleared by hand because UpdateButtonHover returns early when the action has just hidden the
  // window, and the old number would then remain.
  QuickButtons.hovered = 0;
  UpdateButtonHover();
}

void DrawQuickButtons() {
  for (int n = 1; n <= kQuickButtonCount; ++n) {
    if (!Present(n) || !Placed(n)) continue;
    int blend = 255;
    // In a replay the save and load buttons are left out for setting 1, drawn at half opacity for
    // setting 2 and drawn normally otherwise. HoveredButton passes over them in each case.
    if (InReplay() && ReplayButton(n)) {
      if (Config.replayQuickButtons == 1) continue;
      if (Config.replayQuickButtons == 2) blend = 128;
    }
    if (InNormalPlay() && n == QuickAction::Title) continue;
    DrawButton(n, blend);
  }
  const int hovered = QuickButtons.hovered;
  // Drawn after all the buttons, so that the highlight lies over neighbours too.
  if (QuickButtons.style == 1 && hovered != 0) {
    const WindowPicture& on =
        hovered == QuickAction::Hide ? QuickButtons.highlight2 : QuickButtons.highlight;
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
    if (on.image >= 0)
      platform::DrawImage(
          ScreenInfo.originX + OriginX() + ButtonX(hovered) + QuickButtons.hoverOffsetX,
          ScreenInfo.originY + OriginY() + ButtonY(hovered) + QuickButtons.hoverOffsetY, on.image,
          true);
  }
  // Buttons may have been drawn at half opacity, so later draws get full opacity back.
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

}  // namespace orvo
