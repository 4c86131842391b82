#include "script/variable_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/debug/debug_state.h"
#include "state/engine/call_up.h"
#include "state/engine/global.h"
#include "state/save/save_state.h"

namespace orvo {

namespace {

struct BankInfo {
  const char* letter;
  int size;
};

constexpr BankInfo kBanks[] = {{"E", 1000}, {"F", 10000}, {"V", 10000}, {"S", kSystemFlagCount}};

void ReportRange(std::string_view command, std::string_view what, int64_t value, int64_t last) {
  ReportScriptError(std::string(command) + ": " + std::string(what) + " " + std::to_string(value) +
                    " is out of range 0.." + std::to_string(last));
}

// Bits are set or cleared by the value; V and S take it as it is.
void WriteFlag(int bank, int i, int32_t value) {
  switch (bank) {
    case FlagBank::E:
      SetBit(Variables.e.data(), i, value != 0);
      break;
    case FlagBank::F:
      SetBit(Variables.f.data(), i, value != 0);
      break;
    case FlagBank::V:
      Variables.v[static_cast<size_t>(i)] = static_cast<int16_t>(value);
      break;
    case FlagBank::S:
      SystemFlags[static_cast<size_t>(i)] = value;
      break;
  }
}

bool KnownBank(std::string_view command, int bank) {
  if (bank >= FlagBank::E && bank <= FlagBank::S) return true;
  ReportRange(command, "bank", bank, FlagBank::S);
  return false;
}

void WriteGlobal() { CallUp(ScriptUpcalls.writeGlobal); }

// FLAGSET bank, first, last, value: bits set or cleared over the range; V
// and S written only by a non-zero value. E is saved to the global file.
int FlagSet(OperandReader& r) {
  const int bank = r.Byte();
  const int first = r.Word();
  int last = r.Word();
  const int32_t value = r.Word();
  if (r.truncated || !KnownBank("FLAGSET", bank)) return StepEnd::Next;
  const BankInfo& b = kBanks[bank];
  if (last < first) return StepEnd::Next;
  if (last >= b.size) {
    ReportRange("FLAGSET", std::string(b.letter), last, b.size - 1);
    if (first >= b.size) return StepEnd::Next;
    last = b.size - 1;
  }
  const bool bits = bank == FlagBank::E || bank == FlagBank::F;
  if (bits || value != 0)
    for (int i = first; i <= last; ++i) WriteFlag(bank, i, value);
  if (bank == FlagBank::E) WriteGlobal();
  return StepEnd::Next;
}

// FLAGSET2 bank, n, first, n values: entry first + k takes value k.
int FlagSet2(OperandReader& r) {
  const int bank = r.Byte();
  const int n = r.Byte();
  const int first = r.Word();
  std::vector<int32_t> values;
  for (int k = 0; k < n && !r.truncated; ++k) values.push_back(r.Short());
  if (r.truncated || !KnownBank("FLAGSET2", bank)) return StepEnd::Next;
  const BankInfo& b = kBanks[bank];
  for (int k = 0; k < n; ++k) {
    const int i = first + k;
    if (i >= b.size) {
      ReportRange("FLAGSET2", std::string(b.letter), i, b.size - 1);
      break;
    }
    WriteFlag(bank, i, values[static_cast<size_t>(k)]);
  }
  if (bank == FlagBank::E) WriteGlobal();
  return StepEnd::Next;
}

// READFLAG set, first, last: the read-message bits of the lines first..last.
int ReadFlag(OperandReader& r) {
  const bool set = r.Byte() != 0;
  int64_t first = r.Long();
  int64_t last = r.Long();
  if (r.truncated) return StepEnd::Next;
  if (last >= first) {
    constexpr int64_t kLast = kReadMessageBitCount - 1;
    if (first < 0 || last > kLast) {
      ReportRange("READFLAG", "line", first < 0 ? first : last, kLast);
      first = std::max<int64_t>(first, 0);
      last = std::min(last, kLast);
    }
    uint8_t* bits = ReadMessageBits().data();
    for (int64_t i = first; i <= last; ++i) SetBit(bits, static_cast<int>(i), set);
  }
  WriteGlobal();
  return StepEnd::Next;
}

// SEENFLAG set, first name, last name: the seen-image bits of the gallery
// pictures from the first to the last; nothing unless both are listed in
// that order.
int SeenFlag(OperandReader& r) {
  const bool set = r.Byte() != 0;
  const std::string firstName = r.Str();
  const std::string lastName = r.Str();
  if (r.truncated || !ScriptUpcalls.galleryImageIndex) return StepEnd::Next;
  const int first = ScriptUpcalls.galleryImageIndex(firstName);
  const int last = ScriptUpcalls.galleryImageIndex(lastName);
  if (first < 0 || last < first) return StepEnd::Next;
  const int end = std::min(last, kSeenImageBitCount - 1);
  for (int i = first; i <= end; ++i) SetBit(SaveState.seenImageBits.data(), i, set);
  WriteGlobal();
  return StepEnd::Next;
}

int DebugMode(OperandReader& r) {
  const int mode = r.Byte();
  if (!r.truncated) Debugger.debugMode = mode;
  return StepEnd::Next;
}

// WATCH 255 shows the watched variables, 254 hides them, n (with a
// variable) fills watch slot n.
int Watch(OperandReader& r) {
  constexpr int kOn = 255, kOff = 254;
  const int n = r.Byte();
  if (n == kOn || n == kOff) {
    if (!r.truncated) Debugger.watchShown = n == kOn ? 1 : 0;
    return StepEnd::Next;
  }
  const int32_t variable = r.Var();
  if (r.truncated) return StepEnd::Next;
  if (n >= kWatchSlotCount) {
    ReportRange("WATCH", "slot", n, kWatchSlotCount - 1);
    return StepEnd::Next;
  }
  Debugger.watchSlots[static_cast<size_t>(n)] = variable + 1;
  return StepEnd::Next;
}

}  // namespace

void InstallVariableCommands() {
  CommandTable[Opcode::FlagSet] = &FlagSet;
  CommandTable[Opcode::FlagSet2] = &FlagSet2;
  CommandTable[Opcode::ReadFlag] = &ReadFlag;
  CommandTable[Opcode::SeenFlag] = &SeenFlag;
  CommandTable[Opcode::DbgMode] = &DebugMode;
  CommandTable[Opcode::Watch] = &Watch;
}

}  // namespace orvo
