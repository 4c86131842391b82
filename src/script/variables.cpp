#include "script/variables.h"

#include <algorithm>

#include "engine/state/global.h"
#include "script/script_error.h"

namespace orvo {

namespace {
// The bank names S and G are also the variable map's namespaces.
namespace base = VariableBase;
}  // namespace

VariableBanks Variables;

bool TestBit(const uint8_t* bits, int i) { return (bits[i >> 3] >> (i & 7)) & 1; }

void SetBit(uint8_t* bits, int i, bool on) {
  const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
  if (on) {
    bits[i >> 3] |= mask;
  } else {
    bits[i >> 3] &= static_cast<uint8_t>(~mask);
  }
}

int32_t ReadVariable(int32_t index) {
  if (index >= base::V && index < base::B) return Variables.v[index - base::V];
  if (index >= base::B && index < base::F) return Variables.b[index - base::B];
  if (index >= base::F && index < base::E) return TestBit(Variables.f.data(), index - base::F);
  if (index >= base::E && index < base::D) return TestBit(Variables.e.data(), index - base::E);
  if (index >= base::D && index < base::R) return Variables.d[index - base::D];
  if (index >= base::R && index < base::S) return Variables.r[index - base::R];
  if (index >= base::S && index < base::L) return SystemFlags[index - base::S];
  if (index >= base::L && index < base::G) return Variables.l[index - base::L];
  if (index >= base::G && index < base::Q) return Variables.g[index - base::G];
  if (index > base::Q && index <= base::Q + kMaxRandomRange)
    return NextRandom() % (index - base::Q);
  // Q0 lands here too: a random number below 0 does not exist.
  ReportScriptError(ScriptMessage::kVariableRange);
  return 0;
}

void WriteVariable(int32_t index, int32_t value) {
  if (index >= base::V && index < base::B) {
    Variables.v[index - base::V] = static_cast<int16_t>(value);
  } else if (index >= base::B && index < base::F) {
    // B is readable only; the engine fills it.
  } else if (index >= base::F && index < base::E) {
    SetBit(Variables.f.data(), index - base::F, value != 0);
  } else if (index >= base::E && index < base::D) {
    if (value != 0) SetBit(Variables.e.data(), index - base::E, true);
  } else if (index >= base::D && index < base::R) {
    Variables.d[index - base::D] = value;
  } else if (index >= base::R && index < base::S) {
    Variables.r[index - base::R] = value;
  } else if (index >= base::S && index < base::L) {
    SystemFlags[index - base::S] = value;
  } else if (index >= base::L && index < base::G) {
    Variables.l[index - base::L] = static_cast<int16_t>(value);
  } else if (index >= base::G && index < base::Q) {
    Variables.g[index - base::G] = value;
  } else {
    ReportScriptError(ScriptMessage::kVariableRange);
  }
}

int32_t ReadOperand(int32_t index) {
  if (index == kNoVariable) return -1;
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
  SystemFlags.fill(0);
}

}  // namespace orvo
