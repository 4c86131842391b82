#include "engine/lifecycle.h"

#include "engine/input.h"
#include "engine/rebuild.h"
#include "engine/standins.h"
#include "engine/state/global.h"
#include "engine/state/screens.h"
#include "engine/state/settings.h"
#include "engine/wiring.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "script/variables.h"
#include "sound/sound.h"
#include "text/lifecycle.h"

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

}  // namespace

void ResetAtStartup() {
  ResetSoundAtStartup();
  ResetTextAtStartup();
  WireSubsystems();
}

void ResetForNewScript() {
  standin::CloseMenus();
  standin::ResetWindowParts();
  CloseOverlayScreen();
  ResetSpriteLayer();
  ReleaseScreenCapture();
  standin::ClearPendingName();
  standin::ClearManpu();
  ShowFace("", -1);
  DeleteObject(255);
  GameState.extraSteps = 0;
  standin::StopBackgroundAnimation();
  ClearBackground();
  StopAllSound();
  standin::ClearPendingChoice();
  SystemFlags[S::messageWindowShown] = 0;
  SystemFlags[S::colourFilter] = 0;
  SystemFlags[S::forcedAutoMode] = 0;
  SystemFlags[S::colourNegative] = 0;
  SystemFlags[S::messageWindowType] = -1;
  if (SystemFlags[S::playContext] == 2) {
    standin::EndReplay();
    SystemFlags[S::playContext] = 0;
  }
  CloseGameModeScreen();
  standin::CloseMessagePage();
}

void ResetForNewGame() {
  ClearSaveSlotVariables();  // V, B0..B19999, F, D, R, L and S
  standin::ClearChapterTitle();
  SystemFlags[S::namesChanged] = PlayerNamesChanged() ? 1 : 0;
  // S40..S49 take ten configuration values and S184..S195 the window layout;
  // both come with the message window, which reads them.
  for (size_t i = 0; i < Config.textColours.size(); ++i)
    SystemFlags[S::TextColour(static_cast<int>(i))] = static_cast<int32_t>(Config.textColours[i]);
  SystemFlags[S::spriteMotionSet] = 0;
  ResetSpriteTables();
  standin::ApplyCustomOptions();
  standin::ResetWindowParts();
  standin::ClearBacklog();
}

void AfterLoad() { RebuildImageHandles(true); }

}  // namespace orvo
