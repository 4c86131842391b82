// Loading the main script, jumps, calls and returns across scripts, labels
// and the line search used when a save is resumed.
#include <algorithm>

#include "archive/file.h"
#include "platform/files/ov_archive.h"
#include "script/image/image.h"
#include "script/interp_internal.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "state/engine/call_up.h"
#include "state/engine/global.h"

namespace orvo {

namespace interp {

namespace {

// Keeps the running main script in slot 0 and a sub-script in slot 1, and moves execution between
// them. Jumps and calls go through LoadMainScript, which replaces slot 0 and either drops the call
// stack or pushes a frame on it; EndOrReturn pops that frame and loads the caller again by name.
// The sub-script has no frame: it ends by clearing a flag, and slot 0 still holds the pc saved
// when it was started. Opcode handlers therefore have to store the reader's pc in its slot before
// loading anything. Loads go through LoadInto, so that code maps and decoded instructions of the
// old code are dropped.
struct Target {
  std::string_view script;
  std::string_view label;  // empty: the start of the script
};

// Splits at the first colon: "a:b:c" gives script "a" and label "b:c". Both views point into the
// caller's text, which must outlive the result.
Target SplitTarget(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos) return {target, {}};
  return {target.substr(0, colon), target.substr(colon + 1)};
}

bool LoadInto(std::string_view name, int slot) {
  const bool loaded =
      ScriptUpcalls.loadScript ? ScriptUpcalls.loadScript(name, slot) : LoadScript(name, slot);
  if (loaded) ForgetSlotCode(slot);
  return loaded;
}

// Places the slot's pc at the label (0 without one). False when the label's
// offset is not an instruction start; the script is then stopped.
bool StartAtLabel(int slot, std::string_view label) {
  uint32_t offset = 0;
  if (!label.empty()) {
    const int32_t found = FindLabel(slot, label);
    // An unknown label is only reported; the script then runs from offset 0.
    if (found < 0) {
      ReportLabel(label);
    } else {
      offset = static_cast<uint32_t>(found);
    }
  }
  ScriptSlots[slot].pc = offset;
  // Offset 0 is let through unchecked, so a script too short to hold an instruction does not count
  // as a bad target here.
  if (offset != 0 && !IsInstructionStart(slot, offset)) {
    ReportScriptError(ScriptMessage::kBadTarget);
    StopScript();
    return false;
  }
  return true;
}

void EndSubScript() {
  Interpreter.subScriptName.clear();
  SystemFlags[S::subScriptActive] = 0;
}

// Levels count from 1, so level 2 reads callStack[1]. Level 0 has no caller and gives depth 0.
int32_t SavedBlockDepth(int32_t level) {
  return level >= 1 && level <= kMaxCallDepth ? Interpreter.callStack[level - 1].savedBlockDepth
                                              : 0;
}

void ResetSpritePositions() {
  if (ScriptUpcalls.resetSpritePositions) ScriptUpcalls.resetSpritePositions();
}

// The reader continues in slot 0 after the main script was replaced.
void ContinueInMain(OperandReader& r) {
  r.slot = &ScriptSlots[0];
  r.slotIndex = 0;
  r.pc = ScriptSlots[0].pc;
}

}  // namespace

// Folds only ASCII a to z; all other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// With duplicate labels the first one wins. Offset 0 is a valid answer, so callers test for a
// negative result.
int32_t FindLabel(int slot, std::string_view label) {
  const ScriptSlot& s = ScriptSlots[slot];
  const size_t count = std::min<size_t>(s.labelNames.size(), kMaxLabels);
  for (size_t i = 0; i < count; ++i) {
    if (SameName(s.labelNames[i], label)) return s.labelOffsets[i];
  }
  return -1;
}

void ReportLabel(std::string_view label) {
  std::string text(ScriptMessage::kLabel);
  text += label;
  ReportScriptError(text);
}

CoreEnd Jump(OperandReader& r) {
  const uint8_t chain = r.Byte();
  const std::string target = r.Str();
  if (r.truncated) return CoreEnd::Finish;
  if (chain == 0 && ScriptUpcalls.releaseSceneForJump) ScriptUpcalls.releaseSceneForJump();
  // During a replay a jump ends the replay and its target is never loaded.
  if (SystemFlags[S::playContext] == PlayContext::Replay) {
    if (ScriptUpcalls.endReplay) ScriptUpcalls.endReplay();
    return CoreEnd::Return1;
  }
  if (LoadMainScript(target, false)) {
    ContinueInMain(r);
    ScriptSlots[0].currentLine = 0;
  }
  ResetSpritePositions();
  // A load can succeed and still stop the script over a bad label offset, so the game mode decides
  // here, not the load's result.
  return GameState.gameMode == GameMode::Idle ? CoreEnd::Return1 : CoreEnd::Finish;
}

CoreEnd Call(OperandReader& r) {
  const std::string target = r.Str();
  if (r.truncated) return CoreEnd::Finish;
  // LoadMainScript takes the return address from slot 0, so the pc behind this instruction must be
  // stored first. From a sub-script this stores slot 1's pc, and the return goes to where the main
  // script left off.
  r.slot->pc = r.pc;
  if (LoadMainScript(target, true)) ContinueInMain(r);
  ResetSpritePositions();
  return GameState.gameMode == GameMode::Idle ? CoreEnd::Return1 : CoreEnd::Finish;
}

CoreEnd Go(OperandReader& r) {
  const std::string label = r.Str();
  if (r.truncated) return CoreEnd::Finish;
  const int32_t offset = FindLabel(r.slotIndex, label);
  if (offset < 0) {
    ReportLabel(label);
    return CoreEnd::Finish;
  }
  if (!JumpTo(r, static_cast<uint32_t>(offset))) return CoreEnd::Fault;
  // Leaves the blocks opened at this call level but keeps the caller's: called at depth 2 and now
  // at 5, the depth goes back to 2.
  SetBlockDepth(SavedBlockDepth(Interpreter.callDepth));
  ForgetBranchExits(Interpreter.blockDepth);
  return CoreEnd::Finish;
}

CoreEnd EndOrReturn(OperandReader&) {
  // Tested first, since ending a sub-script must not pop a frame of the main script's calls.
  if (SystemFlags[S::subScriptActive] != 0) {
    EndSubScript();
    return CoreEnd::Return0;
  }
  if (Interpreter.callDepth == 1 && SystemFlags[S::playContext] == PlayContext::Replay) {
    if (ScriptUpcalls.endReplay) ScriptUpcalls.endReplay();
    return CoreEnd::Return1;
  }
  if (Interpreter.callDepth <= 0) {
    ReportScriptError(ScriptMessage::kReturnNest);
    GameState.gameMode = GameMode::Idle;
    return CoreEnd::Return1;
  }
  const int32_t level = std::min(Interpreter.callDepth, kMaxCallDepth);
  // The frame is moved out before its entry is cleared, as its name and pc are still needed for
  // the load below.
  CallFrame frame = std::move(Interpreter.callStack[level - 1]);
  Interpreter.callStack[level - 1] = {};
  SetBlockDepth(frame.savedBlockDepth);
  SetCallDepth(level - 1);
  ForgetBranchExits(Interpreter.blockDepth);
  if (!LoadInto(frame.scriptName, 0)) {
    ReportMissingScript(frame.scriptName);
    StopScript();
    return CoreEnd::Return1;
  }
  Interpreter.mainScriptName = std::move(frame.scriptName);
  Interpreter.lineBase = ReadFlagBase;
  CallUp(ScriptUpcalls.mainScriptLoaded);
  ScriptSlots[0].pc = frame.returnPc;
  // The caller was loaded afresh, so its return offset is checked against the code now in the
  // slot.
  if (!IsInstructionStart(0, frame.returnPc)) {
    ReportScriptError(ScriptMessage::kBadTarget);
    StopScript();
  }
  return CoreEnd::Return1;
}

CoreEnd CallSub(OperandReader& r) {
  const std::string target = r.Str();
  if (r.truncated) return CoreEnd::Finish;
  // Lets the main script go on behind this instruction once the sub-script ends.
  r.slot->pc = r.pc;
  const Target t = SplitTarget(target);
  if (!LoadInto(t.script, 1)) {
    ReportMissingScript(t.script);
    Interpreter.subScriptName.clear();
    return CoreEnd::Return0;
  }
  Interpreter.subScriptName = platform::UpperCaseCp932(t.script);
  SystemFlags[S::subScriptActive] = 1;
  StartAtLabel(1, t.label);
  return CoreEnd::Return0;
}

}  // namespace interp

