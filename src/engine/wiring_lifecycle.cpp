// The subsystems' lifecycle records (save/subsystems.h), in the order every
// walk runs them: the common reset, the game reset, the scene cleared for a
// load, a slot's capture and restore, the image rebuild. A subsystem that
// lands adds its record here (or fills its stand-in record) in the place
// its steps need; the walks themselves do not change. Some records hold
// steps of several owners where the sequences need them interleaved.
#include "backlog/backlog.h"
#include "engine/standins.h"
#include "engine/wiring.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "save/subsystems.h"
#include "script/variables.h"
#include "select/choices.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "system/confirm_panel.h"
#include "system/menus.h"
#include "text/atlas.h"
#include "text/message.h"
#include "text/message_window.h"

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

// The save-slot variables (V, B0..B19999, F, D, R, L and S) and the chapter
// title cleared, the names' flag S6 and the configured text colours set.
void ClearGameVariables() {
  ClearSaveSlotVariables();
  SaveState.chapterTitle.clear();
  SystemFlags[S::namesChanged] = PlayerNamesChanged() ? 1 : 0;
  // S40..S49 take ten values of the configuration that no reader of ours
  // names yet; they stay 0.
  for (size_t i = 0; i < Config.textColours.size(); ++i)
    SystemFlags[S::TextColour(static_cast<int>(i))] = static_cast<int32_t>(Config.textColours[i]);
  SystemFlags[S::spriteMotionSet] = 0;
}

// The window's layout S184..S195, then each custom option's value into the
// script variable bound to it.
void ApplyConfiguredValues() {
  ApplyConfiguredWindowLayout();
  for (int k = 0; k < kCustomOptionCount; ++k) {
    const int32_t variable = Config.customOptionVariables[static_cast<size_t>(k)];
    if (variable != 0) WriteVariable(variable, Variables.g[G::CustomOption(k)]);
  }
}

void ClearPlayFlags() {
  SystemFlags[S::messageWindowShown] = 0;
  SystemFlags[S::colourFilter] = 0;
  SystemFlags[S::forcedAutoMode] = 0;
  SystemFlags[S::colourNegative] = 0;
  SystemFlags[S::messageWindowType] = -1;
}

// A saved manpu effect is attached again after the one it replaced.
void RestoreManpu(const save::SlotHeader& h, const save::SlotBanks&) {
  for (size_t i = 0; i < h.manpu.size(); ++i) {
    if (h.manpu[i].empty()) continue;
    if (h.manpuPrevious[i] != h.manpu[i] && !h.manpuPrevious[i].empty())
      CallUp(GraphicsUpcalls.attachManpu, static_cast<int>(i),
             std::string_view(h.manpuPrevious[i]));
    CallUp(GraphicsUpcalls.attachManpu, static_cast<int>(i), std::string_view(h.manpu[i]));
  }
}

std::vector<SubsystemRecord> Records() {
  std::vector<SubsystemRecord> list;
  list.reserve(32);  // the references below stay valid while a record is filled
  auto add = [&](const char* name) -> SubsystemRecord& {
    list.push_back({});
    list.back().name = name;
    return list.back();
  };
  // A load closes the game mode's own screen first: a choice or click map
  // with its pictures and cancel target, the gallery.
  add("gameModeScreenAtLoad").clearForLoad = &CloseGameModeScreen;
  add("variables").clearForNewGame = &ClearGameVariables;
  SubsystemRecord& menus = add("menus");
  menus.clearForNewScript = &CloseMenu;
  menus.rebuild = [] {
    RebuildMenuImage();
    RebuildConfirmImages();
  };
  SubsystemRecord& sprites = add("sprites");
  sprites.clearForNewGame = &ResetSpriteTables;
  sprites.rebuild = &DropSpriteComposites;
  add("probe").rebuild = &RemakeProbeImage;
  add("hiragana").rebuild = [] { MakeHiraganaImages(kHiraganaAfterRebuild); };
  add("configuredValues").clearForNewGame = &ApplyConfiguredValues;
  SubsystemRecord& window = add("messageWindow");
  window.clearForNewScript = &LoadSystemParts;
  window.clearForNewGame = &LoadSystemParts;
  window.rebuild = &RebuildWindowImages;
  add("imageCaches").rebuild = &EmptyImageCaches;
  SubsystemRecord& overlays = add("overlayScreens");
  overlays.clearForNewScript = &CloseOverlayScreen;
  overlays.clearForLoad = &CloseOverlayScreen;
  add("spriteLayer").clearForNewScript = [] {
    ResetSpriteLayer();
    ReleaseScreenCapture();
    ClearPendingName();
  };
  SubsystemRecord& manpu = add("manpu");
  manpu.clearForNewScript = &standin::ClearManpu;
  manpu.clearForLoad = &standin::ClearManpu;
  manpu.restore = &RestoreManpu;
  // A load clears the sprite layer between the objects and the face.
  SubsystemRecord& faceAndObjects = add("faceAndObjects");
  faceAndObjects.clearForNewScript = [] {
    ShowFace("", -1);
    DeleteObject(255);
    GameState.extraSteps = 0;
  };
  faceAndObjects.clearForLoad = [] {
    DeleteObject(255);
    ResetSpriteLayer();
    ShowFace("", -1);
  };
  faceAndObjects.rebuild = &RebuildObjectImages;
  SubsystemRecord& animation = add("backgroundAnimation");
  animation.clearForNewScript = &standin::StopBackgroundAnimation;
  animation.clearForLoad = &standin::StopBackgroundAnimation;
  SubsystemRecord& background = add("background");
  background.clearForNewScript = &ClearBackground;
  background.clearForLoad = &ClearBackground;
  add("overlayPicture").clearForLoad = [] { ShowOverlay("OFF", -1); };
  SubsystemRecord& sound = add("sound");
  sound.clearForNewScript = &StopAllSound;
  sound.clearForLoad = &StopBackgroundVoices;
  SubsystemRecord& choices = add("choices");
  choices.clearForNewScript = &ClearPendingChoice;
  choices.clearForLoad = &ClearPendingChoice;
  add("playFlags").clearForNewScript = &ClearPlayFlags;
  add("replay").clearForNewScript = [] {
    if (SystemFlags[S::playContext] != PlayContext::Replay) return;
    standin::EndReplay();
    SystemFlags[S::playContext] = PlayContext::NoGame;
  };
  add("gameModeScreen").clearForNewScript = &CloseGameModeScreen;
  add("messagePage").clearForNewScript = &CloseMessagePage;
  SubsystemRecord& backlog = add("backlog");
  backlog.clearForNewGame = &ClearBacklog;
  backlog.capture = &CaptureBacklog;
  backlog.restore = &RestoreBacklog;
  return list;
}

}  // namespace

void WireSubsystemRecords() { Subsystems = Records(); }

}  // namespace orvo
