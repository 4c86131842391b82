// End to end: a game types its message into the window, glyph by glyph at
// the text speed, shows the click-wait icon once the page is typed, and
// goes on to the next page after a click. Built with the project's tools,
// run headless with the installed Japanese font, judged by frames and state
// files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/render/soft_image.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlue = 0xFF0000FF, kWindow = 0xFF306090, kPlate = 0xFF00C000;
constexpr uint32_t kMagenta = 0xFFFF00FF, kYellow = 0xFFFFFF00;

// The window at (20, 320); text from (40, 336), 24 pixels a character,
// glyphs 12 pixels below the row's top.
constexpr int kTextX = 40, kTextY = 336 + 12, kPitch = 24;
// The click-wait icon at window + (560, 100).
constexpr int kIconX = 580, kIconY = 420;

constexpr const char* kConfig =
    "gameTitle = \"Message\"\nscreenSizeCode = 0\nfontType = 1\nfontSize = 24\n"
    "nameBracketMode = 1\ntextWaitMode = 0\ndefaultG67 = 255\n"
    "textWindow0.charPitch = 24\ntextWindow0.linePitch = 36\n"
    "textWindow0.charsPerLine = 24\ntextWindow0.rowsPerPage = 3\n"
    "textWindow0.x = 20\ntextWindow0.y = 320\n"
    "textWindow0.textOffsetX = 20\ntextWindow0.textOffsetY = 16\n"
    "textWindow0.textAreaWidth = 580\ntextWindow0.textAreaHeight = 130\n"
    "namePlate.offsetX = 0\nnamePlate.offsetY = -34\n"
    "namePlate.imageWidth = 200\nnamePlate.imageHeight = 34\nnamePlate.nameX = 8\n"
    "clickWait.frameCount = 2\nclickWait.frameInterval = 8\n"
    "clickWait.x = 560\nclickWait.y = 100\n";

constexpr const char* kScript =
    "; message\n@BG BLUE,0\n【遥】\nあいうえお\n【湊】\nかきく\n@STOP\n";

class MessageRun : public ::testing::Test {
 protected:
  // Each test builds and runs the game in its own folder (tests run as
  // processes of their own, side by side).
  void SetUp() override {
    dir_ = test::ScratchDir();
    const fs::path source = dir_ / "src";
    game_ = dir_ / "game";
    test::WriteText(source / "config.ini", kConfig);
    test::WriteText(source / "scripts" / "_DEF.S", "; definitions\n");
    test::WriteText(source / "scripts" / "_start.S", kScript);
    platform::SoftImage icon = test::SolidImage(32, 16, kMagenta);
    for (int y = 0; y < 16; ++y)
      for (int x = 16; x < 32; ++x) icon.at(x, y) = kYellow;
    const std::map<std::string, platform::SoftImage> pictures = {
        {"BLUE", test::SolidImage(640, 480, kBlue)},
        {"sys_tw", test::SolidImage(600, 140, kWindow)},
        {"sys_np", test::SolidImage(120, 30, kPlate)},
        {"sys_clickw", icon},
    };
    fs::create_directories(source / "gra");
    for (const auto& [name, image] : pictures)
      ASSERT_TRUE(platform::WritePng(image, source / "gra" / (name + ".png")));
    std::string out;
    ASSERT_EQ(
        test::RunOrvo({"build-game", source.string(), game_.string(), "--encoding", "utf-8"}, &out),
        0)
        << out;
    test::WriteText(dir_ / "input.txt", "20 click 320 100\n");
    std::vector<std::string> args = {"run",
                                     game_.string(),
                                     "--headless",
                                     "--frames",
                                     "24",
                                     "--input",
                                     (dir_ / "input.txt").string()};
    for (int f : kKeep) {
      args.insert(args.end(), {"--shot", std::to_string(f) + ":" + Shot(f).string(), "--state",
                               std::to_string(f) + ":" + State(f).string()});
    }
    ASSERT_EQ(test::RunOrvo(args, &out), 0) << out;
  }
  fs::path Shot(int f) const { return dir_ / (std::to_string(f) + ".png"); }
  fs::path State(int f) const { return dir_ / (std::to_string(f) + ".json"); }

