#include "script/commands.h"

#include <array>
#include <string_view>

#include "script/interpreter.h"
#include "script/script_error.h"
#include "state/engine/global.h"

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

// Variable tokens (0..234) take one more byte, constants 1, 2 or 4.
void SkipExpression(OperandReader& r) {
  for (uint8_t t = r.Byte(); t != 255 && !r.truncated; t = r.Byte()) {
    if (t <= 235) {
      r.Byte();
    } else if (t == 236) {
      r.Word();
    } else if (t == 237) {
      r.Long();
    }
  }
}

// A str operand whose text nobody uses: only its index is checked.
void CheckStringIndex(const OperandReader& r, int16_t index) {
  if (index != -1 && (index < 0 || static_cast<size_t>(index) >= r.slot->strings.size()))
    ReportScriptError(ScriptMessage::kStringIndex);
}

void SkipString(OperandReader& r) {
  const int16_t index = r.Short();
  if (!r.truncated) CheckStringIndex(r, index);
}

// One operand of a lower-case letter of OpcodeTable; its value (0 for str
// and expr).
inline int32_t ReadOperand(OperandReader& r, char letter) {
  switch (letter) {
    case 'b':
    case 'f':
    case 'n':
      return r.Byte();
    case 'w':
    case 'v':
    case 'o':
      return r.Word();
    case 's':
      return r.Short();
    case 'l':
      return r.Long();
    case 't':
      SkipString(r);
      return 0;
    case 'e':
      SkipExpression(r);
      return 0;
    default:
      return 0;
  }
}

// Reads the operands of `letters`; the value of the last one read.
int32_t ReadLetters(OperandReader& r, std::string_view letters) {
  int32_t count = 0, last = 0;
  for (const char c : letters) {
    if (c >= 'A' && c <= 'Z') {
      const char kind = static_cast<char>(c - 'A' + 'a');
      for (int32_t i = 0; i < count && !r.truncated; ++i) last = ReadOperand(r, kind);
    } else {
      last = ReadOperand(r, c);
      if (c == 'n') count = last;
    }
  }
  return last;
}

// A plain layout of fixed-size operands is read in one step: its bytes, and
// where its str operands sit (their indices are still checked).
struct FixedOperands {
  int32_t size = -1;  // -1: counted, form-dependent or expression operands
  int32_t strings = 0;
  std::array<uint8_t, 4> stringAt{};
};

constexpr FixedOperands Fixed(const OpcodeInfo& info) {
  FixedOperands fixed;
  if (info.layout != LayoutKind::Plain) return fixed;
  int32_t size = 0;
  for (const char c : info.operands) {
    switch (c) {
      case 'b':
      case 'f':
        size += 1;
        break;
      case 'w':
      case 'v':
      case 'o':
      case 's':
        size += 2;
        break;
      case 'l':
        size += 4;
        break;
      case 't':
        if (fixed.strings == static_cast<int32_t>(fixed.stringAt.size())) return fixed;
        fixed.stringAt[static_cast<size_t>(fixed.strings++)] = static_cast<uint8_t>(size);
        size += 2;
        break;
      default:
        return fixed;
    }
  }
  fixed.size = size;
  return fixed;
}

constexpr std::array<FixedOperands, 256> kFixedOperands = [] {
  std::array<FixedOperands, 256> table{};
  for (size_t op = 0; op < table.size(); ++op) table[op] = Fixed(OpcodeTable[op]);
  return table;
}();

// A copy of the reader on the instruction's first operand, to look at
// operands already read.
OperandReader FirstOperand(const OperandReader& r) {
  OperandReader at = r;
  at.pc = r.start + 4;
  return at;
}

}  // namespace

void ReadOperands(OperandReader& r) {
  const FixedOperands& fixed = kFixedOperands[r.opcode];
  if (fixed.size >= 0 && r.pc + static_cast<uint32_t>(fixed.size) <= r.Limit()) {
    const uint8_t* operands = &r.slot->code[r.pc];
    r.pc += static_cast<uint32_t>(fixed.size);
    for (int32_t i = 0; i < fixed.strings; ++i) {
      const uint8_t* p = operands + fixed.stringAt[static_cast<size_t>(i)];
      CheckStringIndex(r, static_cast<int16_t>(p[0] | (p[1] << 8)));
    }
    return;
  }
  const OpcodeInfo& info = OpcodeTable[r.opcode];
  const int32_t form = ReadLetters(r, info.operands);
  if (r.truncated) return;
  switch (info.layout) {
    case LayoutKind::Watch:
      if (form != 255 && form != 254) r.Var();
      break;
    case LayoutKind::SpriteTable:
      if (form <= kLastSpriteTableForm) ReadLetters(r, kSpriteTableValues);
      break;
    case LayoutKind::Sync:
      if (static_cast<size_t>(form) < kSyncFormOperands.size())
        ReadLetters(r, kSyncFormOperands[static_cast<size_t>(form)]);
      break;
    default:
      break;
  }
}

int SkipCommand(OperandReader& r) {
  ReadOperands(r);
  if (r.truncated) return StepEnd::Next;  // the interpreter stops the script
  switch (r.opcode) {
    case Opcode::Text:
      if (GameState.gameMode == GameMode::StaffRoll) return StepEnd::Stop;
      CheckRead();
      break;
    case Opcode::PlayerName:
    case Opcode::Name:
      CheckRead();
      break;
    case Opcode::PageWait:  // the message layout adds its auto-advance countdown
      GameState.waitState = WaitState::MessageClick;
      break;
    case Opcode::ClickWait:
      GameState.waitState = WaitState::Click;
      break;
    case Opcode::Bg:  // a background without transition lets the script go on
    case Opcode::BgKeep:
      if (FirstOperand(r).Fx() == 0) return StepEnd::Next;
      break;
    case Opcode::Face:  // a face shown without transition: extra
      if (FirstOperand(r).Byte() == 0) return StepEnd::Extra;
      break;
    case Opcode::BgZoom: {  // a zoom without duration: extra
      OperandReader at = FirstOperand(r);
      at.Short();
      if (at.Short() == 0) return StepEnd::Extra;
      break;
    }
    case Opcode::Vsync:
      GameState.extraSteps = 0;
      break;
    default:
      break;
  }
  return OpcodeTable[r.opcode].end;
}

void ResetCommandTable() { CommandTable.fill(&SkipCommand); }

}  // namespace orvo
