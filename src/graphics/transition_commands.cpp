// The transition commands of the script: MASK, MAKE_MASK, UPDATE, MFADE.
#include <string>

#include "graphics/transition.h"
#include "script/commands.h"
#include "state/engine/global.h"

namespace orvo {

namespace {

// A truncated instruction is reported by the interpreter, which then stops
// the script; its half-read operands are not acted on.

int MaskCommand(OperandReader& r) {
  const std::string name = r.Str();
  if (!r.truncated) LoadRule(name);
  return StepEnd::Next;
}

int MakeMaskCommand(OperandReader& r) {
  const int k = r.Byte();
  if (!r.truncated) MakeRulePattern(k);
  return StepEnd::Next;
}

int UpdateCommand(OperandReader& r) {
  const int code = r.Fx();
  if (!r.truncated) StartTransition(code);
  return StepEnd::Stop;
}

int MaskFadeCommand(OperandReader& r) {
  const int duration = r.Short();
  const std::string name = r.Str();
  if (r.truncated) return StepEnd::Stop;
  if (SystemFlags[S::skipHeld] != 0) return StepEnd::Next;
  StartMaskFade(duration, name);
  return StepEnd::Stop;
}

}  // namespace

void InstallTransitionCommands() {
  CommandTable[Opcode::Mask] = &MaskCommand;
  CommandTable[Opcode::MakeMask] = &MakeMaskCommand;
  CommandTable[Opcode::Update] = &UpdateCommand;
  CommandTable[Opcode::MFade] = &MaskFadeCommand;
}

}  // namespace orvo
