#include "engine/roll_commands.h"

#include "engine/rebuild.h"
#include "engine/window_menu.h"
#include "script/commands.h"
#include "sequences/roll.h"
#include "sound/voice.h"

namespace orvo {

namespace {

// ROLLMODE mode, centre x, period, line step: a non-zero mode starts the
// roll, 0 ends it with its fade to black. Either way the voice stops.
int RollMode(OperandReader& r) {
  const int mode = r.Byte();
  const int centreX = r.Short();
  const int period = r.Short();
  const int lineStep = r.Byte();
  if (r.truncated) return StepEnd::Next;
  StopVoiceFaded();
  if (mode != 0) {
    StartRoll(centreX, period, lineStep);
  } else {
    EndRoll();
  }
  BuildWindowMenu(true);
  return StepEnd::Next;
}

}  // namespace

void InstallRollCommand() { CommandTable[Opcode::RollMode] = &RollMode; }

void DrawStaffRollFrame() {
  if (!DrawRoll()) return;
  RebuildImageHandles(false);
  BuildWindowMenu(true);
}

void AbortStaffRoll() {
  if (!StaffRoll.running) return;
  AbortRoll();
  BuildWindowMenu(true);
}

}  // namespace orvo
