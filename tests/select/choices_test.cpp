// The choice screen: the column's layout, hover, the clicks that take a
// branch or the CANCEL branch, the decision blink and the screen's end.
#include "select/choices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "select_fixture.h"
#include "state/text/text_state.h"
#include "text/atlas_fixture.h"
#include "text/text_draw.h"

namespace orvo::test {
namespace {

class Choices : public SelectTest {
 protected:
  // Three choices A, B, C open, the column at centre y 240 with gap 20.
  void OpenThree(uint32_t cancelBody = 0) {
    Config.choice.centreY = 240;
    Config.choice.gap = 20;
    OpenBlock({{"A"}, {"B"}, {"C"}}, cancelBody);
    OpenChoices();
    ASSERT_EQ(GameState.gameMode, GameMode::Choice);
  }
  static const HotSpot& Spot(int i) { return HotSpots.spots[static_cast<size_t>(i)]; }
  void ClickOn(int i, int buttons = 1) {
    PointAt(Spot(i).left + 5, Spot(i).top + 5);
    MoveOverChoices();
    (void)PressOnChoices(buttons);
  }
};

TEST_F(Choices, ThreeButtonsStackRoundTheCentre) {
  OpenThree();
  ASSERT_EQ(HotSpots.count, 3);
  EXPECT_EQ(Spot(0).top, 150);
  EXPECT_EQ(Spot(1).top, 210);
  EXPECT_EQ(Spot(2).top, 270);
  EXPECT_EQ(Spot(2).bottom, 310);
  // Left x computed from the screen and kept for the next choice.
  EXPECT_EQ(Spot(0).left, 220);
  EXPECT_EQ(Spot(0).right, 420);
  EXPECT_EQ(Config.choice.leftX, 220);
}

TEST_F(Choices, UnsetCentreAndGapFollowTheWindow) {
  SystemFlags[S::messageWindowShown] = 1;
  OpenBlock({{"A"}, {"B"}});
  OpenChoices();
  EXPECT_EQ(Config.choice.gap, 20);
  EXPECT_EQ(Spot(0).top, 180 - 60);  // centre = window top / 2
  CloseChoices();
  SystemFlags[S::messageWindowShown] = 0;
  OpenChoices();
  EXPECT_EQ(Spot(0).top, 240 - 60);  // half the screen
}

TEST_F(Choices, AColumnOffTheScreenIsMovedOntoIt) {
  SystemFlags[S::messageWindowShown] = 1;
  Config.textWindow[0].y = 0;  // a window at the top: the centre would be 0
  OpenBlock({{"A"}, {"B"}, {"C"}});
  OpenChoices();
  EXPECT_EQ(Spot(0).top, 0);
  EXPECT_EQ(Spot(2).top, 120);
  CloseChoices();
  Config.choice.centreY = 470;
  OpenChoices();
  EXPECT_EQ(Spot(2).bottom, 480);
}

TEST_F(Choices, HiddenBranchGetsNoButton) {
  Config.choice.centreY = 240;
  OpenBlock({{"A"}, {"secret", false}, {"C"}});
  OpenChoices();
  ASSERT_EQ(HotSpots.count, 2);
  ClickOn(1);
  EXPECT_EQ(ScriptSlots[0].pc, BodyOf(2));  // C, the branch after the hidden one
}

TEST_F(Choices, HoverFollowsThePointer) {
  OpenThree();
  PointAt(300, 215);
  MoveOverChoices();
  EXPECT_EQ(HotSpots.hovered, 2);
  PointAt(300, 205);  // in the gap
  MoveOverChoices();
  EXPECT_EQ(HotSpots.hovered, 0);
  PointAt(420, 160);  // right edge is outside
  MoveOverChoices();
  EXPECT_EQ(HotSpots.hovered, 0);
}

struct ClickCase {
  const char* name;
  bool withCancel;
  int spot;     // spot pointed at, -1 none
  int buttons;  // 1 left, 2 right
  bool closes;
  uint32_t pc;
};

class ChoiceClicks : public Choices, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ChoiceClicks, TakeTheirBranch) {
  const ClickCase& c = GetParam();
  OpenThree(c.withCancel ? 777 : 0);
  if (c.spot >= 0) {
    ClickOn(c.spot, c.buttons);
  } else {
    PointAt(5, 5);
    MoveOverChoices();
    (void)PressOnChoices(c.buttons);
  }
  EXPECT_EQ(GameState.gameMode, c.closes ? GameMode::Script : GameMode::Choice);
  EXPECT_EQ(ScriptSlots[0].pc, c.pc);
  EXPECT_EQ(HotSpots.count, c.closes ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChoiceClicks,
    ::testing::Values(ClickCase{"first", false, 0, 1, true, BodyOf(0)},
                      ClickCase{"second", false, 1, 1, true, BodyOf(1)},
                      ClickCase{"third", false, 2, 1, true, BodyOf(2)},
                      ClickCase{"leftOutsideEveryButton", true, -1, 1, false, kOnSelect},
                      ClickCase{"rightTakesCancel", true, 1, 2, true, 777},
                      ClickCase{"rightWithoutCancelDoesNothing", false, 1, 2, false, kOnSelect}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Choices, BlinkSettingThreeRunsThirtyFramesEveryEight) {
  SystemFlags[S::choiceBlink] = 3;
  OpenThree();
  ClickOn(1);
  EXPECT_EQ(ScriptSlots[0].pc, BodyOf(1));
  std::string hidden;
  int frames = 0;
  while (GameState.gameMode == GameMode::Choice && frames < 100) {
    DrawChoices();
    ++frames;
    hidden += BlinkHidesChosen() ? '-' : '#';
  }
  EXPECT_EQ(frames, 30);
  // Countdowns 29 .. 1 after each frame's step, then the close.
  EXPECT_EQ(hidden, "-----########--------#########");
  EXPECT_EQ(HotSpots.count, 0);
}

struct BlinkCase {
  const char* name;
  int32_t setting;  // S choiceBlink
  int frames;       // of the blink, 0 = the screen closes on the click
  int longestHidden;
};

class ChoiceBlinks : public Choices, public ::testing::WithParamInterface<BlinkCase> {};

// Settings 1 and 2 blink every 4 frames, 3 and 4 every 8; any other value
// takes the branch at once.
TEST_P(ChoiceBlinks, RunForTheirSetting) {
  SystemFlags[S::choiceBlink] = GetParam().setting;
  OpenThree();
  ClickOn(0);
  EXPECT_EQ(ScriptSlots[0].pc, BodyOf(0));
  int frames = 0, run = 0, longest = 0;
  while (GameState.gameMode == GameMode::Choice && frames < 100) {
    DrawChoices();
    ++frames;
    run = BlinkHidesChosen() ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(frames, GetParam().frames);
  EXPECT_EQ(longest, GetParam().longestHidden);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
}

INSTANTIATE_TEST_SUITE_P(Settings, ChoiceBlinks,
                         ::testing::Values(BlinkCase{"none", 0, 0, 0}, BlinkCase{"one", 1, 20, 4},
                                           BlinkCase{"two", 2, 40, 4}, BlinkCase{"three", 3, 30, 8},
                                           BlinkCase{"four", 4, 50, 8}, BlinkCase{"five", 5, 0, 0}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Choices, ClicksDuringTheBlinkEndIt) {
  SystemFlags[S::choiceBlink] = 4;
  OpenThree();
  ClickOn(0);
  ASSERT_EQ(HotSpots.decisionCountdown, 50);
  PointAt(300, 215);
  MoveOverChoices();
  EXPECT_EQ(HotSpots.hovered, 1);  // no hover while deciding
  (void)PressOnChoices(2);         // right: the blink ends at the next frame
  EXPECT_EQ(GameState.gameMode, GameMode::Choice);
  DrawChoices();
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(ScriptSlots[0].pc, BodyOf(0));

  OpenThree();
  ClickOn(2);
  (void)PressOnChoices(1);  // left: at once
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(ScriptSlots[0].pc, BodyOf(2));
}

TEST_F(Choices, SkipModeEndsUnlessSkippingPastChoices) {
  for (int past : {0, 1}) {
    Variables.g[G::skipPastChoices] = past;
    MessageState.skip = 1;
    SystemFlags[S::skipHeld] = 1;
    OpenThree();
    ClickOn(0);
    EXPECT_EQ(MessageState.skip, past);
    EXPECT_EQ(SystemFlags[S::skipHeld], past);
  }
}

TEST_F(Choices, NothingToShowLeavesTheBlock) {
  OpenBlock({{"A", false}});
  OpenChoices();
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(ScriptSlots[0].pc, kBlockEnd);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  // Only a CANCEL branch: the screen opens, a right click takes it.
  OpenBlock({{"A", false}}, 555);
  OpenChoices();
  EXPECT_EQ(GameState.gameMode, GameMode::Choice);
  (void)PressOnChoices(2);
  EXPECT_EQ(ScriptSlots[0].pc, 555u);
}

TEST_F(Choices, PendingChoiceClearedDropsCancel) {
  OpenThree(777);
  ClearPendingChoice();
  CloseChoices();
  EXPECT_EQ(BranchBlock.cancelTarget, 0u);
  EXPECT_EQ(HotSpots.count, 0);
  EXPECT_EQ(HotSpots.hovered, 0);
}

TEST_F(Choices, TextImagesMadeAgainAfterALoss) {
  OpenThree();
  const int before = ChoiceScreen.texts[0].normal;
  ASSERT_GE(before, 0);
  RebuildChoiceImages();
  EXPECT_GE(ChoiceScreen.texts[0].normal, 0);
  EXPECT_GE(ChoiceScreen.texts[2].hover, 0);
  CloseChoices();
  EXPECT_EQ(ChoiceScreen.texts[0].normal, -1);
  EXPECT_EQ(ChoiceScreen.texts[0].normalSoft, -1);
}

// The button's text sits at the configured text offset from its top; 0
// (not set) is the top row itself.
class ChoiceTextRows : public AtlasTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ChoiceTextRows, StartAtTheConfiguredOffset) {
  SetUpSelectScreen();
  ASSERT_TRUE(SetUpGlyphAtlas());
  Config.textWindow[0].charPitch = 16;
  Config.choice.flags[0] = GetParam();
  SystemFlags[S::choiceColour] = -1;
  SelectTest::OpenBlock({{"AB"}});
  OpenChoices();
  const platform::SoftImage* made = platform::GetSoftImage(ChoiceScreen.texts[0].normalSoft);
  ASSERT_NE(made, nullptr);
  platform::SoftImage expected;
  expected.width = made->width;
  expected.height = made->height;
  expected.pixels.assign(made->pixels.size(), 0);
  ASSERT_TRUE(DrawCentredText(expected, "AB", GetParam(), 16, 0xFFFFFFFFu));
  EXPECT_EQ(made->pixels, expected.pixels);
  CloseChoices();
}

INSTANTIATE_TEST_SUITE_P(Offsets, ChoiceTextRows, ::testing::Values(0, 12));

}  // namespace
}  // namespace orvo::test
