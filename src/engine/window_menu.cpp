// The window menu's items, their enabling rules, their commands and the
// tracking of the window's scale.
#include "engine/window_menu.h"

#include "sequences/roll.h"

#include <cmath>

#include "engine/game_commands.h"
#include "engine/services.h"
#include "engine/wiring.h"
#include "platform/backends/backend.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "system/system_settings.h"

namespace orvo {

WindowMenuRecord WindowMenu;

namespace {

using Item = int;
namespace I = WindowMenuItem;

// The part of the engine each item needs, by its name in the built table
// (engine/wiring.h); "" for none. An item whose part is not built stays
// greyed whatever the rules say.
const char* NeededPart(Item item) {
  switch (item) {
    case I::Save:
    case I::Load:
      return "saveLoad";
    case I::Config:
      return "config";
    case I::Maximise:
      return "screenModes";
    default:
      return "";
  }
}

void OpenScreen(int32_t overlay, int how) { CallUp(OverlayScreenDriver(overlay).open, how); }

// The poll's order of testing the chosen marks.
constexpr std::array<Item, 9> kPollOrder = {I::Save,  I::Load,         I::Config,
                                            I::End,   I::Exit,         I::EndReplay,
                                            I::Title, I::StandardSize, I::Maximise};

WindowMenuEntry& Entry(Item item) { return WindowMenu.items[static_cast<size_t>(item)]; }

void Enable(Item item, bool on) { Entry(item).enabled = on; }

bool ScreenModeIsWindow() { return Registry.screenMode == ScreenMode::Window; }
// The side menu takes the items' place once it exists; until then the
// window menu keeps them, or a game with the side menu on could not quit.
bool SideMenuReplacesItems() { return SystemSettings.sideMenuOn && IsBuilt("menus"); }
bool FullScreenAnimationRuns() { return GameState.effectBusy == EffectBusy::Uncuttable; }

// Two scales are the same when they give the same window width.
bool SameScale(double a, double b) {
  const int width = ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : 1;
  return std::fabs(a - b) * width < 0.5;
}

// Polls a requested scale may take to show in the window (about half a
// second).
constexpr int32_t kScaleRequestPolls = 30;

}  // namespace

void RequestWindowScale(double scale) {
  WindowMenu.requestedScale = scale;
  WindowMenu.requestWait = kScaleRequestPolls;
  platform::ActiveBackend().setWindowScale(scale);
}

namespace {

void RequestScale(double scale) { RequestWindowScale(scale); }

void ClearStripInteraction() {
  WindowMenu.hovered = -1;
  WindowMenu.dropDownOpen = false;
  WindowMenu.focused = false;
}

// The rules of a fresh build, over items already present.
void ApplyBuildRules() {
  for (WindowMenuEntry& e : WindowMenu.items) e.enabled = e.present;
  const int32_t saveControl = SystemFlags[S::saveControl];
  if (GameState.inGame == 0) Enable(I::Exit, false);
  if (GameState.overlayScreen == OverlayScreen::Config || GameState.inGame == 0) {
    for (Item item = 0; item < I::Count; ++item)
      if (item != I::Exit) Enable(item, false);
    return;
  }
  if (SystemFlags[S::playContext] == PlayContext::Play) {
    if (saveControl >= 1) Enable(I::Save, false);
    if (saveControl >= 2) Enable(I::Load, false);
    if (saveControl >= 3) {
      Enable(I::Config, false);
      Enable(I::End, false);
      Enable(I::EndReplay, false);
      Enable(I::Maximise, false);
    }
  } else {
    Enable(I::Save, false);
    if (saveControl == 2 || saveControl == 3) Enable(I::Load, false);
  }
  if (GameState.titleMode == TitleModeValue::TitleScreen) Enable(I::Title, false);
  // The window keeps its size while the staff roll runs.
  if (RollHoldsWindowSize()) {
    Enable(I::Maximise, false);
    Enable(I::StandardSize, false);
  }
}

// The staff roll goes back to the title at once, without the question.
void ChooseTitle() {
  if (GameState.gameMode == GameMode::StaffRoll) {
    ShowTitleAfterReset(-1);
    return;
  }
  ConfirmReturnToTitle();
}

void StandardSize() {
  if (FullScreenAnimationRuns()) return;
  ScreenInfo.windowScale = 1.0;
  RequestScale(1.0);
  Entry(I::StandardSize) = {};
  RefreshWindowMenuStrip();
}

void RunCommand(Item item) {
  switch (item) {
    case I::Save:
      OpenScreen(OverlayScreen::SaveLoad, ScreenOpen::Save);
      break;
    case I::Load:
      OpenScreen(OverlayScreen::SaveLoad, ScreenOpen::Load);
      InputState.mouseButtons = 0;
      InputState.previousButtons = 0;
      break;
    case I::Config:
      OpenScreen(OverlayScreen::Config, ScreenOpen::Plain);
      break;
    case I::End:
    case I::EndReplay:
      ConfirmEndReplay();
      break;
    case I::Exit:
      ConfirmQuit();
      break;
    case I::Title:
      ChooseTitle();
      break;
    case I::StandardSize:
      StandardSize();
      break;
    case I::Maximise:
      if (!FullScreenAnimationRuns())
        (void)CallUp(Services.switchScreenMode, ScreenMode::Maximised);
      break;
    default:
      break;
  }
}

// A scale the player gave the window: taken, with "標準サイズ" offered
// when it is not the standard size.
void TakeScale(double scale) {
  WindowMenuEntry& standard = Entry(I::StandardSize);
  if (!SameScale(scale, 1.0) && !standard.present && !SideMenuReplacesItems() &&
      ScreenModeIsWindow()) {
    standard = {true, true, false};
    RefreshWindowMenuStrip();
  }
  ScreenInfo.windowScale = scale;
}

}  // namespace

void BuildWindowMenu(bool withItems) {
  for (WindowMenuEntry& e : WindowMenu.items) e = {};
  ClearStripInteraction();
  if (ScreenModeIsWindow() && !SideMenuReplacesItems() && withItems) {
    for (Item item : {I::Exit, I::Title, I::Save, I::Load, I::Config, I::Maximise})
      Entry(item).present = true;
    Entry(I::StandardSize).present = !SameScale(ScreenInfo.windowScale, 1.0);
    Entry(I::End).present = InReplay();
    Entry(I::EndReplay).present = InReplay();
    ApplyBuildRules();
  }
  RefreshWindowMenuStrip();
}

void SetWindowMenuState(int state) {
  const int32_t o = GameState.overlayScreen;
  const int32_t saveControl = SystemFlags[S::saveControl];
  const bool save = saveControl == 0 && state == WindowMenuState::Normal && o < 2;
  const bool settings = state != WindowMenuState::Dialog && saveControl != 3 && o < 2;
  Enable(I::Exit, o != OverlayScreen::Config && GameState.inGame == 1);
  Enable(I::Save, save);
  Enable(I::Load, saveControl <= 1 && state != WindowMenuState::SaveLoadScreen &&
                      state != WindowMenuState::Dialog && o < 2);
  for (Item item : {I::Config, I::End, I::EndReplay, I::Maximise, I::StandardSize})
    Enable(item, settings);
  Enable(I::Title, GameState.titleMode != TitleModeValue::TitleScreen &&
                       (o == OverlayScreen::SaveLoad || settings));
  SaveState.quickSaveRefused = save ? 0 : 1;
  // A disabled 終了 closes its drop-down; the pointer's highlight leaves a
  // disabled item (the keyboard's stays, greyed, so that it can move on).
  if (!WindowMenuItemUsable(I::End)) WindowMenu.dropDownOpen = false;
  if (!WindowMenu.focused && !WindowMenuItemUsable(WindowMenu.hovered)) WindowMenu.hovered = -1;
  RefreshWindowMenuStrip();
}

bool WindowMenuItemUsable(int item) {
  if (item < 0 || item >= I::Count) return false;
  const WindowMenuEntry& e = WindowMenu.items[static_cast<size_t>(item)];
  return e.present && e.enabled && IsBuilt(NeededPart(item));
}

bool RunChosenWindowMenuCommand() {
  if (!ScreenModeIsWindow()) return false;
  if (GameState.manpuHold != 0 || FullScreenAnimationRuns()) {
    for (WindowMenuEntry& e : WindowMenu.items) e.chosen = false;
    return false;
  }
  if (SideMenuReplacesItems()) return false;
  for (Item item : kPollOrder) {
    if (item == I::End && GameState.gameMode == GameMode::Blank) continue;
    WindowMenuEntry& e = Entry(item);
    if (!e.chosen) continue;
    e.chosen = false;
    RunCommand(item);
    return true;
  }
  return false;
}

void TrackWindowScale() {
  const platform::Backend& backend = platform::ActiveBackend();
  const double scale = backend.windowScale();
  if (WindowMenu.requestWait > 0) {
    --WindowMenu.requestWait;
    if (!SameScale(scale, WindowMenu.requestedScale)) return;
    WindowMenu.requestWait = 0;
  }
  if (SameScale(scale, ScreenInfo.windowScale)) return;
  if (Registry.screenMode == ScreenMode::Maximised) CallUp(Services.leaveMaximised);
  switch (Config.windowSizingPolicy) {
    case 0:
      TakeScale(scale);
      break;
    case 2:
      if (scale >= 1.0 || SameScale(scale, 1.0)) {
        TakeScale(scale);
        break;
      }
      RequestScale(ScreenInfo.windowScale);
      break;
    default:
      RequestScale(ScreenInfo.windowScale);
      break;
  }
}

void RestoreStandardWindowSize() { StandardSize(); }

}  // namespace orvo
