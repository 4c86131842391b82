// The script commands of the scene layers. Each handler reads all of its
// operands first; a truncated instruction changes nothing (the interpreter
// reports it).
#include <vector>

#include "graphics/layers.h"
#include "graphics/layers_internal.h"
#include "graphics/upcalls.h"
#include "platform/files/ov_archive.h"
#include "script/commands.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace orvo {

namespace {

constexpr int kNextFrameTransition = 4;

int Background(OperandReader& r) {
  int t = r.Fx();
  const std::string name = r.Str();
  if (r.truncated) return StepEnd::Next;
  // During the staff roll the picture goes to the staff roll's own handler, and the sprites, the
  // debug record and the background layer are left untouched.
  if (GameState.gameMode == GameMode::StaffRoll) {
    CallUp(GraphicsUpcalls.staffRollImage, name);
    return StepEnd::Stop;
  }
  // Both background opcodes share this handler, and the opcode alone decides whether the sprites
  // survive.
  const bool keepSprites = r.opcode == Opcode::BgKeep;
  LayerDebug.backgroundLine = r.InstructionLine();
  LayerDebug.backgroundKeptSprites = keepSprites;
  // Recorded before the fast-effects replacement below, so the debug record shows the transition
  // the script asked for.
  LayerDebug.backgroundTransition = t;
  CallUp(GraphicsUpcalls.removeSpeakerName);
  // A transition of 0 is left alone because it takes the path below that continues without
  // stopping. The unskippable flag also keeps the script's own choice.
  if (Variables.g[G::fastEffects] != 0 && t != 0 && SystemFlags[S::effectsUnskippable] == 0)
    t = kNextFrameTransition;
  // The sprites go with transition 0 before the new background is shown, so that they do not
  // remain over it.
  if (!keepSprites && layers::LineUpCount() > 0) layers::ClearSprites(0);
  ShowBackground(name, t);
  // Only a background with a transition stops the step here; with 0 the script runs on to the next
  // instruction.
  if (t == 0) return StepEnd::Next;
  GameState.stopAfterStep = 1;
  return StepEnd::Stop;
}

int Shake(OperandReader& r) {
  const int kind = r.Byte();
  // Declarators are initialised from left to right, so the operands are read in script order.
  // Reading them inside the call's argument list would leave the order unspecified.
  const int32_t amplitude = r.Short(), duration = r.Short();
  if (!r.truncated) StartShake(kind, amplitude, duration);
  return StepEnd::Next;
}

int Overlay(OperandReader& r) {
  const int t = r.Fx();
  const std::string name = r.Str();
  if (!r.truncated) ShowOverlay(name, t);
  return StepEnd::Next;
}

int SetObjectCommand(OperandReader& r) {
  const int slot = r.Byte();
  // Names are upper-cased here, so the object slot is handed one spelling whatever case the script
  // used.
  const std::string name = platform::UpperCaseCp932(r.Str());
  const int32_t x = r.Short(), y = r.Short();
  r.Byte();  // the layer operand, not kept
  if (!r.truncated) SetObject(slot, name, x, y);
  return StepEnd::Extra;
}

int DeleteObjectCommand(OperandReader& r) {
  const int slot = r.Byte();
  if (!r.truncated) DeleteObject(slot);
  return StepEnd::Extra;
}

// Kind, slot, then duration, x, y and a fourth value that nothing reads.
int MoveObjectCommand(OperandReader& r) {
  const int kind = r.Byte(), slot = r.Byte();
  const int32_t duration = r.Short(), x = r.Short(), y = r.Short();
  r.Short();
  if (!r.truncated) MoveObject(kind, slot, duration, x, y);
  return StepEnd::Next;
}

int Face(OperandReader& r) {
  const int t = r.Byte();
  const std::string name = r.Str();
  if (r.truncated) return StepEnd::Next;
  LayerDebug.faceLine = r.InstructionLine();
  LayerDebug.faceTransition = t;
  ShowFace(name, t);
  return t == 0 ? StepEnd::Extra : StepEnd::Next;
}

// OBJ W, v1 .. v(count-1): value k goes to field k of object W's record.
// Only the seven fields after the layer are written; operands beyond them
// are read past.
int ObjectValues(OperandReader& r) {
  // The count includes the slot operand. A count of 3 with values 2, 10, 20 writes 10 to field 1
  // and 20 to field 2 of object 2.
  const int count = r.Byte();
  std::vector<uint16_t> operands;
  // Operands are collected raw and evaluated only after the truncation check, so a cut-off
  // instruction writes no field. A count of 0 leaves the list empty and does nothing.
  for (int i = 0; i < count && !r.truncated; ++i) operands.push_back(r.Var());
  if (r.truncated || operands.empty()) return StepEnd::Next;
  const int32_t slot = ReadOperand(operands[0]);
  // By now the whole instruction has been read, so a bad slot is reported and the script continues
  // at the right place.
  if (slot < 0 || slot >= kObjectSlotCount) {
    layers::ReportSlotRange("OBJ", slot);
    return StepEnd::Next;
  }
  // Starting at 1 skips the slot operand and leaves field 0 as it was; the second bound keeps a
  // long operand list from running into the next object's fields.
  for (int k = 1; k < count && k < ObjectField::count; ++k)
    SystemFlags[S::Object(slot, k)] = ReadOperand(operands[static_cast<size_t>(k)]);
  return StepEnd::Next;
}

int Scroll(OperandReader& r) {
  const std::string name = r.Str();
  const int direction = r.Byte(), speed = r.Byte();
  if (!r.truncated) ScrollPicture(name, direction, speed);
  return StepEnd::Next;
}

int Zoom(OperandReader& r) {
  const int32_t zoom = r.Short(), duration = r.Short(), cx = r.Short(), cy = r.Short();
  if (r.truncated) return StepEnd::Next;
  LayerDebug.zoomLine = r.InstructionLine();
  LayerDebug.zoomDuration = duration;
  ZoomBackground(zoom, duration, cx, cy);
  return duration == 0 ? StepEnd::Extra : StepEnd::Next;
}

}  // namespace

// Fills the table entries by opcode, so it has to run before a script uses these commands. Running
// it again stores the same pointers.
void InstallLayerCommands() {
  CommandTable[Opcode::Bg] = &Background;
  CommandTable[Opcode::BgKeep] = &Background;
  CommandTable[Opcode::Shake] = &Shake;
  CommandTable[Opcode::Ovr] = &Overlay;
  CommandTable[Opcode::ObjSet] = &SetObjectCommand;
  CommandTable[Opcode::ObjDel] = &DeleteObjectCommand;
  CommandTable[Opcode::ObjIn] = &MoveObjectCommand;
  CommandTable[Opcode::Face] = &Face;
  CommandTable[Opcode::Obj] = &ObjectValues;
  CommandTable[Opcode::Scroll] = &Scroll;
  CommandTable[Opcode::BgZoom] = &Zoom;
}

}  // namespace orvo
