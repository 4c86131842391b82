/*
 * Calls the config command directly with its argument list, on files in a scratch folder. One test
 * builds a binary config from text and dumps it back to text; the other pins the exact error
 * output and the nonzero results.
 */
#include "tools/config_tool.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvo {
namespace {

TEST(ConfigTool, BuildThenDump) {
  auto dir = test::ScratchDir();
  test::WriteText(dir / "game.ini", "gameTitle = \"Demo\"\nscreenSizeCode = 3\n");
  ASSERT_EQ(
      RunConfigCommand({"build", (dir / "game.ini").string(), (dir / "_CONFIG.OVD").string()}), 0);
  auto bytes = test::ReadFile(dir / "_CONFIG.OVD");
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(bytes[0], 'D');
  // The value 3 given for screenSizeCode is stored at byte 520.
  EXPECT_EQ(bytes[520], 3);

  testing::internal::CaptureStdout();
  EXPECT_EQ(RunConfigCommand({"dump", (dir / "_CONFIG.OVD").string()}), 0);
  std::string text = testing::internal::GetCapturedStdout();
  // The leading newline ties the match to a whole line, so a longer key ending in the same name
  // cannot match.
  EXPECT_NE(text.find("\ngameTitle = \"Demo\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nscreenSizeCode = 3\n"), std::string::npos);
}

TEST(ConfigTool, ErrorsNameTheLineAndFail) {
  auto dir = test::ScratchDir();
  const std::string ini = (dir / "bad.ini").string();
  // Every error is reported, each at its line.
  test::WriteText(ini,
                  "gameTitle = \"Demo\"\nfontSize = 999\n# fine\nnoSuchKey = 1\nfontType = 1\n"
                  "fontType = 0\n");
  testing::internal::CaptureStderr();
  EXPECT_NE(RunConfigCommand({"build", ini, (dir / "out").string()}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ini + ":2: error: fontSize: 999 is out of range 0..255\n" + ini +
                ":4: error: unknown key 'noSuchKey'\n" + ini +
                ":6: error: 'fontType' is given twice\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  EXPECT_NE(RunConfigCommand({"dump", (dir / "missing").string()}), 0);
  EXPECT_NE(RunConfigCommand({"frobnicate"}), 0);
}

}  // namespace
}  // namespace orvo
