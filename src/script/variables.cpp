/*
 * Maps an encoded variable index onto the storage behind it and provides the packed-bit, reset and
 * listing helpers for the banks. Access by index goes through ResolveVariable and then the switch
 * on the resolved kind in the header, so direct access and kept references share the same bounds.
 * S is stored in SystemFlags and the other banks in Variables, so the walks over whole banks touch
 * both.
 */
#include "script/variables.h"

#include <algorithm>

#include "script/script_error.h"
#include "state/engine/global.h"

namespace orvo {

namespace {
// The bank names S and G are also the variable map's namespaces.
namespace base = VariableBase;
}  // namespace

VariableBanks Variables;

// The index is not checked here, so the caller must keep it inside the array. Bit 11 is byte 1,
// mask 8.
bool TestBit(const uint8_t* bits, int i) { return (bits[i >> 3] >> (i & 7)) & 1; }

void SetBit(uint8_t* bits, int i, bool on) {
  const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
  if (on) {
    bits[i >> 3] |= mask;
  } else {
    bits[i >> 3] &= static_cast<uint8_t>(~mask);
  }
}

// Each range ends where the next bank's base begins, so a bank's array must hold as many entries
// as the gap between the two bases. Index 40011 is F 11: byte 1, mask 8. A negative index matches
// no branch and stays Bad.
VariableRef ResolveVariable(int32_t index) {
  VariableRef v;
  auto element = [&](uint8_t kind, void* at) {
    v.kind = kind;
    v.at = at;
  };
  auto bit = [&](uint8_t kind, uint8_t* bits, int32_t i) {
    v.kind = kind;
    v.at = &bits[i >> 3];
    v.mask = static_cast<uint8_t>(1u << (i & 7));
  };
  if (index >= base::V && index < base::B) {
    element(VariableKind::I16, &Variables.v[index - base::V]);
  } else if (index >= base::B && index < base::F) {
    element(VariableKind::U8, &Variables.b[index - base::B]);
  } else if (index >= base::F && index < base::E) {
    bit(VariableKind::Bit, Variables.f.data(), index - base::F);
  } else if (index >= base::E && index < base::D) {
    bit(VariableKind::SetBit, Variables.e.data(), index - base::E);
  } else if (index >= base::D && index < base::R) {
    element(VariableKind::I32, &Variables.d[index - base::D]);
  } else if (index >= base::R && index < base::S) {
    element(VariableKind::I32, &Variables.r[index - base::R]);
  } else if (index >= base::S && index < base::L) {
    element(VariableKind::I32, &SystemFlags[index - base::S]);
  } else if (index >= base::L && index < base::G) {
    element(VariableKind::I16, &Variables.l[index - base::L]);
  } else if (index >= base::G && index < base::Q) {
    element(VariableKind::I32, &Variables.g[index - base::G]);
  } else if (index > base::Q && index <= base::Q + kMaxRandomRange) {
    v.kind = VariableKind::Random;
    v.range = index - base::Q;
  }
  // Q0 stays Bad: a random number below 0 does not exist.
  return v;
}

int32_t ReadBadVariable() {
  ReportScriptError(ScriptMessage::kVariableRange);
  return 0;
}

// The range must be at least 1, or the remainder divides by zero; ResolveVariable ensures it by
// leaving Q0 Bad.
int32_t ReadRandomVariable(int32_t range) { return NextRandom() % range; }

void WriteBadVariable() { ReportScriptError(ScriptMessage::kVariableRange); }

int32_t ReadVariable(int32_t index) { return ReadVariable(ResolveVariable(index)); }

void WriteVariable(int32_t index, int32_t value) { WriteVariable(ResolveVariable(index), value); }

int32_t ReadOperand(int32_t index) {
  if (index == kNoVariable) return -1;
  // Tested before the variable read: 55107 gives 7 here, where ReadVariable would draw a random
  // number.
  if (index >= VariableBase::Q && index <= VariableBase::Q + 9999) return index - VariableBase::Q;
  return ReadVariable(index);
}

void ForEachNonZeroVariable(const std::function<void(const std::string& key, int64_t value)>& fn) {
  auto values = [&](char bank, const auto& array) {
    for (size_t i = 0; i < array.size(); ++i) {
      if (array[i] != 0) fn(bank + std::to_string(i), array[i]);
    }
  };
  auto bits = [&](char bank, const auto& array) {
    // The array holds bytes, so F's 1250 bytes give 10000 flags.
    for (size_t i = 0; i < array.size() * 8; ++i) {
      if (TestBit(array.data(), static_cast<int>(i))) fn(bank + std::to_string(i), 1);
    }
  };
  values('V', Variables.v);
  values('B', Variables.b);
  bits('F', Variables.f);
  bits('E', Variables.e);
  values('D', Variables.d);
  values('R', Variables.r);
  values('S', SystemFlags);
  values('L', Variables.l);
  values('G', Variables.g);
}

void ResetVariables() {
  ClearSaveSlotVariables();
  std::fill(Variables.b.begin() + kGlobalBFirst, Variables.b.end(), 0);
  Variables.e.fill(0);
  Variables.g.fill(0);
}

void ClearSaveSlotVariables() {
  Variables.v.fill(0);
  std::fill(Variables.b.begin(), Variables.b.begin() + kGlobalBFirst, 0);
  Variables.f.fill(0);
  Variables.d.fill(0);
  Variables.r.fill(0);
  Variables.l.fill(0);
  // The engine's own values in S, such as the choice text colours, become 0 as well.
  SystemFlags.fill(0);
}

}  // namespace orvo
