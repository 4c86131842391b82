#include "script/variables.h"

#include <algorithm>

#include "engine/state/global.h"
#include "script/script_error.h"

namespace orvo {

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
  using namespace VariableBase;
  if (index >= V && index < B) return Variables.v[index - V];
  if (index >= B && index < F) return Variables.b[index - B];
  if (index >= F && index < E) return TestBit(Variables.f.data(), index - F);
  if (index >= E && index < D) return TestBit(Variables.e.data(), index - E);
  if (index >= D && index < R) return Variables.d[index - D];
  if (index >= R && index < S) return Variables.r[index - R];
  if (index >= S && index < L) return SystemFlags[index - S];
  if (index >= L && index < G) return Variables.l[index - L];
  if (index >= G && index < Q) return Variables.g[index - G];
  if (index > Q && index <= Q + kMaxRandomRange) return NextRandom() % (index - Q);
  // Q0 lands here too: a random number below 0 does not exist.
  ReportScriptError(ScriptMessage::kVariableRange);
  return 0;
}

void WriteVariable(int32_t index, int32_t value) {
  using namespace VariableBase;
  if (index >= V && index < B) {
    Variables.v[index - V] = static_cast<int16_t>(value);
  } else if (index >= B && index < F) {
    // B is readable only; the engine fills it.
  } else if (index >= F && index < E) {
    SetBit(Variables.f.data(), index - F, value != 0);
  } else if (index >= E && index < D) {
    if (value != 0) SetBit(Variables.e.data(), index - E, true);
  } else if (index >= D && index < R) {
    Variables.d[index - D] = value;
  } else if (index >= R && index < S) {
    Variables.r[index - R] = value;
  } else if (index >= S && index < L) {
    SystemFlags[index - S] = value;
  } else if (index >= L && index < G) {
    Variables.l[index - L] = static_cast<int16_t>(value);
  } else if (index >= G && index < Q) {
    Variables.g[index - G] = value;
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
