// Choices and click maps played headless: every button is clicked where
// the state file says it is, a right click takes CANCEL, a hidden choice
// gets no button, and a click map's hot spot takes its branch.
#include <gtest/gtest.h>

#include <sstream>

#include "choice_view.h"
#include "game_fixture.h"
#include "platform/render/soft_image.h"

namespace orvo::test {
namespace {

constexpr char kChoiceScript[] = R"(; a choice with a hidden branch and a CANCEL branch
!V9=0
Which way?
@SELECT
{
<Left
!V1=1
:left
=
@GO left
<Right
!V1=2
:right
=
@GO right
<(V9=1)Secret
!V1=3
:secret
=
@GO secret
<Back
!V1=4
:back
=
@GO back
<CANCEL
!V1=5
:cancel
=
@GO cancel
}
)";

// The 0-based line a branch waits at: while its click wait (the line after
// the label) holds, the next instruction is the `@GO` after it.
int WaitLineAfter(const std::string& source, const std::string& label) {
  std::istringstream in(source);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n)
    if (line == label) return n + 2;
  return -1;
}

constexpr int kOpenFrame = 60;  // the choice is up and its transition over

// Each test builds its own copy: tests run in processes of their own, side
// by side.
class ChoiceRun : public ::testing::Test {
 protected:
  void SetUp() override { game = BuildGame({{"_start", kChoiceScript}}); }
  Game game;
};

TEST_F(ChoiceRun, ShowsTheVisibleChoicesOnly) {
  const std::string state = RunAndState(game, kOpenFrame);
  EXPECT_EQ(IntField(state, "gameMode"), 2);
  EXPECT_EQ(FlatMessage(state), "Which way?");  // a narrow window breaks the line
  const std::vector<ChoiceButton> buttons = ChoicesOf(state);
  ASSERT_EQ(buttons.size(), 3u) << state;
  EXPECT_EQ(buttons[0].text, "Left");
  EXPECT_EQ(buttons[1].text, "Right");
  EXPECT_EQ(buttons[2].text, "Back");
  EXPECT_GT(buttons[1].y, buttons[0].y);
  EXPECT_GT(buttons[0].w, 0);
}

struct Pick {
  const char* name;
  int button;  // index into the shown buttons; -1 right click
  int value;   // V1 the branch sets
  const char* label;
};

class ChoicePicks : public ChoiceRun, public ::testing::WithParamInterface<Pick> {};

TEST_P(ChoicePicks, ReachTheirBranch) {
  const Pick& p = GetParam();
  const std::vector<ChoiceButton> buttons = ChoicesOf(RunAndState(game, kOpenFrame));
  ASSERT_EQ(buttons.size(), 3u);
  std::string input;
  if (p.button >= 0) {
    const ChoiceButton& b = buttons[static_cast<size_t>(p.button)];
    input = std::to_string(kOpenFrame) + " move " + std::to_string(b.centreX()) + " " +
            std::to_string(b.centreY()) + "\n" + std::to_string(kOpenFrame + 5) + " click " +
            std::to_string(b.centreX()) + " " + std::to_string(b.centreY()) + "\n";
    const std::string hovering = RunAndState(game, kOpenFrame + 3, input);
    EXPECT_TRUE(ChoicesOf(hovering)[static_cast<size_t>(p.button)].hovered) << hovering;
  } else {
    input = std::to_string(kOpenFrame) + " rclick 5 5\n";
  }
  const std::string state = RunAndState(game, kOpenFrame + 40, input);
  EXPECT_EQ(IntField(state, "gameMode"), 1) << state;
  EXPECT_EQ(VarOf(state, "V1"), p.value) << state;
  EXPECT_EQ(IntField(state, "line"), WaitLineAfter(kChoiceScript, p.label)) << state;
  EXPECT_TRUE(ChoicesOf(state).empty());
  EXPECT_NE(state.find("\"errors\": []"), std::string::npos) << state;
}

