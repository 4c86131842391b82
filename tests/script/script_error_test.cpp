/*
 * Checks how script errors are reported: each report is kept in the global list, while repeats at
 * the same place are thinned out on the terminal. Both tests clear that list and the source name
 * before they report.
 */
#include "script/script_error.h"

#include <gtest/gtest.h>

#include <string>

#include "script/image/image.h"
#include "script/interpreter.h"

namespace orvo {
namespace {

// A report made every frame reaches the terminal once, then at its 10th,
// 100th, ... time with its count; the error list keeps every one.
TEST(ScriptErrorReport, RepeatsAtOnePlaceAreCountedOnTheTerminalAndAllKept) {
  ClearScriptErrors();
  SetScriptErrorEcho(true);
  SetScriptErrorSource("");
  ScriptSlots[0].currentLine = 4;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 120; ++i) ReportScriptError("A");
  ReportScriptError("B");
  ScriptSlots[0].currentLine = 5;
  ReportScriptError("A");
  const std::string out = testing::internal::GetCapturedStderr();
  const std::string name = MainScriptName();
  EXPECT_EQ(out, name + ".S(4): A [" + name + ".S line 5]\n" +  //
                     name + ".S(4): A (10 times)\n" +           //
                     name + ".S(4): A (100 times)\n" +          //
                     name + ".S(4): B [" + name + ".S line 5]\n" + name + ".S(5): A [" + name +
                     ".S line 6]\n");
  // All of them are kept: 120 + 1 + 1 = 122.
  EXPECT_EQ(ScriptErrors().size(), 122u);
  ClearScriptErrors();
}

TEST(ScriptErrorReport, AStartUpFileNamesTheReportInPlaceOfAScriptLine) {
  ClearScriptErrors();
  SetScriptErrorSource("ov_scr.ovd");
  ReportMissingScript("_start");
  SetScriptErrorSource("");
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_EQ(ScriptErrors()[0],
            "ov_scr.ovd: \x83X\x83N\x83\x8A\x83v\x83g(_start)\x82\xAA\x82\xC8\x82\xA2");
  ClearScriptErrors();
}

}  // namespace
}  // namespace orvo
