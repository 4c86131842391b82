// End to end: a game quick-saves with the S key and ends; a second run
// quick-loads with the L key and plays on to the very state a run that
// never stopped reaches. Read messages stay read across runs. Built with the
// project's tools and run headless; judged by state files and frames.
//
// The game is built from the source folder WriteSource makes; BuildGame
// takes any source folder (the demo's, say, with the input frames below
// moved to its pages) and the runs play it the same way.
#include <gtest/gtest.h>

#include <filesystem>

#include "choice_view.h"
#include "platform/render/soft_image.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlue = 0xFF0000FF, kWindow = 0xFF306090;
constexpr uint32_t kUnread = 0xFFFF0000, kRead = 0xFF00FF00;

constexpr const char* kConfig =
    "gameTitle = \"Saves\"\nscreenSizeCode = 0\nfontType = 1\nfontSize = 24\n"
    "textWaitMode = 0\ndefaultG67 = 255\ndefaultG54 = 1\n"
    "textColours = 0xFF0000, 0x00FF00\n"
    "textWindow0.charPitch = 24\ntextWindow0.linePitch = 36\n"
    "textWindow0.charsPerLine = 24\ntextWindow0.rowsPerPage = 3\n"
    "textWindow0.x = 20\ntextWindow0.y = 320\n"
    "textWindow0.textOffsetX = 20\ntextWindow0.textOffsetY = 16\n"
    "textWindow0.textAreaWidth = 580\ntextWindow0.textAreaHeight = 130\n"
    "saveScreen.thumbnailWidth = 32\nsaveScreen.thumbnailHeight = 24\n"
    "saveScreen.quickSavePage = 10\n";

// Three pages; the quick save is made while the second waits.
constexpr const char* kScript =
    "; saves\n@TITLEMODE 0\n@BG BLUE,0\n!V1=7\nあいうえお\n!D2=300\nかきくけこ\n"
    "!V2=8\nさしすせそ\n@STOP\n";

// Page 1 is typed well before the click at 40, page 2 before S at 70.
constexpr int kFirstClick = 40, kSaveKey = 70, kSavingRunFrames = 80;
// The run that never stops clicks on at 110, once the quick-save notice
// has gone; the resumed run loads at 10
// and clicks at 40: both are judged 30 frames after their last click.
constexpr int kLastClick = 110, kLoadKey = 10, kResumedClick = 40, kJudgedAfter = 30;

class SaveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::ScratchDir();
    BuildGame(WriteSource());
  }

  // Three pages of text over a blue background, a quick-save page.
  fs::path WriteSource() const {
    const fs::path source = dir_ / "src";
    test::WriteText(source / "config.ini", kConfig);
    test::WriteText(source / "scripts" / "_DEF.S", "; definitions\n");
    test::WriteText(source / "scripts" / "_start.S", kScript);
    fs::create_directories(source / "gra");
    EXPECT_TRUE(platform::WritePng(test::SolidImage(640, 480, kBlue), source / "gra" / "BLUE.png"));
    EXPECT_TRUE(
        platform::WritePng(test::SolidImage(600, 140, kWindow), source / "gra" / "sys_tw.png"));
    return source;
  }

  void BuildGame(const fs::path& source) {
    built_ = dir_ / "built";
    std::string out;
    ASSERT_EQ(test::RunOrvo({"build-game", source.string(), built_.string(), "--encoding", "utf-8"},
                            &out),
              0)
        << out;
  }

  // A fresh copy of the built game (its save folder inside it).
  fs::path NewGame(const std::string& name) const {
    const fs::path game = dir_ / name;
    fs::copy(built_, game, fs::copy_options::recursive);
    return game;
  }

  // Runs `game` for `frames` with the input lines, writing the state and the
  // frame of `judged`.
  void Run(const fs::path& game, int frames, const std::string& input, int judged,
           const std::string& tag) const {
    const fs::path inputFile = dir_ / (tag + ".input");
    test::WriteText(inputFile, input);
    std::string out;
    ASSERT_EQ(test::RunOrvo(
                  {"run", game.string(), "--headless", "--frames", std::to_string(frames),
                   "--input", inputFile.string(), "--settings", (dir_ / (tag + ".ini")).string(),
                   "--state", std::to_string(judged) + ":" + StatePath(tag).string(), "--shot",
                   std::to_string(judged) + ":" + ShotPath(tag).string()},
                  &out),
              0)
        << out;
  }
  fs::path StatePath(const std::string& tag) const { return dir_ / (tag + ".json"); }
  fs::path ShotPath(const std::string& tag) const { return dir_ / (tag + ".png"); }

  std::string State(const std::string& tag) const {
    const auto bytes = test::ReadFile(StatePath(tag));
    return std::string(bytes.begin(), bytes.end());
  }
  // The state without its frame number.
  std::string StateWithoutFrame(const std::string& tag) const {
    return test::StateWithoutFrame(State(tag));
  }
  static std::string Input(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }
  static std::string Click(int frame) { return std::to_string(frame) + " click 320 100"; }
  static std::string Key(int frame, const char* name) {
    return std::to_string(frame) + " key " + name;
  }

  fs::path dir_, built_;
};

