// Which offsets of a slot's code start an instruction, for checking jump
// targets. The map is built by walking the instructions from offset 0 by
// their length, and rebuilt when the slot's content changes: loads made by
// the interpreter forget it at once, and a cheap signature of the slot
// (sizes and sampled code bytes) catches loads made elsewhere.
#include <cstring>
#include <vector>

#include "engine/state/global.h"
#include "script/image/image.h"
#include "script/interp_internal.h"
#include "script/interpreter.h"
#include "script/script_error.h"

namespace orvo::interp {

namespace {

constexpr int kSamples = 16;

struct Signature {
  uint32_t codeSize = 0;
  size_t strings = 0, labels = 0;
  std::array<uint64_t, kSamples + 1> samples{};
  bool operator==(const Signature&) const = default;
};

struct CodeMap {
  bool valid = false;
  Signature signature;
  std::vector<uint64_t> starts;  // one bit per code byte
};

std::array<CodeMap, kScriptSlotCount> maps;

uint32_t Limit(const ScriptSlot& s) {
  return static_cast<uint32_t>(std::min<size_t>(s.codeSize, s.code.size()));
}

Signature Sign(const ScriptSlot& s) {
  Signature sig;
  const uint32_t limit = Limit(s);
  sig.codeSize = limit;
  sig.strings = s.strings.size();
  sig.labels = s.labelNames.size();
  if (limit >= 8) {
    for (int i = 0; i <= kSamples; ++i) {
      const size_t at = std::min<size_t>(size_t{limit} * i / kSamples, limit - 8);
      std::memcpy(&sig.samples[i], &s.code[at], 8);
    }
  } else if (limit > 0) {
    std::memcpy(&sig.samples[0], s.code.data(), limit);
  }
  return sig;
}

const CodeMap& MapOf(int slot) {
  CodeMap& m = maps[slot];
  const ScriptSlot& s = ScriptSlots[slot];
  Signature sig = Sign(s);
  if (m.valid && m.signature == sig) return m;
  const uint32_t limit = Limit(s);
  m.starts.assign(limit / 64 + 1, 0);
  for (size_t pc = 0; pc + 4 <= limit; pc += 3 + s.code[pc + 2]) {
    m.starts[pc / 64] |= uint64_t{1} << (pc % 64);
  }
  m.signature = sig;
  m.valid = true;
  return m;
}

}  // namespace

void ForgetCodeMap(int slot) { maps[slot].valid = false; }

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
  if (uint64_t{offset} + 4 > m.signature.codeSize) return false;
  return (m.starts[offset / 64] >> (offset % 64)) & 1;
}

}  // namespace orvo