using namespace interp;

bool LoadMainScript(std::string_view target, bool asCall) {
  // Checked before anything changes, so a refused call leaves script, flags and stack as they
  // were.
  if (asCall && Interpreter.callDepth >= kMaxCallDepth) {
    ReportScriptError(ScriptMessage::kCallOverflow);
    return false;
  }
  SystemFlags[S::colourNegative] = 0;
  SystemFlags[S::colourFilter] = 0;
  SystemFlags[S::forcedAutoMode] = 0;
  const Target t = SplitTarget(target);
  const std::string callerName = Interpreter.mainScriptName;
  // Read before the load replaces the slot's contents.
  const uint32_t returnPc = ScriptSlots[0].pc;
  if (!LoadInto(t.script, 0)) {
    ReportMissingScript(t.script);
    return false;
  }
  if (asCall) {
    // A call at depth 2 fills callStack[2] and makes the depth 3; the return then reads entry 3 -
    // 1. The block depth carries on into the called script.
    Interpreter.callStack[Interpreter.callDepth] = {callerName, returnPc, Interpreter.blockDepth};
    SetCallDepth(Interpreter.callDepth + 1);
  } else {
    SetBlockDepth(0);
    SetCallDepth(0);
    for (auto& frame : Interpreter.callStack) frame = {};
    ForgetBranchExits(0);
  }
  // The sub-script ran on the script just replaced; it ends with it.
  EndSubScript();
  Interpreter.mainScriptName = platform::UpperCaseCp932(t.script);
  Interpreter.lineBase = ReadFlagBase;
  CallUp(ScriptUpcalls.mainScriptLoaded);
  GameState.waitState = WaitState::Running;
  // The result is not passed on: true from this function means the script was replaced, even if a
  // bad label offset stopped it.
  StartAtLabel(0, t.label);
  return true;
}

