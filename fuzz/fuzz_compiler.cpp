// libFuzzer target: the script compiler on arbitrary source.
//
// Input: byte 0 picks the text-wait mode (bits 0-1) and the name-bracket
// mode (bits 2-3); the rest up to the first 0x01 byte is "_DEF", the rest
// after it the script. Whatever the source, the image must unpack, stay
// within 60000 code bytes, walk by length from instruction to instruction
// onto the closing 0, give every instruction exactly the operands the
// interpreter's default reader reads for its opcode, and keep every block
// target inside the code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/commands.h"
#include "script/compile.h"
#include "script/image/image.h"
#include "script/image/opcodes.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void CheckTargets(const uint8_t* body, uint32_t codeSize) {
  auto inside = [&](const uint8_t* p) { Check(U16(p) < codeSize); };
  switch (body[0]) {
    case orvo::Opcode::BlockOpen:
    case orvo::Opcode::BlockClose:
      inside(body + 2);
      break;
    case orvo::Opcode::Select:
    case orvo::Opcode::ClickMap:
    case orvo::Opcode::Cjmp:
      for (int k = 0; k <= body[3]; ++k) inside(body + 4 + 2 * k);
      break;
    case orvo::Opcode::Switch:
      for (int k = 0; k <= body[1]; ++k) inside(body + 2 + 2 * k);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  orvo::CompileOptions options;
  options.textWaitMode = data[0] & 3;
  options.nameBracketMode = (data[0] >> 2) & 3;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view def;
  if (const size_t cut = rest.find('\x01'); cut != std::string_view::npos) {
    def = rest.substr(0, cut);
    rest = rest.substr(cut + 1);
  }
  const orvo::MacroTable globals = orvo::ReadGlobalDefinitions(def);
  const orvo::CompileResult result = orvo::CompileScript("F", rest, options, globals);

  orvo::ScriptImageHeader header;
  Check(orvo::ReadImageHeader(result.image, &header));
  Check(header.payloadSize + orvo::kImageHeaderSize == result.image.size());
  static orvo::ScriptSlot slot;
  std::string error;
  Check(orvo::UnpackImage(result.image, slot, &error));
  const uint32_t codeSize = slot.codeSize;
  Check(codeSize >= 1 && codeSize <= orvo::kMaxCodeSize && slot.code[codeSize - 1] == 0);
  for (size_t i = 0; i < slot.labelNames.size(); ++i) Check(slot.labelOffsets[i] < codeSize);

  uint32_t pos = 0;
  while (pos + 1 < codeSize) {
    Check(pos + 4 <= codeSize - 1);
    const int length = slot.code[pos + 2];
    Check(length >= 1 && pos + 3 + length <= codeSize - 1);
    const uint8_t* body = &slot.code[pos + 3];
    // Only opcodes of the table are written, each with exactly the
    // operands the interpreter's default reader reads.
    Check(!orvo::OpcodeTable[body[0]].name.empty());
    orvo::OperandReader reader;
    reader.slot = &slot;
    reader.start = pos;
    reader.length = static_cast<uint8_t>(length);
    reader.opcode = body[0];
    reader.pc = pos + 4;
    orvo::ReadOperands(reader);
    Check(!reader.truncated && reader.pc == reader.InstructionEnd());
    CheckTargets(body, codeSize);
    pos += 3 + length;
  }
  Check(pos + 1 == codeSize);

  const std::vector<uint8_t> expression = orvo::CompileExpression(rest);
  Check(!expression.empty() && expression.back() == 255);
  return 0;
}
