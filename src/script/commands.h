#pragma once
// The operand reader over a slot's code and the table through which the
// interpreter hands every command it does not run itself (pictures, text,
// sound, screens ...) to its subsystem.
//
// Instruction layout: u16 line, u8 length (opcode included), u8 opcode,
// operands. A handler is entered with the reader on the first operand and
// consumes all of the instruction's operands; where the reader stands when
// it returns is where the script goes on. The developer configuration
// reports a reader that stops short of the instruction's end or passes it
// (the handler and OpcodeTable disagree) and goes on at the instruction's
// end. Every read is checked against the code size: a read past it gives 0
// and marks the reader truncated, and the interpreter then reports the
// script as broken and stops it.
#include <array>
#include <cstdint>
#include <string>

#include "script/image/image.h"
#include "script/image/opcodes.h"

namespace orvo {

struct OperandReader {
  ScriptSlot* slot = nullptr;
  int slotIndex = 0;
  uint32_t start = 0;  // offset of the instruction's `line` field
  uint32_t pc = 0;     // next byte to read
  uint8_t opcode = 0;
  uint8_t length = 0;
  bool truncated = false;

  // Readable bytes: the code area, never more than the buffer holds.
  uint32_t Limit() const { return CodeLimit(*slot); }
  uint32_t InstructionEnd() const { return start + 3 + length; }
  // The instruction's `line` field (its 0-based source line); 0 when the
  // field lies past the code.
  int32_t InstructionLine() const {
    if (start + 1 >= Limit()) return 0;
    return slot->code[start] | slot->code[start + 1] << 8;
  }

  uint8_t Byte() {
    if (pc >= Limit()) {
      truncated = true;
      return 0;
    }
    return slot->code[pc++];
  }
  uint16_t Word();
  int16_t Short();
  int32_t Long();
  // The text of a `str` operand; -1 gives "", an index outside the string
  // table reports and gives "".
  std::string Str();
  uint16_t Var() { return Word(); }
  uint16_t Target() { return Word(); }
  uint8_t Fx() { return Byte(); }
};

using CommandHandler = int (*)(OperandReader&);

// One entry per opcode. Entries of the opcodes the interpreter runs itself
// (control flow, assignment) are never called. By default an entry consumes
// its operands as OpcodeTable says, does nothing else and ends the step as
// that command normally ends it.
extern std::array<CommandHandler, 256> CommandTable;

// The default entry for every opcode (start-up and tests).
void ResetCommandTable();
// The default handler itself, for subsystems that wrap it.
[[nodiscard]] int SkipCommand(OperandReader& reader);

// Reads the operands of the reader's instruction by its opcode's layout in
// OpcodeTable, from the first operand on.
void ReadOperands(OperandReader& reader);

}  // namespace orvo
