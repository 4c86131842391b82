#include "engine/rebuild.h"

#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "save/subsystems.h"
#include "script/commands.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "text/atlas.h"
#include "text/message_window.h"

namespace orvo {

namespace {

// The scene of a game mode shown again; a mode's own screen then rebuilds.
void RestoreScene() {
  const int32_t mode = GameState.gameMode;
  switch (mode) {
    case GameMode::Script:
      RestoreBackground();
      RestoreSprites();
      RestoreOverlay();
      RestoreFace();
      break;
    case GameMode::Choice:
      RestoreBackground();
      RestoreSprites();
      RestoreOverlay();
      break;
    case GameMode::ClickMap:
      RestoreBackground();
      break;
    case GameMode::Battle:
      RestoreBackground();
      RestoreSprites();
      break;
    default:
      break;
  }
  CallUp(GameModeScreen(mode).rebuild);
}

int MemoryClearCommand(OperandReader&) {
  ReleaseSceneImages();
  return StepEnd::Next;
}

}  // namespace

void RebuildImageHandles(bool restoreScene) {
  // Every image kept beside a soft image, each subsystem's in the records'
  // order (the sprites' composites dropped, the probe, the shared hiragana,
  // the window parts and the page's glyph and name images, the caches, the
  // objects). The choice and click-map images follow with their game
  // mode's rebuild.
  for (const SubsystemRecord& r : Subsystems) CallUp(r.rebuild);
  if (!restoreScene) return;
  CallUp(OverlayScreenDriver(GameState.overlayScreen).rebuild);
  // The manpu frames are remade by the manpu effects once they exist.
  RestoreScene();
}

void ReleaseSceneImages() {
  EmptyImageStore();
  StopBackgroundVoices();
  RebuildImageHandles(true);
}

void InstallSceneCommands() { CommandTable[Opcode::MemClr] = &MemoryClearCommand; }

}  // namespace orvo
