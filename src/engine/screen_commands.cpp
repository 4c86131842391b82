// The commands whose screens or players are not built yet: each reads its
// operands, reports that the screen is not available, does what it does
// besides opening it, and ends its step as the command does, so that a
// game using them keeps running.
#include <string>

#include "engine/game_commands.h"
#include "engine/standins.h"
#include "engine/state/global.h"
#include "graphics/transition.h"
#include "script/commands.h"
#include "sound/effects.h"
#include "sound/voice.h"

namespace orvo {

namespace {

int LoadCommand(OperandReader& r) {
  const int slot = r.Byte();
  if (!r.truncated)
    ReportNotBuiltYet("LOAD", slot != 0 ? "loading a saved game" : "the load screen");
  return StepEnd::Stop;
}

int SetNameCommand(OperandReader& r) {
  r.Str();
  r.Byte();
  if (!r.truncated) ReportNotBuiltYet("SETNAME", "the name entry");
  return StepEnd::Stop;
}

int ConfigCommand(OperandReader&) {
  ReportNotBuiltYet("CONFIG", "the configuration screen");
  return StepEnd::Stop;
}

int ViewerCommand(OperandReader& r) {
  r.Byte();
  if (!r.truncated) ReportNotBuiltYet("VIEWER", "the gallery");
  return StepEnd::Stop;
}

int MapCommand(OperandReader& r) {
  r.Str();
  if (r.truncated) return StepEnd::Stop;
  if (GameState.sideMenuState == 1) standin::CloseMenus();
  ReportNotBuiltYet("MAP", "the battle sequence");
  return StepEnd::Stop;
}

int SelectionTreeCommand(OperandReader& r) {
  r.Str();
  if (!r.truncated) ReportNotBuiltYet("SELTREE", "the selection tree");
  return StepEnd::Stop;
}

int MovieCommand(OperandReader& r) {
  r.Str();
  if (r.truncated) return StepEnd::HoldStop;
  StopVoiceFaded();
  StopEffect();
  ReportNotBuiltYet("ANIM", "movie playback");
  return StepEnd::HoldStop;
}

int StaffRollCommand(OperandReader& r) {
  const int mode = r.Byte();
  r.Short();
  r.Short();
  r.Byte();
  if (r.truncated) return StepEnd::Next;
  StopVoiceFaded();
  if (mode != 0) ReportNotBuiltYet("ROLLMODE", "the staff roll");
  return StepEnd::Next;
}

int ManpuCommand(OperandReader& r) {
  r.Str();
  r.Byte();
  if (!r.truncated) ReportNotBuiltYet("MANPU", "manpu effects");
  return StepEnd::Next;
}

// The animation is not there yet; the transition still runs, so the scene
// changes as the script expects.
int BackgroundAnimationCommand(OperandReader& r) {
  r.Str();
  const int code = r.Fx();
  r.Byte();
  if (r.truncated) return StepEnd::Next;
  ReportNotBuiltYet("BG_ANIM", "background animation");
  StartTransition(code);
  return StepEnd::Next;
}

}  // namespace

void InstallUnbuiltScreenCommands() {
  CommandTable[Opcode::Load] = &LoadCommand;
  CommandTable[Opcode::SetName] = &SetNameCommand;
  CommandTable[Opcode::Config] = &ConfigCommand;
  CommandTable[Opcode::Viewer] = &ViewerCommand;
  CommandTable[Opcode::Map] = &MapCommand;
  CommandTable[Opcode::SelTree] = &SelectionTreeCommand;
  CommandTable[Opcode::Anim] = &MovieCommand;
  CommandTable[Opcode::RollMode] = &StaffRollCommand;
  CommandTable[Opcode::Manpu] = &ManpuCommand;
  CommandTable[Opcode::BgAnim] = &BackgroundAnimationCommand;
}

}  // namespace orvo
