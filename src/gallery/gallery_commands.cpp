#include "gallery/gallery_commands.h"

#include "gallery/gallery.h"
#include "script/commands.h"

namespace orvo {

namespace {

// VIEWER n: the gallery opens on view n; the script goes on after this
// instruction once the gallery closes.
int ViewerCommand(OperandReader& r) {
  const int n = r.Byte();
  if (r.truncated) return StepEnd::Next;
  OpenGallery(n);
  return StepEnd::Stop;
}

}  // namespace

void InstallGalleryCommands() { CommandTable[Opcode::Viewer] = &ViewerCommand; }

}  // namespace orvo
