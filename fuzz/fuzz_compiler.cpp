// libFuzzer target: the script compiler on arbitrary source.
//
// Input: byte 0 picks the text-wait mode (bits 0-1) and the name-bracket
// mode (bits 2-3); the rest up to the first 0x01 byte is "_DEF", the rest
// after it the script. Whatever the source, the image must unpack, stay
// within 60000 code bytes, walk by length from instruction to instruction
// onto the closing 0, give every instruction exactly the operand bytes its
// opcode reads, and keep every block target inside the code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/compile.h"
#include "script/image/image.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Bytes of the expression starting at body[at], or -1 when it has no end.
int ExpressionSize(const uint8_t* body, int length, int at) {
  int i = at;
  while (i < length) {
    const uint8_t t = body[i];
    if (t == 255) return i + 1 - at;
    i += t < 235 ? 2 : t == 235 ? 2 : t == 236 ? 3 : t == 237 ? 5 : 1;
  }
  return -1;
}

// Operand bytes the opcode reads, -1 when they do not fit the body.
int OperandSize(const uint8_t* body, int length) {
  const uint8_t op = body[0];
  auto byteAt = [&](int i) { return i < length ? body[i] : 0; };
  auto expr = [&](int at) {
    const int n = ExpressionSize(body, length, 1 + at);
    return n < 0 ? -1 : at + n;
  };
  auto branches = [&](int head) { return head + 1 + 2 * byteAt(1 + head) + 2; };
  switch (op) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 24:
    case 30:
    case 31:
    case 32:
    case 40:
    case 49:
    case 50:
    case 54:
    case 67:
    case 72:
    case 78:
    case 83:
    case 84:
    case 89:
    case 107:
    case 113:
      return 0;
    case 7:
    case 19:
    case 23:
    case 39:
    case 45:
    case 48:
    case 51:
    case 55:
    case 60:
    case 66:
    case 68:
    case 69:
    case 74:
    case 79:
    case 88:
    case 92:
    case 115:
    case 12:
      return 1;
    case 1:
    case 2:
    case 13:
    case 14:
    case 20:
    case 21:
    case 25:
    case 27:
    case 28:
    case 36:
    case 37:
    case 38:
    case 44:
    case 46:
    case 47:
    case 65:
    case 70:
    case 77:
    case 90:
    case 93:
    case 95:
    case 96:
    case 106:
    case 108:
    case 110:
      return 2;
    case 8:
    case 9:
    case 16:
    case 17:
    case 22:
    case 26:
    case 53:
    case 56:
    case 71:
    case 97:
    case 109:
      return 3;
    case 75:
    case 86:
    case 101:
      return 4;
    case 35:
    case 94:
    case 100:
    case 103:
      return 5;
    case 76:
      return 6;
    case 80:
    case 81:
    case 82:
    case 85:
    case 87:
    case 111:
      return 7;
    case 59:
    case 99:
      return 8;
    case 102:
      return 9;
    case 61:
      return 10;
    case 91:
      return 22;
    case 6:
    case 29:
    case 41:
      return expr(0);
    case 10:
      return expr(2);
    case 18:
      return 2 + 2 * byteAt(2);
    case 33:
    case 34:
    case 52:
      return branches(2);
    case 42:
      return branches(0);
    case 43:
      return 2 + byteAt(2);
    case 57:
      return byteAt(1) >= 254 ? 1 : 3;
    case 73:
      return 1 + 2 * byteAt(1);
    case 104:
      return byteAt(1) == 3 ? 1 : 2 + 2 * byteAt(2);
    case 105:
      return 4;
    case 112:
      return 4 + 2 * byteAt(2);
    case 116: {
      constexpr int kByForm[] = {0, 6, 4, 2, 4, 2, 0};
      const uint8_t form = byteAt(3);
      return form < 7 ? 3 + kByForm[form] : -1;
    }
    default:
      return -1;  // the compiler writes no other opcode
  }
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void CheckTargets(const uint8_t* body, uint32_t codeSize) {
  auto inside = [&](const uint8_t* p) { Check(U16(p) < codeSize); };
  switch (body[0]) {
    case 8:
    case 9:
      inside(body + 2);
      break;
    case 33:
    case 34:
    case 52:
      for (int k = 0; k <= body[3]; ++k) inside(body + 4 + 2 * k);
      break;
    case 42:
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
    Check(OperandSize(body, length) == length - 1);
    CheckTargets(body, codeSize);
    pos += 3 + length;
  }
  Check(pos + 1 == codeSize);

  const std::vector<uint8_t> expression = orvo::CompileExpression(rest);
  Check(!expression.empty() && expression.back() == 255);
  return 0;
}
