#include "engine/lifecycle.h"

#include <filesystem>

#include "debug/state/debug_state.h"
#include "engine/input.h"
#include "engine/rebuild.h"
#include "engine/standins.h"
#include "engine/state/global.h"
#include "engine/state/screens.h"
#include "engine/state/settings.h"
#include "engine/window_menu.h"
#include "engine/wiring.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "platform/files/text_convert.h"
#include "save/state/save_state.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "select/choices.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "system/lifecycle.h"
#include "text/message.h"
#include "text/win.h"

namespace orvo {

namespace {

void CloseOverlayScreen() {
  const int32_t overlay = GameState.overlayScreen;
  if (overlay == OverlayScreen::None) return;
  CallUp(OverlayScreenDriver(overlay).close);
  GameState.overlayScreen = OverlayScreen::None;
}

// The open screen of the game mode ends; choices, click maps, the battle
// and the gallery hand back to the script, the staff roll and the selection
// tree keep their mode.
void CloseGameModeScreen() {
  const int32_t mode = GameState.gameMode;
  CallUp(GameModeScreen(mode).close);
  switch (mode) {
    case GameMode::Choice:
    case GameMode::ClickMap:
    case GameMode::Battle:
    case GameMode::Gallery:
      GameState.gameMode = GameMode::Script;
      break;
    default:
      break;
  }
}

// Each custom option's value goes to the script variable bound to it.
void ApplyCustomOptions() {
  for (int k = 0; k < kCustomOptionCount; ++k) {
    const int32_t variable = Config.customOptionVariables[static_cast<size_t>(k)];
    if (variable != 0) WriteVariable(variable, Variables.g[G::CustomOption(k)]);
  }
}

}  // namespace

void ResetAtStartup() {
  ResetSystemAtStartup();
  WindowMenu = WindowMenuRecord{};
  WireSubsystems();
}

void ResetForNewScript() {
  standin::CloseMenus();
  LoadSystemParts();
  CloseOverlayScreen();
  ResetSpriteLayer();
  ReleaseScreenCapture();
  ClearPendingName();
  standin::ClearManpu();
  ShowFace("", -1);
  DeleteObject(255);
  GameState.extraSteps = 0;
  standin::StopBackgroundAnimation();
  ClearBackground();
  StopAllSound();
  ClearPendingChoice();
  SystemFlags[S::messageWindowShown] = 0;
  SystemFlags[S::colourFilter] = 0;
  SystemFlags[S::forcedAutoMode] = 0;
  SystemFlags[S::colourNegative] = 0;
  SystemFlags[S::messageWindowType] = -1;
  if (SystemFlags[S::playContext] == PlayContext::Replay) {
    standin::EndReplay();
    SystemFlags[S::playContext] = PlayContext::NoGame;
  }
  CloseGameModeScreen();
  CloseMessagePage();
}

void ResetForNewGame() {
  ClearSaveSlotVariables();  // V, B0..B19999, F, D, R, L and S
  SaveState.chapterTitle.clear();
  SystemFlags[S::namesChanged] = PlayerNamesChanged() ? 1 : 0;
  // S40..S49 take ten values of the configuration that no reader of ours
  // names yet; they stay 0.
  for (size_t i = 0; i < Config.textColours.size(); ++i)
    SystemFlags[S::TextColour(static_cast<int>(i))] = static_cast<int32_t>(Config.textColours[i]);
  SystemFlags[S::spriteMotionSet] = 0;
  ResetSpriteTables();
  ApplyConfiguredWindowLayout();  // S184..S195
  ApplyCustomOptions();
  LoadSystemParts();
  standin::ClearBacklog();
}

bool RestartWithScript(std::string_view name) {
#ifdef ORVO_RELEASE
  (void)name;
  return false;
#else
  ResetForNewScript();
  GameState.gameMode = GameMode::Script;
  Debugger.holdScript = 0;
  Debugger.breakRequested = 0;
  return StartScript(name);
#endif
}

std::string DroppedFileScriptName(std::string_view utf8Path) {
  const std::string stem = std::filesystem::path(utf8Path).stem().string();
  return platform::Utf8ToCp932(stem).value_or("");
}

void ClearSceneForLoad() {
  if (GameState.gameMode == GameMode::Gallery) CloseGameModeScreen();
  CloseOverlayScreen();
  standin::ClearManpu();
  DeleteObject(255);
  ResetSpriteLayer();
  ShowFace("", -1);
  standin::StopBackgroundAnimation();
  ClearBackground();
  ShowOverlay("OFF", -1);
  StopBackgroundVoices();
}

void AfterLoad() { RebuildImageHandles(true); }

}  // namespace orvo
