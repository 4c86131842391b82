/*
 * Steps through a slot's code one instruction at a time and hands the callback its offset, line,
 * opcode and leading operands. The outer loop finds the next instruction from the length byte
 * alone, while a bounded cursor reads operands inside the current one. An operand list that stops
 * early at an expression therefore never shifts the walk.
 */
#include "tools/script_walk.h"

#include <algorithm>
#include <string_view>

#include "script/image/opcodes.h"

namespace orvo {

namespace {

// Reads little-endian values from pc up to end. A read that would pass end clears ok, gives 0 and
// leaves pc where it was.
struct Cursor {
  const ScriptSlot& slot;
  uint32_t pc;
  uint32_t end;
  bool ok = true;

  uint32_t Take(int bytes) {
    if (pc + static_cast<uint32_t>(bytes) > end) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t{slot.code[pc + i]} << (8 * i);
    pc += static_cast<uint32_t>(bytes);
    return v;
  }
};

// One operand of kind `letter`; false at an expression or the end.
bool ReadOperand(Cursor& c, char letter, WalkedInstruction* out) {
  switch (letter) {
    case 'b':
    case 'f':
    case 'n':
      out->numbers.push_back(static_cast<int32_t>(c.Take(1)));
      break;
    case 'w':
    case 'v':
    case 'o':
      out->numbers.push_back(static_cast<int32_t>(c.Take(2)));
      break;
    case 's':
      // Sign-extended, unlike 'w': the bytes FF FF give -1 here and 65535 there.
      out->numbers.push_back(static_cast<int16_t>(c.Take(2)));
      break;
    case 'l':
      out->numbers.push_back(static_cast<int32_t>(c.Take(4)));
      break;
    case 't': {
      // Read as signed, so FFFF is -1 and gives an empty string instead of an index past the
      // table.
      const auto index = static_cast<int16_t>(c.Take(2));
      out->strings.push_back(index >= 0 && static_cast<size_t>(index) < c.slot.strings.size()
                                 ? c.slot.strings[static_cast<size_t>(index)]
                                 : std::string());
      break;
    }
    default:  // 'e' and anything unknown
      return false;
  }
  return c.ok;
}

// An upper-case letter repeats its kind as often as the last count byte
// ("n") says.
void ReadOperands(Cursor& c, std::string_view letters, WalkedInstruction* out) {
  // Starts at 0, so an upper-case letter before the first 'n' reads nothing; "nB" with a count
  // byte of 3 reads three 'b' operands.
  int32_t count = 0;
  for (const char letter : letters) {
    if (letter >= 'A' && letter <= 'Z') {
      for (int32_t k = 0; k < count; ++k) {
        if (!ReadOperand(c, static_cast<char>(letter - 'A' + 'a'), out)) return;
      }
      continue;
    }
    if (!ReadOperand(c, letter, out)) return;
    if (letter == 'n') count = out->numbers.back();
  }
}

}  // namespace

void WalkInstructions(const ScriptSlot& slot,
                      const std::function<void(const WalkedInstruction&)>& visit) {
  const uint32_t limit = std::min<uint32_t>(slot.codeSize, static_cast<uint32_t>(slot.code.size()));
  for (uint32_t pc = 0; pc + 4 <= limit;) {
    // The length counts from the opcode byte at pc + 3: a length of 1 is an opcode without
    // operands, and the next instruction starts at pc + 4. A length of 0 would leave no opcode, so
    // it ends the walk.
    const uint32_t end = pc + 3 + slot.code[pc + 2];
    if (end > limit || slot.code[pc + 2] == 0) return;
    WalkedInstruction in;
    in.offset = pc;
    in.line = slot.code[pc] | (slot.code[pc + 1] << 8);
    in.opcode = slot.code[pc + 3];
    Cursor c{slot, pc + 4, end};
    ReadOperands(c, OpcodeTable[in.opcode].operands, &in);
    visit(in);
    pc = end;
  }
}

}  // namespace orvo
