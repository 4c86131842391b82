#include "gallery/gallery_commands.h"

#include "script/commands.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"

namespace orvo {

namespace {

// VIEWER n: the gallery opens on view n (0: the last one); the script goes on after this
// instruction once the gallery closes.
int ViewerCommand(OperandReader& r) {
  const int n = r.Byte();
  if (r.truncated) return StepEnd::Next;
  // Through the screen table's entry, as every screen command opens.
  CallUp(GameModeScreen(GameMode::Gallery).open, n);
  return StepEnd::Stop;
}

}  // namespace

void InstallGalleryCommands() { CommandTable[Opcode::Viewer] = &ViewerCommand; }

}  // namespace orvo