// Keeps the call stack, unlike LoadMainScript. A line past the end still answers true and is told
// only through pastEnd.
bool ReloadMainScript(int32_t line, bool* pastEnd) {
  const std::string name = Interpreter.mainScriptName;
  if (name.empty() || !LoadInto(name, 0)) {
    if (!name.empty()) ReportMissingScript(name);
    return false;
  }
  EndSubScript();
  Interpreter.lineBase = ReadFlagBase;
  CallUp(ScriptUpcalls.mainScriptLoaded);
  GameState.waitState = WaitState::Running;
  Interpreter.skipNext = 0;
  const bool found = SeekLine(line);
  if (pastEnd) *pastEnd = !found;
  // Execution restarts at the enclosing block's start, not at the line itself. Its depth counts
  // within this script, so the caller's is added: 2 saved plus 1 here gives 3.
  const RestartPoint start = EnclosingBlockStart(ScriptSlots[0], ScriptSlots[0].pc);
  ScriptSlots[0].pc = start.pc;
  const int32_t depth = SavedBlockDepth(Interpreter.callDepth) + start.depth;
  SetBlockDepth(depth);
  ForgetBranchExits(depth);
  return true;
}

bool StartScript(std::string_view name) {
  if (!LoadMainScript(name, false)) return false;
  GameState.gameMode = GameMode::Script;
  return true;
}

// Checks everything before writing the pc, so a failure leaves the position alone. Unlike Go, it
// does not touch the block depth.
bool GotoLabel(std::string_view label) {
  const int32_t offset = FindLabel(0, label);
  if (offset < 0) {
    ReportLabel(label);
    return false;
  }
  if (!IsInstructionStart(0, static_cast<uint32_t>(offset))) {
    ReportScriptError(ScriptMessage::kBadTarget);
    return false;
  }
  ScriptSlots[0].pc = static_cast<uint32_t>(offset);
  return true;
}

bool SeekLine(int32_t line) {
  ScriptSlot& s = ScriptSlots[0];
  const size_t limit = CodeLimit(s);
  uint32_t last = 0;
  for (size_t pc = 0; pc + 4 <= limit; pc += 3 + s.code[pc + 2]) {
    last = static_cast<uint32_t>(pc);
    // The line is stored low byte first: bytes 44 and 1 make 300.
    if (s.code[pc] + (s.code[pc + 1] << 8) >= line) {
      s.pc = last;
      return true;
    }
  }
  s.pc = last;
  return false;
}

int CallDepth() { return Interpreter.callDepth; }

const std::string& MainScriptName() { return Interpreter.mainScriptName; }

// Lists the callers from the outermost inwards, then the current main script; a running sub-script
// is not included.
std::string ScriptChain() {
  std::string chain;
  const int32_t depth = std::clamp(Interpreter.callDepth, 0, kMaxCallDepth);
  for (int32_t i = 0; i < depth; ++i) {
    chain += Interpreter.callStack[i].scriptName;
    chain += "\x81\xA8";  // →
  }
  return chain + Interpreter.mainScriptName;
}

}  // namespace orvo
