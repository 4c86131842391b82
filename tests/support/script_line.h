#pragma once
// One script line compiled and its first instruction run through the command
// table, for the tests of the libraries whose commands the table holds.
// Script slots must be allocated (AllocateScriptSlots).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "script/commands.h"
#include "script/compile.h"
#include "script/image/image.h"

namespace orvo::test {

// The step end. The handler must consume the instruction exactly.
inline int RunScriptLine(std::string_view line) {
  const CompileResult c = CompileScript("T", line, {}, {});
  ScriptSlot& slot = ScriptSlots[0];
  std::string error;
  EXPECT_TRUE(UnpackImage(c.image, slot, &error)) << error;
  OperandReader r;
  r.slot = &slot;
  r.start = 0;
  r.length = slot.code[2];
  r.opcode = slot.code[3];
  r.pc = 4;
  const int end = CommandTable[r.opcode](r);
  EXPECT_FALSE(r.truncated) << line;
  EXPECT_EQ(r.pc, r.InstructionEnd()) << line;
  return end;
}

}  // namespace orvo::test
