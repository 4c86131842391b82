/*
 * Runs the compiler on a source string, unpacks the resulting image and cuts its code into
 * instructions by their length bytes. CompileSource copies code, strings and labels out of a
 * temporary ScriptSlot into a Compiled, which the tests then compare with their expectations. If
 * unpacking or the walk goes wrong, it records a test failure and returns what it has filled so
 * far, so later fields can be empty.
 */
#include "script/compile_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orvo::test {

std::vector<std::string> Compiled::MessageTexts() const {
  std::vector<std::string> out;
  for (const CompileMessage& m : result.messages) out.push_back(m.text);
  return out;
}

Compiled CompileSource(std::string_view source, CompileOptions options, const MacroTable& defs) {
  Compiled c;
  c.result = CompileScript("T", source, options, defs);
  for (const CompileMessage& m : c.result.messages)
    c.messages += FormatCompileMessage("T", m) + "\n";
  const std::vector<uint8_t>& image = c.result.image;
  EXPECT_TRUE(ReadImageHeader(image, &c.header));
  EXPECT_EQ(c.header.payloadSize + kImageHeaderSize, image.size());
  ScriptSlot slot;
  std::string error;
  if (!UnpackImage(image, slot, &error)) {
    ADD_FAILURE() << "image does not unpack: " << error;
    return c;
  }
  c.code.assign(slot.code.begin(), slot.code.begin() + slot.codeSize);
  c.strings = slot.strings;
  c.labels = slot.labelNames;
  c.labelOffsets.assign(slot.labelOffsets.begin(), slot.labelOffsets.begin() + c.labels.size());

  size_t pos = 0;
  // The last byte is the closing 0 and no instruction, so the walk ends before it. Adding to pos
  // avoids size() - 1, which would wrap for empty code.
  while (pos + 1 < c.code.size()) {
    if (pos + 3 >= c.code.size()) {
      ADD_FAILURE() << "instruction header at " << pos << " passes the code";
      return c;
    }
    Instruction in;
    in.offset = static_cast<uint32_t>(pos);
    in.line = c.code[pos] | (c.code[pos + 1] << 8);
    const size_t length = c.code[pos + 2];
    // The length includes the opcode, so it is at least 1; the upper bound keeps a body from
    // taking in the closing 0.
    if (length == 0 || pos + 3 + length > c.code.size() - 1) {
      ADD_FAILURE() << "instruction at " << pos << " has length " << length;
      return c;
    }
    in.body.assign(c.code.begin() + pos + 3, c.code.begin() + pos + 3 + length);
    c.instructions.push_back(std::move(in));
    pos += 3 + length;
  }
  EXPECT_EQ(pos + 1, c.code.size()) << "walking by length misses the closing byte";
  EXPECT_TRUE(!c.code.empty() && c.code.back() == 0);
  EXPECT_LE(c.code.size(), kMaxCodeSize);
  return c;
}

std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::string Describe(const std::vector<Instruction>& list) {
  std::string out;
  for (const Instruction& in : list) {
    out += std::to_string(in.line) + ":";
    for (uint8_t b : in.body) out += " " + std::to_string(b);
    out += "\n";
  }
  return out;
}

}  // namespace orvo::test
