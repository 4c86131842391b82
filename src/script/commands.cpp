#include "script/commands.h"

#include <algorithm>
#include <iterator>

#include "engine/state/global.h"
#include "script/interpreter.h"
#include "script/script_error.h"

namespace orvo {

std::array<CommandHandler, 256> CommandTable = [] {
  std::array<CommandHandler, 256> table;
  table.fill(&SkipCommand);
  return table;
}();

uint16_t OperandReader::Word() {
  if (pc + 2 > Limit()) {
    truncated = true;
    pc = Limit();
    return 0;
  }
  const uint16_t v = static_cast<uint16_t>(slot->code[pc] | (slot->code[pc + 1] << 8));
  pc += 2;
  return v;
}

int16_t OperandReader::Short() { return static_cast<int16_t>(Word()); }

int32_t OperandReader::Long() {
  if (pc + 4 > Limit()) {
    truncated = true;
    pc = Limit();
    return 0;
  }
  const uint8_t* p = &slot->code[pc];
  pc += 4;
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}

std::string OperandReader::Str() {
  const int16_t index = Short();
  if (truncated || index == -1) return {};
  if (index < 0 || static_cast<size_t>(index) >= slot->strings.size()) {
    ReportScriptError(ScriptMessage::kStringIndex);
    return {};
  }
  return slot->strings[static_cast<size_t>(index)];
}

namespace {

// Operand layouts: b byte, w word, s short, l long, t str, v var, f fx.
// Opcodes with counted or form-dependent operands have their own readers.
struct CommandInfo {
  const char* operands;
  int end;
};

constexpr std::array<CommandInfo, 256> MakeInfo() {
  std::array<CommandInfo, 256> t{};
  for (auto& e : t) e = {"", StepEnd::Next};
  using namespace StepEnd;
  t[1] = {"t", Next};
  t[2] = {"t", Extra};
  t[4] = {"", Stop};
  t[5] = {"", Stop};
  t[7] = {"b", Next};
  t[12] = {"b", Next};
  t[13] = {"t", Next};
  t[14] = {"t", Next};
  t[16] = {"ft", Next};
  t[17] = {"ft", Next};
  t[19] = {"f", Next};
  t[20] = {"t", Next};
  t[21] = {"t", Next};
  t[22] = {"tb", Next};
  t[23] = {"b", Next};
  t[25] = {"s", Next};
  t[35] = {"bss", Next};
  t[36] = {"s", Stop};
  t[37] = {"s", Stop};
  t[38] = {"s", Stop};
  t[39] = {"b", Stop};
  t[44] = {"t", Next};
  t[45] = {"b", Next};
  t[46] = {"t", Next};
  t[47] = {"t", Stop};
  t[48] = {"b", Next};
  t[49] = {"", Stop};
  t[50] = {"", Stop};
  t[51] = {"b", Stop};
  t[53] = {"tb", Stop};
  t[54] = {"", Stop};
  t[55] = {"b", Stop};
  t[56] = {"ft", Next};
  t[59] = {"btssb", Extra};
  t[60] = {"b", Extra};
  t[61] = {"bbssss", Next};
  t[65] = {"t", Next};
  t[66] = {"b", Stop};
  t[68] = {"b", Next};
  t[69] = {"b", Next};
  t[70] = {"t", Stop};
  t[71] = {"bt", Next};
  t[74] = {"b", Stop};
  t[75] = {"tbb", Next};
  t[76] = {"bssb", Next};
  t[77] = {"t", Next};
  t[78] = {"", Stop};
  t[79] = {"f", Stop};
  t[80] = t[81] = t[82] = {"bsss", Stop};
  t[83] = {"", Stop};
  t[84] = {"", Stop};
  t[85] = {"bsss", Extra};
  t[86] = {"st", Stop};
  t[87] = {"btss", Extra};
  t[88] = {"b", Extra};
  t[90] = {"t", Next};
  t[91] = {"tssssssssss", Next};
  t[92] = {"b", Next};
  t[93] = {"bb", Extra};
  t[94] = {"bss", Extra};
  t[95] = {"s", Next};
  t[96] = {"t", Next};
  t[97] = {"sb", Next};
  t[99] = {"ssss", Next};
  t[100] = {"tsb", Next};
  t[101] = {"ts", Next};
  t[102] = {"bll", Next};
  t[103] = {"btt", Next};
  t[105] = {"tfb", Next};
  t[106] = {"t", Next};
  t[109] = {"tb", Next};
  t[110] = {"t", Stop};
  t[111] = {"bwww", Next};
  t[115] = {"b", Next};
  return t;
}

constexpr std::array<CommandInfo, 256> kInfo = MakeInfo();

void ReadLayout(OperandReader& r, const char* layout) {
  for (const char* p = layout; *p; ++p) {
    switch (*p) {
      case 'b':
      case 'f':
        r.Byte();
        break;
      case 'l':
        r.Long();
        break;
      case 't':
        r.Str();
        break;
      default:
        r.Word();
        break;
    }
  }
}

// Returns the value of operand `n` of a plain layout, reading them all.
int32_t ReadLayoutKeeping(OperandReader& r, const char* layout, int n) {
  int32_t kept = 0;
  int i = 0;
  for (const char* p = layout; *p; ++p, ++i) {
    int32_t v = 0;
    switch (*p) {
      case 'b':
      case 'f':
        v = r.Byte();
        break;
      case 's':
        v = r.Short();
        break;
      case 't':
        r.Str();
        break;
      default:
        v = r.Word();
        break;
    }
    if (i == n) kept = v;
  }
  return kept;
}

}  // namespace

int SkipCommand(OperandReader& r) {
  const int op = r.opcode;
  switch (op) {
    case 4:  // page wait; the message layout adds its auto-advance countdown
      GameState.waitState = WaitState::MessageClick;
      return StepEnd::Stop;
    case 5:  // click wait
      GameState.waitState = WaitState::Click;
      return StepEnd::Stop;
    case 1:  // message line
      r.Str();
      if (GameState.gameMode == GameMode::StaffRoll) return StepEnd::Stop;
      CheckRead();
      return StepEnd::Next;
    case 12:  // name lines
    case 13:
      ReadLayout(r, kInfo[op].operands);
      CheckRead();
      return StepEnd::Next;
    case 16:  // backgrounds: a transition ends the tick
    case 17:
      if (ReadLayoutKeeping(r, "ft", 0) == 0) return StepEnd::Next;
      GameState.stopAfterStep = 1;
      return StepEnd::Stop;
    case 18: {  // SPR: fx, n, n names
      r.Fx();
      const int n = r.Byte();
      for (int i = 0; i < n && !r.truncated; ++i) r.Str();
      return StepEnd::Next;
    }
    case 43: {  // BRING: speed, n, n bytes
      r.Byte();
      const int n = r.Byte();
      for (int i = 0; i < n && !r.truncated; ++i) r.Byte();
      return StepEnd::Next;
    }
    case 57:  // WATCH: 255 on, 254 off, else slot and variable
      if (const int n = r.Byte(); n != 255 && n != 254) r.Var();
      return StepEnd::Next;
    case 65:  // ANIM
    case 72:  // VSYNC
      ReadLayout(r, kInfo[op].operands);
      if (op == 72) GameState.extraSteps = 0;
      GameState.stopAfterStep = 1;
      return StepEnd::Stop;
    case 71:  // FACE: extra when shown without transition
      return ReadLayoutKeeping(r, "bt", 0) == 0 ? StepEnd::Extra : StepEnd::Next;
    case 73: {  // OBJ: count, count variables
      const int n = r.Byte();
      for (int i = 0; i < n && !r.truncated; ++i) r.Var();
      return StepEnd::Next;
    }
    case 99:  // BGZOOM: extra when the duration is 0
      return ReadLayoutKeeping(r, "ssss", 1) == 0 ? StepEnd::Extra : StepEnd::Next;
    case 104:  // SET_SPR: form, and for forms 0..2 n values
      if (r.Byte() <= 2) {
        const int n = r.Byte();
        for (int i = 0; i < n && !r.truncated; ++i) r.Short();
      }
      return StepEnd::Next;
    case 112: {  // FLAGSET2: bank, n, first, n values
      r.Byte();
      const int n = r.Byte();
      r.Word();
      for (int i = 0; i < n && !r.truncated; ++i) r.Short();
      return StepEnd::Next;
    }
    case 116: {  // SYNC: delay, form, then by form
      r.Word();
      static constexpr const char* kSyncForms[] = {"", "tww", "tw", "t", "tw", "t", ""};
      const int form = r.Byte();
      if (form < static_cast<int>(std::size(kSyncForms))) ReadLayout(r, kSyncForms[form]);
      return StepEnd::Next;
    }
    default:
      ReadLayout(r, kInfo[op].operands);
      return kInfo[op].end;
  }
}

void ResetCommandTable() { CommandTable.fill(&SkipCommand); }

bool IsCoreOpcode(int opcode) {
  switch (opcode) {
    case 6:
    case 8:
    case 9:
    case 10:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 41:
    case 42:
    case 52:
    case 67:
    case 108:
      return true;
    default:
      return false;
  }
}

}  // namespace orvo
