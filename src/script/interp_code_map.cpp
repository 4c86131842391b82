// Which offsets of a slot's code start an instruction, for checking jump
// targets. The map is built by walking the instructions from offset 0 by
// their length, and kept while the slot's code version stays (every load
// marks a new one); a slot never marked is walked for every question.
#include <vector>

#include "script/image/image.h"
#include "script/interp_internal.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "state/engine/global.h"

namespace orvo::interp {

namespace {

struct CodeMap {
  uint64_t version = 0;  // 0: nothing kept
  uint32_t limit = 0;
  std::vector<uint64_t> starts;  // one bit per code byte
};

std::array<CodeMap, kScriptSlotCount> maps;

const CodeMap& MapOf(int slot) {
  CodeMap& m = maps[slot];
  const ScriptSlot& s = ScriptSlots[slot];
  const uint32_t limit = CodeLimit(s);
  if (m.version != 0 && m.version == s.codeVersion && m.limit == limit) return m;
  m.starts.assign(limit / 64 + 1, 0);
  for (size_t pc = 0; pc + 4 <= limit; pc += 3 + s.code[pc + 2]) {
    m.starts[pc / 64] |= uint64_t{1} << (pc % 64);
  }
  m.limit = limit;
  m.version = s.codeVersion;
  return m;
}

}  // namespace

void ForgetSlotCode(int slot) {
  maps[slot].version = 0;
  ForgetDecodedInstructions(slot);
}

bool CheckTarget(const OperandReader& r, uint32_t target) {
  if (IsInstructionStart(r.slotIndex, target)) return true;
  ReportScriptError(ScriptMessage::kBadTarget);
  return false;
}

bool JumpTo(OperandReader& r, uint32_t target) {
  if (!CheckTarget(r, target)) return false;
  r.pc = target;
  return true;
}

void StopScript() { GameState.gameMode = GameMode::Idle; }

}  // namespace orvo::interp

namespace orvo {

bool IsInstructionStart(int slot, uint32_t offset) {
  if (slot < 0 || slot >= kScriptSlotCount) return false;
  const interp::CodeMap& m = interp::MapOf(slot);
  if (uint64_t{offset} + 4 > m.limit) return false;
  return (m.starts[offset / 64] >> (offset % 64)) & 1;
}

}  // namespace orvo