TEST_F(SaveRun, AQuickLoadInANewRunReachesTheStateOfARunThatNeverStopped) {
  const int judged = kLastClick + kJudgedAfter;
  const fs::path whole = NewGame("whole");
  Run(whole, judged + 1, Input({Click(kFirstClick), Key(kSaveKey, "S"), Click(kLastClick)}), judged,
      "whole");

  const fs::path saved = NewGame("saved");
  Run(saved, kSavingRunFrames, Input({Click(kFirstClick), Key(kSaveKey, "S")}),
      kSavingRunFrames - 1, "saving");
  ASSERT_TRUE(fs::exists(saved / "save" / "save91.sav"));
  ASSERT_TRUE(fs::exists(saved / "save" / "save00.sav"));
  const std::string atSave = State("saving");
  EXPECT_NE(atSave.find("\"message\": \"かきくけこ\""), std::string::npos) << atSave;

  const int resumedJudged = kResumedClick + kJudgedAfter;
  Run(saved, resumedJudged + 1, Input({Key(kLoadKey, "L"), Click(kResumedClick)}), resumedJudged,
      "resumed");
  const std::string wholeState = StateWithoutFrame("whole");
  EXPECT_NE(wholeState.find("\"message\": \"さしすせそ\""), std::string::npos) << wholeState;
  EXPECT_NE(wholeState.find("\"V2\": 8"), std::string::npos) << wholeState;
  EXPECT_EQ(StateWithoutFrame("resumed"), wholeState);
  EXPECT_EQ(test::ReadFile(ShotPath("resumed")), test::ReadFile(ShotPath("whole")));
}

// The first glyph cell's pixels: how many are in each text colour.
int PixelsOf(const platform::SoftImage& frame, uint32_t colour) {
  int n = 0;
  for (int y = 336; y < 336 + 36; ++y)
    for (int x = 40; x < 40 + 24; ++x) n += frame.at(x, y) == colour;
  return n;
}

TEST_F(SaveRun, TextReadInOneRunShowsAsReadInTheNext) {
  const fs::path game = NewGame("reader");
  Run(game, 12, "", 11, "first");
  platform::SoftImage first;
  ASSERT_TRUE(platform::DecodeImageFile(test::ReadFile(ShotPath("first")), &first));
  EXPECT_GT(PixelsOf(first, kUnread), 0);
  EXPECT_EQ(PixelsOf(first, kRead), 0);
  Run(game, 12, "", 11, "second");
  platform::SoftImage second;
  ASSERT_TRUE(platform::DecodeImageFile(test::ReadFile(ShotPath("second")), &second));
  EXPECT_GT(PixelsOf(second, kRead), 0);
  EXPECT_EQ(PixelsOf(second, kUnread), 0);
  EXPECT_NE(State("second").find("\"S809\": 1"), std::string::npos) << State("second");
}

}  // namespace
}  // namespace orvo
