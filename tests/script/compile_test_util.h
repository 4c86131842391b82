#pragma once
// Compiles inline source and takes the image apart again, so that compiler
// tests can state instructions, strings and labels instead of raw offsets.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compile.h"
#include "script/image/image.h"

namespace orvo::test {

struct Instruction {
  uint32_t offset = 0;
  int line = 0;
  std::vector<uint8_t> body;  // opcode and operands
  bool operator==(const Instruction& o) const { return line == o.line && body == o.body; }
};

struct Compiled {
  CompileResult result;
  ScriptImageHeader header;
  std::vector<uint8_t> code;  // codeSize bytes, the closing 0 included
  std::vector<std::string> strings;
  std::vector<std::string> labels;
  std::vector<uint16_t> labelOffsets;
  std::vector<Instruction> instructions;
  // Every message as the tool prints it, one a line (for failure output).
  std::string messages;
  std::vector<std::string> MessageTexts() const;
};

// Compiles `source` (CP932) as script "T". Fails the running test when the
// image does not unpack or walking it by length does not end on the closing
// 0 byte.
Compiled CompileSource(std::string_view source, CompileOptions options = {},
                       const MacroTable& defs = {});

// Little-endian bytes of a 16-bit operand.
inline std::vector<uint8_t> U16(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
// Concatenates byte groups: Bytes({16, 1}, U16(0)).
std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts);

// Text of instructions for failure output: "line: op operands".
std::string Describe(const std::vector<Instruction>& list);

}  // namespace orvo::test