  platform::SoftImage Frame(int f) const {
    platform::SoftImage image;
    EXPECT_TRUE(platform::DecodeImageFile(test::ReadFile(Shot(f)), &image)) << f;
    return image;
  }
  std::string StateOf(int f) const {
    const auto bytes = test::ReadFile(State(f));
    return std::string(bytes.begin(), bytes.end());
  }
  static bool Has(const std::string& state, const std::string& part) {
    return state.find(part) != std::string::npos;
  }

  // The glyph cells of the first row that show anything over the window.
  static std::set<int> CellsDrawn(const platform::SoftImage& frame) {
    std::set<int> cells;
    for (int k = 0; k < 6; ++k)
      for (int y = kTextY; y < kTextY + 40 && cells.count(k) == 0; ++y)
        for (int x = kTextX + kPitch * k + 2; x < kTextX + kPitch * (k + 1) - 2; ++x)
          if ((frame.at(x, y) | 0xFF000000u) != kWindow) {
            cells.insert(k);
            break;
          }
    return cells;
  }

  static constexpr int kKeep[] = {0, 1, 2, 3, 4, 6, 8, 14, 15, 19, 20, 21};
  fs::path dir_, game_;
};

TEST_F(MessageRun, GlyphsAppearOneByOneAtTheTextSpeed) {
  // Text speed 100: each glyph starts 53 counter units after the one before
  // and the counters run down 33 a frame, from 255 + 53 for the first.
  const std::map<int, std::set<int>> expected = {{0, {}},
                                                 {1, {0}},
                                                 {2, {0}},
                                                 {3, {0, 1}},
                                                 {4, {0, 1, 2}},
                                                 {6, {0, 1, 2, 3}},
                                                 {8, {0, 1, 2, 3, 4}}};
  for (const auto& [f, cells] : expected) EXPECT_EQ(CellsDrawn(Frame(f)), cells) << "frame " << f;
  EXPECT_EQ(CellsDrawn(Frame(14)), (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(MessageRun, WindowAndNamePlateShowWithTheMessage) {
  const platform::SoftImage first = Frame(1);
  EXPECT_EQ(first.at(600, 450), kWindow);
  EXPECT_EQ(first.at(100, 300), kPlate);  // the plate above the window
  EXPECT_EQ(first.at(10, 10), kBlue);
  const std::string state = StateOf(1);
  EXPECT_TRUE(Has(state, "\"message\": \"あいうえお\"")) << state;
  EXPECT_TRUE(Has(state, "\"speaker\": \"遥\"")) << state;
  EXPECT_TRUE(Has(state, "\"typing\": true")) << state;
  EXPECT_TRUE(Has(state, "\"windowShown\": true")) << state;
}

TEST_F(MessageRun, ClickWaitIconOnceTyped) {
  EXPECT_TRUE(Has(StateOf(14), "\"typing\": true"));
  EXPECT_EQ(Frame(14).at(kIconX + 4, kIconY + 4), kWindow);
  EXPECT_TRUE(Has(StateOf(15), "\"typing\": false"));
  EXPECT_EQ(Frame(15).at(kIconX + 4, kIconY + 4), kMagenta);
  EXPECT_TRUE(Has(StateOf(19), "\"waitState\": 1"));
}

TEST_F(MessageRun, AClickClosesThePageAndTheNextOneStarts) {
  const std::string closed = StateOf(20);
  EXPECT_TRUE(Has(closed, "\"message\": \"\"")) << closed;
  EXPECT_TRUE(Has(closed, "\"waitState\": 0")) << closed;
  EXPECT_EQ(CellsDrawn(Frame(20)), (std::set<int>{}));
  const std::string next = StateOf(21);
  EXPECT_TRUE(Has(next, "\"message\": \"かきく\"")) << next;
  EXPECT_TRUE(Has(next, "\"speaker\": \"湊\"")) << next;
  EXPECT_TRUE(Has(next, "\"typing\": true")) << next;
  EXPECT_EQ(Frame(21).at(kIconX + 4, kIconY + 4), kWindow);
}

}  // namespace
}  // namespace orvo