INSTANTIATE_TEST_SUITE_P(ChoiceRun, ChoicePicks,
                         ::testing::Values(Pick{"left", 0, 1, ":left"},
                                           Pick{"right", 1, 2, ":right"},
                                           Pick{"back", 2, 4, ":back"},
                                           Pick{"cancelByRightClick", -1, 5, ":cancel"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ChoiceRun, WhereTheHiddenChoiceWouldBeNothingTakesTheClick) {
  const std::vector<ChoiceButton> buttons = ChoicesOf(RunAndState(game, kOpenFrame));
  ASSERT_EQ(buttons.size(), 3u);
  const int step = buttons[1].y - buttons[0].y;
  const ChoiceButton& last = buttons[2];
  const std::string x = std::to_string(last.centreX());
  const std::string below = std::to_string(last.centreY() + step);
  const std::string state = RunAndState(
      game, kOpenFrame + 40, std::to_string(kOpenFrame) + " click " + x + " " + below + "\n");
  EXPECT_EQ(IntField(state, "gameMode"), 2) << state;
  EXPECT_EQ(VarOf(state, "V1"), 0);
  EXPECT_EQ(ChoicesOf(state).size(), 3u);
}

TEST(ChoicePointer, MovesOntoTheFirstChoiceWhenTheSettingAsks) {
  const Game game = BuildGame({{"_start", std::string("!G60=1\n") + kChoiceScript}});
  const std::string state = RunAndState(game, kOpenFrame);
  const std::vector<ChoiceButton> buttons = ChoicesOf(state);
  ASSERT_EQ(buttons.size(), 3u) << state;
  EXPECT_TRUE(buttons[0].hovered) << state;  // no input moved it
  // Enter stands for a click where the pointer is.
  const std::string chosen =
      RunAndState(game, kOpenFrame + 40, std::to_string(kOpenFrame) + " key RETURN\n");
  EXPECT_EQ(VarOf(chosen, "V1"), 1) << chosen;
}

// A game with pictures: the town map and its lit twin.
Game BuildMapGame() {
  Game game;
  const std::filesystem::path dir = ScratchDir();
  game.source = dir / "src";
  game.folder = dir / "game";
  WriteText(game.source / "config.ini",
            "gameTitle = \"Test\"\nwindowTitle = \"Test\"\nscreenSizeCode = 0\n");
  WriteText(game.source / "scripts" / "_DEF.S", "; definitions\n");
  WriteText(game.source / "scripts" / "_MAP.S",
            "#RULE_MAP_OLD\n:TOWN\nTYPE,0\nGRA:MAPBASE,MAPLIT,2\n"
            "*,20,20,200,200\n0,300,20,500,200\n0,20,300,200,460\n");
  WriteText(game.source / "scripts" / "_start.S",
            "@BG BG_FIELD,0\n!V9=0\n@CLICKMAP town\n{\n<North\n!V1=1\n<(V9=1)Hidden\n!V1=2\n"
            "<South\n!V1=3\n}\n:done\n=\n@GO done\n");
  auto picture = [&](const char* name, uint32_t colour) {
    std::filesystem::create_directories(game.source / "gra");
    ASSERT_TRUE(platform::WritePng(SolidImage(640, 480, colour),
                                   game.source / "gra" / (std::string(name) + ".png")));
  };
  picture("MAPBASE", 0xFF204060);
  picture("MAPLIT", 0xFFFFD060);
  picture("BG_FIELD", 0xFF408040);
  std::string out;
  EXPECT_EQ(
      RunOrvo({"build-game", game.source.string(), game.folder.string(), "--encoding", "utf-8"},
              &out),
      0)
      << out;
  return game;
}

TEST(ClickMapRun, AHotSpotTakesItsBranchAndStaysLit) {
  const Game game = BuildMapGame();
  const std::string open = RunAndState(game, kOpenFrame);
  EXPECT_EQ(IntField(open, "gameMode"), 3) << open;
  const std::vector<ChoiceButton> spots = ChoicesOf(open);
  ASSERT_EQ(spots.size(), 2u) << open;  // the hidden branch's line is skipped
  EXPECT_EQ(spots[0].text, "North");
  EXPECT_EQ(spots[1].text, "South");
  EXPECT_EQ(spots[1].x, 20);  // the third line: the second was the hidden branch's
  EXPECT_EQ(spots[1].y, 300);

  const std::filesystem::path shot = game.folder / "hover.png";
  const std::string input = std::to_string(kOpenFrame) + " move 100 380\n" +
                            std::to_string(kOpenFrame + 10) + " click 100 380\n";
  const RunResult hover =
      RunHeadless(game, kOpenFrame + 5, input,
                  {"--shot", std::to_string(kOpenFrame + 4) + ":" + shot.string()});
  ASSERT_EQ(hover.status, 0) << hover.output;
  platform::SoftImage frame;
  ASSERT_TRUE(platform::DecodeImageFile(ReadFile(shot), &frame));
  EXPECT_EQ(frame.at(100, 380), 0xFFFFD060u);  // the hovered spot lit
  EXPECT_EQ(frame.at(100, 100), 0xFF204060u);  // the other one not
  EXPECT_EQ(frame.at(600, 400), 0xFF204060u);

  const std::string state = RunAndState(game, kOpenFrame + 40, input);
  EXPECT_EQ(IntField(state, "gameMode"), 1) << state;
  EXPECT_EQ(VarOf(state, "V1"), 3);
  // The map's picture, with the chosen spot lit, became the background.
  EXPECT_EQ(StringField(state, "background"), "MAPBASE");
  EXPECT_NE(state.find("\"errors\": []"), std::string::npos) << state;
}

}  // namespace
}  // namespace orvo::test
