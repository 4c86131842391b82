// The sprite commands of the script: operands read, the operation called,
// the step ended. Operand layouts: b byte, s short, t str, f fx.
#include <string>
#include <vector>

#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "script/commands.h"
#include "script/interpreter.h"

namespace orvo {
namespace {

int LineUpCommand(OperandReader& r) {  // SPR: f, b n, n x t
  const int fx = r.Fx();
  const int n = r.Byte();
  std::vector<std::string> names;
  for (int i = 0; i < n && !r.truncated; ++i) names.push_back(r.Str());
  if (r.truncated) return StepEnd::Next;
  Sprites.lastLine = r.InstructionLine();
  Sprites.lastTransition = fx;
  CallUp(GraphicsUpcalls.removeSpeakerName);
  LineUp(names, fx);
  return StepEnd::Next;
}

int ClearCommand(OperandReader& r) {  // CLRS, CLRB: f
  const int fx = r.Fx();
  if (!r.truncated) ClearSprites(fx);
  return StepEnd::Next;
}

int BringCommand(OperandReader& r) {  // BRING: b speed (unused), b n, n x b
  r.Byte();
  const int n = r.Byte();
  std::vector<int32_t> values;
  for (int i = 0; i < n && !r.truncated; ++i) values.push_back(r.Byte());
  if (!r.truncated) BringSprites(values);
  return StepEnd::Next;
}

int MoveCommand(OperandReader& r) {  // IN_SPR, OUT_SPR, MOV_SPR: b slot, s duration, s x, s y
  const int slot = r.Byte();
  const int duration = r.Short();
  const int x = r.Short();
  const int y = r.Short();
  if (!r.truncated) MoveSprite(r.opcode - Opcode::InSpr, slot, duration, x, y);
  return StepEnd::Stop;
}

int PositionCommand(OperandReader& r) {  // POS_SPR: b slot, s x, s y, s (unused)
  const int slot = r.Byte();
  const int x = r.Short();
  const int y = r.Short();
  r.Short();
  if (!r.truncated) SetSlotPosition(slot, x, y);
  return StepEnd::Extra;
}

int CharacterCommand(OperandReader& r) {  // CHAR: b slot, t name, s x, s y
  const int slot = r.Byte();
  const std::string name = r.Str();
  const int x = r.Short();
  const int y = r.Short();
  if (!r.truncated) PlaceCharacter(slot, name, x, y);
  return StepEnd::Extra;
}

int DeleteCommand(OperandReader& r) {  // DEL_CHAR: b slot, 255 all
  const int slot = r.Byte();
  if (!r.truncated) DeleteCharacter(slot);
  return StepEnd::Extra;
}

int AlphaCommand(OperandReader& r) {  // TRANS_SPR: b slot, b alpha
  const int slot = r.Byte();
  const int alpha = r.Byte();
  if (!r.truncated) SetSlotAlpha(slot, alpha);
  return StepEnd::Extra;
}

int ZoomCommand(OperandReader& r) {  // ZOOM_SPR: b slot, s percent, s (unused)
  const int slot = r.Byte();
  const int percent = r.Short();
  r.Short();
  if (!r.truncated) SetSlotZoom(slot, percent);
  return StepEnd::Extra;
}

int TableCommand(OperandReader& r) {  // SET_SPR: b form; forms 0..2: b n, n x s
  const int form = r.Byte();
  std::vector<int32_t> values;
  if (form <= TableForm::Alpha) {
    const int n = r.Byte();
    for (int i = 0; i < n && !r.truncated; ++i) values.push_back(r.Short());
  }
  if (!r.truncated) SetPositionTable(form, values);
  return StepEnd::Next;
}

}  // namespace

void InstallSpriteCommands() {
  CommandTable[Opcode::Spr] = &LineUpCommand;
  CommandTable[Opcode::Clrs] = &ClearCommand;
  CommandTable[Opcode::Bring] = &BringCommand;
  CommandTable[Opcode::InSpr] = &MoveCommand;
  CommandTable[Opcode::OutSpr] = &MoveCommand;
  CommandTable[Opcode::MovSpr] = &MoveCommand;
  CommandTable[Opcode::PosSpr] = &PositionCommand;
  CommandTable[Opcode::Char] = &CharacterCommand;
  CommandTable[Opcode::DelChar] = &DeleteCommand;
  CommandTable[Opcode::TransSpr] = &AlphaCommand;
  CommandTable[Opcode::ZoomSpr] = &ZoomCommand;
  CommandTable[Opcode::SetSpr] = &TableCommand;
}

}  // namespace orvo
