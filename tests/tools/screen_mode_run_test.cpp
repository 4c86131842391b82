// End to end: the screen modes of a 640 x 480 game on the headless
// backend's virtual 1920 x 1080 desktop, judged by the state file, the
// frames and the stored mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/soft_image.h"
#include "support/test_support.h"
#include "tools/choice_view.h"
#include "tools/game_fixture.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

struct ModeRun {
  const char* name;
  std::string storedSettings;  // the settings file before the run ("" none)
  std::string input;
  int screenMode;
  std::string windowSize;
  int frameWidth, frameHeight;
  std::string storedAfter;  // a line the settings file holds after the run
};

class ScreenModeRun : public ::testing::TestWithParam<ModeRun> {};

TEST_P(ScreenModeRun, ShowsTheModeAndStoresIt) {
  const ModeRun& c = GetParam();
  test::Game game = test::BuildGame({{"_start", "; idle\n=\n"}},
                                    "registryKeyName = \"ModeTest\"\nregistrySection = \"M\"\n");
  const fs::path settings = game.folder / "settings.ini";
  if (!c.storedSettings.empty()) test::WriteText(settings, c.storedSettings);
  const fs::path shot = game.folder / "frame.png";
  const test::RunResult r = test::RunHeadless(
      game, 12, c.input, {"--settings", settings.string(), "--shot", "11:" + shot.string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(test::IntField(r.state, "screenMode"), c.screenMode) << r.state;
  test::ExpectHas(r.state, "\"windowSize\": " + c.windowSize);
  platform::SoftImage image;
  ASSERT_TRUE(platform::DecodeImageFile(test::ReadFile(shot), &image));
  EXPECT_EQ(image.width, c.frameWidth);
  EXPECT_EQ(image.height, c.frameHeight);
  const auto bytes = test::ReadFile(settings);
  test::ExpectHas(std::string(bytes.begin(), bytes.end()), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenModeRun,
    ::testing::Values(
        ModeRun{"WKeyMaximises", "", "3 key W\n", 2, "[1920, 1080]", 853, 480, "CFG_SCR=2"},
        ModeRun{"WKeyTwiceComesBack", "", "3 key W\n6 key W\n", 0, "[640, 480]", 640, 480,
                "CFG_SCR=0"},
        ModeRun{"StoredFullScreenAtStart", "[ModeTest/M]\nCFG_SCR=1\n", "", 1, "[1920, 1080]", 1024,
                768, "CFG_SCR=1"},
        ModeRun{"FullScreenOfTheSettingsSize", "[ModeTest/M]\nCFG_SCR=1\nFS_X=800\nFS_Y=600\n", "",
                1, "[1920, 1080]", 800, 600, "CFG_SCR=1"},
        ModeRun{"WKeyFromFullScreenMaximises", "[ModeTest/M]\nCFG_SCR=1\n", "3 key W\n", 2,
                "[1920, 1080]", 853, 480, "CFG_SCR=2"}),
    [](const auto& p) { return std::string(p.param.name); });

// In the full screen the game sits at an origin inside a larger frame; a
// click given in game pixels still lands on the button it names.
TEST(ScreenModeRun, AClickInTheFullScreenTakesTheButtonUnderIt) {
  test::Game game = test::BuildGame(
      {{"_start", "; a choice\nWhich?\n@SELECT\n{\n<Left\n!V1=1\n=\n<Right\n!V1=2\n=\n}\n"}},
      "registryKeyName = \"ModeTest\"\nregistrySection = \"M\"\n");
  const fs::path settings = game.folder / "settings.ini";
  test::WriteText(settings, "[ModeTest/M]\nCFG_SCR=1\n");
  const std::vector<std::string> more = {"--settings", settings.string()};
  const test::RunResult open = test::RunHeadless(game, 60, "", more);
  ASSERT_EQ(test::IntField(open.state, "screenMode"), 1) << open.state;
  const std::vector<test::ChoiceButton> buttons = test::ChoicesOf(open.state);
  ASSERT_EQ(buttons.size(), 2u) << open.state;
  const std::string at =
      std::to_string(buttons[1].centreX()) + " " + std::to_string(buttons[1].centreY());
  const test::RunResult r =
      test::RunHeadless(game, 100, "60 move " + at + "\n65 click " + at + "\n", more);
  EXPECT_EQ(test::VarOf(r.state, "V1"), 2) << r.state;
}

// Shift held at start-up puts a stored mode back to the window and ends the
// run with its notice.
TEST(ScreenModeRun, ShiftAtStartUpGoesBackToTheWindow) {
  test::Game game = test::BuildGame({{"_start", "; idle\n=\n"}},
                                    "registryKeyName = \"ModeTest\"\nregistrySection = \"M\"\n");
  const fs::path settings = game.folder / "settings.ini";
  test::WriteText(settings, "[ModeTest/M]\nCFG_SCR=2\n");
  const test::RunResult r =
      test::RunHeadless(game, 4, "0 keydown LSHIFT\n", {"--settings", settings.string()});
  const auto bytes = test::ReadFile(settings);
  test::ExpectHas(std::string(bytes.begin(), bytes.end()), "CFG_SCR=0");
}

}  // namespace
}  // namespace orvo
