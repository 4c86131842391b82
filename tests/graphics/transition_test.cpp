// Transitions: how long each kind runs, what a step draws at chosen pixels,
// the effect wait, the cut, the commands and the generated rule patterns.
#include "graphics/transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/lifecycle.h"
#include "graphics/rule_patterns.h"
#include "platform/render/draw.h"
#include "script/commands.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace orvo {
namespace {

// Checks transitions from an old scene to a new one by step counts and pixel values. A test fills
// the frame with kBefore, starts a transition, which takes its picture of the old scene from that
// frame, then refills the frame with kAfter before a step draws over it. The colour left at a
// pixel thus tells how much of the old scene remains, and swapping the two fills would spoil the
// result. Transition, GameState, SystemFlags and RuleImages are global, so the fixture resets
// state around a test. Later parts drive the same code through script commands and check the
// generated patterns directly on images.
constexpr uint32_t kBefore = 0xFF2040C0u;
constexpr uint32_t kAfter = 0xFFE0A010u;

// One channel of an opaque draw at blend a, as the compositor rounds it.
uint32_t MixChannel(uint32_t s, uint32_t d, uint32_t a) {
  // Adding 127 rounds to nearest instead of down. Blue 192 over 16 at blend 239 sums to 46144,
  // which gives 181 here and 180 without it.
  return (s * a + d * (255 - a) + 127) / 255;
}
// The first colour is the old picture and the last argument its share of 255. Alpha is forced to
// opaque, so a result can be compared with a whole frame pixel.
uint32_t Mix(uint32_t s, uint32_t d, int a) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= MixChannel(s >> shift & 0xFF, d >> shift & 0xFF, static_cast<uint32_t>(a)) << shift;
  return out;
}
// Coverage of a rule value r through threshold t and edge range n.
int Coverage(int r, int t, int n) {
  // Doubling both sides of the division makes it round to nearest. With threshold 16 and range 64,
  // rule 17 gives 574 / 128 = 4, rule 48 gives 128, and from rule 80 on the old picture covers
  // fully.
  return r <= t ? 0 : std::min(255, ((r - t) * 510 + n) / (2 * n));
}

void FillFrame(uint32_t colour) {
  auto& px = platform::Frame().pixels;
  std::fill(px.begin(), px.end(), colour);
}
uint32_t At(int x, int y) { return platform::Frame().at(x, y); }

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScreen(640, 480); }
  void TearDown() override {
    ResetTransitions();
    platform::DeleteRuleHandle(testRule);
  }

  // Sizes the game screen and the platform frame alike. A test that wants a margin around the
  // screen enlarges the frame alone afterwards.
  void UseScreen(int w, int h) {
    ResetGraphicsAtStartup();
    ScreenInfo.gameWidth = w;
    ScreenInfo.gameHeight = h;
    platform::SetFrameSize(w, h);
    SetScriptErrorEcho(false);
  }

  // Starts transition n over a frame of kBefore, then composes frames of
  // kAfter with a step each until it ends; the number of steps taken.
  int RunToEnd(int n, int skipped = 0, int limit = 2000) {
    FillFrame(kBefore);
    StartTransition(n);
    int frames = 0;
    // The limit turns a transition that fails to end into a wrong count instead of a hang. The
    // longest run expected here takes 753 steps.
    while (Transition.kind != TransitionKind::None && frames < limit) {
      FillFrame(kAfter);
      FrameTiming.framesToSkip = skipped;
      StepTransition();
      ++frames;
    }
    return frames;
  }

  // Starts n and takes `steps` steps; the frame then shows the last one.
  void Steps(int n, int steps) {
    FillFrame(kBefore);
    StartTransition(n);
    for (int i = 0; i < steps; ++i) {
      FillFrame(kAfter);
      StepTransition();
    }
  }

  // A loaded rule of the screen's width whose value is RuleAt(x) at column
  // x, one row stretched down the screen.
  void UseColumnRule() {
    platform::SoftImage rule;
    rule.width = 640;
    rule.height = 1;
    for (int x = 0; x < rule.width; ++x) {
      const auto g = static_cast<uint32_t>(RuleAt(x));
      rule.pixels.push_back(0xFF000000u | g << 16 | g << 8 | g);
    }
    testRule = platform::MakeRuleHandleFrom(rule);
    RuleImages.loadedRule = testRule;
  }

  // Two neighbouring columns share a value, and from column 510 on it stays at 255. Value v
  // therefore starts at column 2 * v: with threshold 16, columns 32 and 33 are open and column 34
  // is the first past the edge.
  static int RuleAt(int x) { return std::min(255, x / 2); }
  // Made by UseColumnRule, which also stores it in RuleImages.loadedRule. It stays -1 in tests
  // that load no rule, and TearDown passes it to the delete either way.
  int testRule = -1;
};

// One run and its expected step count. The skipped value goes to framesToSkip before each step,
// and a skipped frame counts like a drawn one for most kinds: Fade2 needs 16 steps, but 8 with one
// frame skipped per step.
struct LengthCase {
  const char* name;
  int n;
  int width, height;
  int skipped;
  int speed;
  int frames;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const LengthCase& c) { return out << c.name; }

class TransitionLength : public TransitionTest, public ::testing::WithParamInterface<LengthCase> {};

// The speed must read 0 after the run: it applies to one transition and is not carried over to the
// next.
TEST_P(TransitionLength, EndsAfterItsFrames) {
  const LengthCase& c = GetParam();
  UseScreen(c.width, c.height);
  SystemFlags[S::transitionSpeed] = c.speed;
  EXPECT_EQ(RunToEnd(c.n, c.skipped), c.frames);
  EXPECT_EQ(GameState.effectBusy, 0);
  EXPECT_EQ(SystemFlags[S::transitionSpeed], 0);
}

// Fades and pattern wipes start at 255 and end on the step that passes 0, so 32 a step takes 8
// steps and 1 a step takes 256. A timed code stands for (code - 127) * 100 units and loses 17 a
// step: 130 gives 300, 17 steps leave 11, and the 18th ends it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionLength,
    ::testing::Values(
        LengthCase{"Fade1", 1, 640, 480, 0, 0, 8}, LengthCase{"Fade2", 2, 640, 480, 0, 0, 16},
        LengthCase{"Fade2Skipping1", 2, 640, 480, 1, 0, 8},
        LengthCase{"Fade3", 3, 640, 480, 0, 0, 64}, LengthCase{"Rule5", 5, 640, 480, 0, 0, 16},
        LengthCase{"Rule7", 7, 640, 480, 0, 0, 64}, LengthCase{"Rule8", 8, 640, 480, 0, 0, 16},
        LengthCase{"Rule10", 10, 640, 480, 0, 0, 64},
        LengthCase{"Rule10Skipping1", 10, 640, 480, 1, 0, 32},
        // Strips end one step past the width / strip + strip.
        LengthCase{"Columns11", 11, 640, 480, 0, 0, 53},
        LengthCase{"Columns13Fast", 13, 640, 480, 0, 1, 18},
        LengthCase{"Columns11Slow", 11, 640, 480, 0, 2, 106},
        LengthCase{"Rows12", 12, 640, 480, 0, 0, 51},
        LengthCase{"Rows14Skipping1", 14, 640, 480, 1, 0, 26},
        LengthCase{"Pattern15", 15, 640, 480, 0, 0, 32},
        LengthCase{"Pattern19Fast", 19, 640, 480, 0, 1, 16},
        LengthCase{"Pattern24Slowest", 24, 640, 480, 0, 4, 256},
        // 20 x counter passes 480 at counter 25.
        LengthCase{"CircleOpen800", 17, 800, 600, 0, 0, 25},
        LengthCase{"CircleClose800", 18, 800, 600, 0, 0, 25},
        LengthCase{"CircleOpenSpeed3", 17, 800, 600, 0, 3, 97},
        // UPDATE 300 is stored as 130: a 300-unit fade, 17 a frame, skipped
        // frames not counted.
        LengthCase{"Timed300", 130, 640, 480, 0, 0, 18},
        LengthCase{"Timed300Skipping", 130, 640, 480, 3, 0, 18},
        LengthCase{"Timed100", 128, 640, 480, 0, 0, 6},
        // 1700 = 100 x 17: the counter lands on 0 and that ends it.
        LengthCase{"Timed1700LandsOnZero", 144, 640, 480, 0, 0, 100},
        LengthCase{"Timed12800", 255, 640, 480, 0, 0, 753},
        // Numbers without an effect, 126 and 127 among them, end at once.
        LengthCase{"Unknown25", 25, 640, 480, 0, 0, 1},
        LengthCase{"Bare126", 126, 640, 480, 0, 0, 1},
        LengthCase{"Bare127", 127, 640, 480, 0, 0, 1}),
    [](const auto& i) { return std::string(i.param.name); });

// Counter 24 gives 20 * 24 = 480, which is not yet past the limit; 25 gives 500. At speed 3 a step
// is worth a quarter of that, so the matching length case ends at step 97, where 5 * 97 = 485. The
// counter keeps its last value after the end.
TEST_F(TransitionTest, CircleEndsAtCounter25On800PixelScreen) {
  UseScreen(800, 600);
  RunToEnd(17);
  EXPECT_EQ(Transition.counter, 25);
}

// A finished run puts the speed back to 0, so it has to be set again before the second run.
TEST_F(TransitionTest, SpeedOutOfRangeReadsAsNearestEnd) {
  SystemFlags[S::transitionSpeed] = 99;
  EXPECT_EQ(RunToEnd(15), 256);  // speed 4
  SystemFlags[S::transitionSpeed] = -3;
  EXPECT_EQ(RunToEnd(15), 32);  // speed 0
}

// Code 4 requests a stop after the step, 0 an extra step, and -1 neither. GameState is emptied in
// between, so that a flag left by one code cannot pass for the result of the next.
TEST_F(TransitionTest, StartCodesThatStartNothing) {
  StartTransition(4);
  EXPECT_EQ(GameState.stopAfterStep, 1);
  EXPECT_EQ(GameState.extraSteps, 0);
  EXPECT_EQ(Transition.kind, 0);

  GameState = {};
  StartTransition(0);
  EXPECT_EQ(GameState.stopAfterStep, 0);
  EXPECT_EQ(GameState.extraSteps, 1);
  EXPECT_EQ(Transition.kind, 0);

  GameState = {};
  StartTransition(-1);
  EXPECT_EQ(GameState.stopAfterStep, 0);
  EXPECT_EQ(GameState.extraSteps, 0);
  EXPECT_EQ(Transition.kind, 0);
  EXPECT_EQ(GameState.effectBusy, 0);
}

TEST_F(TransitionTest, StartHoldsTheScript) {
  // Both values start out opposite to what is expected below, so the checks prove that the start
  // itself clears them.
  GameState.extraSteps = 1;
  SystemFlags[S::transitionCut] = 1;
  StartTransition(2);
  EXPECT_EQ(Transition.kind, 2);
  EXPECT_EQ(Transition.counter, 255);
  EXPECT_EQ(GameState.extraSteps, 0);
  EXPECT_EQ(GameState.stopAfterStep, 1);
  EXPECT_EQ(GameState.effectBusy, EffectBusy::Cuttable);
  EXPECT_EQ(SystemFlags[S::transitionCut], 0);

  // A start during a running transition replaces it. Code 140 stands for (140 - 127) * 100 = 1300
  // units, kept in initial as the full length against which the counter is measured.
  StartTransition(140);
  EXPECT_EQ(Transition.kind, TransitionKind::TimedFade);
  EXPECT_EQ(Transition.counter, 1300);
  EXPECT_EQ(Transition.initial, 1300);

  SystemFlags[S::effectsUnskippable] = 1;
  StartTransition(17);
  // Circles count up from 0, whereas the fade above counts down from 255.
  EXPECT_EQ(Transition.counter, 0);
  EXPECT_EQ(GameState.effectBusy, EffectBusy::Uncuttable);
}

// The starts field is false where the new scene has to appear without a transition. The last case
// shows that noEffectSkip outranks skipping.
struct SkipCase {
  const char* name;
  int skipping, fastEffects, noEffectSkip;
  bool starts;
};

std::ostream& operator<<(std::ostream& out, const SkipCase& c) { return out << c.name; }

class TransitionWhileSkipping : public TransitionTest,
                                public ::testing::WithParamInterface<SkipCase> {};

TEST_P(TransitionWhileSkipping, ShowsTheNewSceneAtOnce) {
  const SkipCase& c = GetParam();
  SystemFlags[S::skipHeld] = c.skipping;
  Variables.g[G::fastEffects] = c.fastEffects;
  SystemFlags[S::effectsUnskippable] = c.noEffectSkip;
  FillFrame(kBefore);
  StartTransition(2);
  EXPECT_EQ(Transition.kind != 0, c.starts);
  EXPECT_EQ(GameState.effectBusy != EffectBusy::None, c.starts);
  EXPECT_EQ(GameState.stopAfterStep, c.starts ? 1 : 0);
  FillFrame(kAfter);
  StepTransition();
  // A started fade has 255 - 16 = 239 of the old scene left after one step. Where nothing started,
  // the step must leave the frame as it was filled.
  EXPECT_EQ(At(320, 240), c.starts ? Mix(kBefore, kAfter, 239) : kAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransitionWhileSkipping,
                         ::testing::Values(SkipCase{"Normal", 0, 0, 0, true},
                                           SkipCase{"Skipping", 1, 0, 0, false},
                                           SkipCase{"FastEffects", 0, 1, 0, false},
                                           SkipCase{"SkippingUnskippable", 1, 0, 1, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TransitionTest, ClickCutEndsAtOnce) {
  Steps(2, 3);
  // The handle is copied before the cut, because the check below needs the old number to show that
  // the picture was released.
  const int before = Transition.beforePicture;
  SystemFlags[S::transitionSpeed] = 2;
  CutTransition();
  EXPECT_EQ(Transition.kind, 0);
  EXPECT_EQ(GameState.effectBusy, 0);
  // This flag records that a cut took place and stays set until the next StartTransition that
  // begins a transition clears it.
  EXPECT_EQ(SystemFlags[S::transitionCut], 1);
  EXPECT_EQ(SystemFlags[S::transitionSpeed], 0);
  EXPECT_FALSE(platform::ImageHandleSize(before, nullptr, nullptr));
  FillFrame(kAfter);
  StepTransition();
  EXPECT_EQ(At(0, 0), kAfter);
}

TEST_F(TransitionTest, CutReleasesTheGeneratedRule) {
  Steps(19, 1);
  const int rule = RuleImages.generatedRule;
  // Without a real handle here, the release check below could pass although no rule had been
  // generated.
  ASSERT_GE(rule, 0);
  CutTransition();
  EXPECT_EQ(RuleImages.generatedRule, -1);
  EXPECT_FALSE(platform::RuleHandleSize(rule, nullptr, nullptr));
}

TEST_F(TransitionTest, SideMenuEndsTheTransition) {
  Steps(3, 1);
  // The state changes in the middle of a 64-step fade, and the very next step has to end it.
  GameState.sideMenuState = SideMenu::Side;
  FillFrame(kAfter);
  StepTransition();
  EXPECT_EQ(Transition.kind, 0);
}

// The blend is the counter after the step. Kind 2 loses 16 a step: 255 - 16 = 239. Kind 1 loses
// 32: 255 - 2 * 32 = 191. Kind 3 loses 4 a frame, and two skipped frames count too: 255 - 3 * 4 =
// 243.
TEST_F(TransitionTest, CrossFadeDrawsTheBeforePictureAtTheCounter) {
  Steps(2, 1);
  EXPECT_EQ(At(0, 0), Mix(kBefore, kAfter, 239));
  EXPECT_EQ(At(639, 479), Mix(kBefore, kAfter, 239));
  Steps(1, 2);
  EXPECT_EQ(At(100, 100), Mix(kBefore, kAfter, 191));
  FrameTiming.framesToSkip = 2;
  Steps(3, 1);
  EXPECT_EQ(At(100, 100), Mix(kBefore, kAfter, 243));
}

TEST_F(TransitionTest, BeforePictureIsTheScreenAtTheOrigin) {
  // The frame is now larger than the 640 x 480 screen. With the origin at (30, 10) the screen
  // covers columns 30 to 669 and rows 10 to 489, and pixels just outside must stay untouched.
  platform::SetFrameSize(700, 500);
  ScreenInfo.originX = 30;
  ScreenInfo.originY = 10;
  FillFrame(kAfter);
  // The old colour is painted in the screen area alone, so a picture taken from the frame's own
  // corner would bring in kAfter and fail at (30, 10).
  platform::DrawFilledRect(30, 10, 670, 490, kBefore);
  StartTransition(3);
  FillFrame(kAfter);
  StepTransition();
  EXPECT_EQ(At(30, 10), Mix(kBefore, kAfter, 251));
  EXPECT_EQ(At(669, 489), Mix(kBefore, kAfter, 251));
  EXPECT_EQ(At(29, 10), kAfter);
  EXPECT_EQ(At(670, 489), kAfter);
}

// One step leaves 300 - 17 = 283 units, and 283 * 255 / 300 truncates to a blend of 240.
TEST_F(TransitionTest, TimedFadeBlendsByShareOfTime) {
  Steps(130, 1);  // 283 of 300
  EXPECT_EQ(At(5, 5), Mix(kBefore, kAfter, 283 * 255 / 300));
}

TEST_F(TransitionTest, RuleWipeSoftAndHardEdges) {
  UseColumnRule();
  Steps(5, 1);  // threshold 16, range 64
  // The columns straddle both ends of the ramp. Column 32 has rule 16, equal to the threshold and
  // so fully new; 34 has rule 17 and coverage 4; 96 has rule 48 and coverage 128; from 160, rule
  // 80, the old scene is whole.
  for (int x : {0, 32, 34, 96, 160, 200, 511}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(At(x, 7), Mix(kBefore, kAfter, Coverage(RuleAt(x), 16, 64)));
  }
  EXPECT_EQ(At(0, 7), kAfter);
  EXPECT_EQ(At(200, 7), kBefore);

  // Kind 9 moves the threshold by 8 a step and has no ramp: a rule value one past the threshold
  // already shows the old scene in full.
  Steps(9, 4);                    // threshold 32, hard edge
  EXPECT_EQ(At(64, 3), kAfter);   // rule 32
  EXPECT_EQ(At(66, 3), kBefore);  // rule 33
}

TEST_F(TransitionTest, MaskFadeWipesByShareOfTime) {
  FillFrame(kBefore);
  StartMaskFade(170, "");  // no name: no loaded rule...
  EXPECT_EQ(RuleImages.loadedRule, -1);
  UseColumnRule();  // ...so the test puts its own in
  EXPECT_EQ(Transition.kind, TransitionKind::MaskFade);
  EXPECT_EQ(GameState.effectBusy, EffectBusy::Cuttable);
  FillFrame(kAfter);
  // The units left become a blend of 153 * 255 / 170 = 229, and its complement 26 is the
  // threshold. Column 52 has rule 26 and is just open, while column 54 has rule 27 and starts the
  // ramp at 4.
  StepTransition();  // 153 of 170: threshold 255 - 229
  for (int x : {40, 52, 54, 100, 300}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(At(x, 0), Mix(kBefore, kAfter, Coverage(RuleAt(x), 26, 64)));
  }
}

TEST_F(TransitionTest, MaskFadeCountersLandingOnZeroOrStartingThereEnd) {
  // At 17 a step, 34 reaches exactly 0 on the second step and ends there, while 35 still has 1
  // left and needs a third. Zero and negative durations take one step, which also releases
  // effectBusy.
  for (const auto& [duration, frames] : {std::pair{34, 2}, {17, 1}, {35, 3}, {0, 1}, {-20, 1}}) {
    SCOPED_TRACE(duration);
    FillFrame(kBefore);
    StartMaskFade(duration, "");
    int taken = 0;
    while (Transition.kind != 0 && taken < 100) {
      StepTransition();
      ++taken;
    }
    EXPECT_EQ(taken, frames);
    EXPECT_EQ(GameState.effectBusy, 0);
  }
}

TEST_F(TransitionTest, MaskFadeWhileSkippingChangesNothing) {
  // The old name must survive: when the fade is skipped, neither the named rule is loaded nor the
  // current one released.
  RuleImages.loadedName = "OLD";
  SystemFlags[S::skipHeld] = 1;
  StartMaskFade(500, "NEW");
  EXPECT_EQ(Transition.kind, 0);
  EXPECT_EQ(GameState.effectBusy, 0);
  EXPECT_EQ(RuleImages.loadedName, "OLD");
}

TEST_F(TransitionTest, ColumnStripsShrinkFromTheirFarSide) {
  // The screen is cut into 20 strips of 640 / 20 = 32 columns, and strip k starts k steps later,
  // so it keeps 32 - 10 + k. Strip 1 begins at column 32 and keeps 23, which puts its edge at
  // column 55.
  Steps(11, 10);  // step 10: strip k keeps 22 + k pixels
  EXPECT_EQ(At(21, 100), kBefore);
  EXPECT_EQ(At(22, 100), kAfter);
  EXPECT_EQ(At(32, 100), kBefore);
  EXPECT_EQ(At(54, 100), kBefore);
  EXPECT_EQ(At(55, 100), kAfter);
  EXPECT_EQ(At(639, 479), kBefore);  // strip 19 is still whole

  // Strips are now counted from the right and keep their right side: strip 0 holds columns 618 to
  // 639, strip 1 holds 585 to 607.
  Steps(13, 10);  // mirrored
  EXPECT_EQ(At(618, 100), kBefore);
  EXPECT_EQ(At(617, 100), kAfter);
  EXPECT_EQ(At(607, 100), kBefore);
  EXPECT_EQ(At(585, 100), kBefore);
  EXPECT_EQ(At(584, 100), kAfter);

  // Speed 1 triples the advance, so ten calls reach step 30 and strip 0 keeps 32 - 30 = 2 columns.
  SystemFlags[S::transitionSpeed] = 1;
  Steps(11, 10);  // step 30
  EXPECT_EQ(At(1, 0), kBefore);
  EXPECT_EQ(At(2, 0), kAfter);
}

TEST_F(TransitionTest, ColumnStripsLeaveARemainderUncovered) {
  // The strip width is truncated: 650 / 20 = 32, and 20 strips cover 640 columns. The ten columns
  // left over show the new scene from the first step.
  UseScreen(650, 100);
  Steps(11, 1);
  EXPECT_EQ(At(639, 50), kBefore);
  EXPECT_EQ(At(640, 50), kAfter);
}

TEST_F(TransitionTest, RowStripsShrinkFromTheirFarSide) {
  // Here a strip is 480 / 20 = 24 rows high. Strip 1 begins at row 24 and keeps 15 rows, so row 38
  // is its last old one.
  Steps(12, 10);  // step 10: strip k keeps 14 + k rows
  EXPECT_EQ(At(300, 13), kBefore);
  EXPECT_EQ(At(300, 14), kAfter);
  EXPECT_EQ(At(300, 38), kBefore);
  EXPECT_EQ(At(300, 39), kAfter);

  // Counted from the bottom, strip 0 keeps rows 466 to 479 and strip 1 keeps rows 441 to 455.
  Steps(14, 10);
  EXPECT_EQ(At(300, 466), kBefore);
  EXPECT_EQ(At(300, 465), kAfter);
  EXPECT_EQ(At(300, 441), kBefore);
  EXPECT_EQ(At(300, 440), kAfter);
}

TEST_F(TransitionTest, OpeningCircleFollowsTheMidpointWalk) {
  UseScreen(800, 600);
  // Counter 5 gives radius 5 * 20 = 100. Row spans include their left end but not their right: the
  // centre row opens from 400 - 100 = 300 up to 499.
  Steps(17, 5);  // radius 100 about (400, 300)
  // The centre row loses its full half-width.
  EXPECT_EQ(At(299, 300), kBefore);
  EXPECT_EQ(At(300, 300), kAfter);
  EXPECT_EQ(At(499, 300), kAfter);
  EXPECT_EQ(At(500, 300), kBefore);
  // The top row of the circle is the walk's first x; the next row opens
  // by the y the walk has when x first drops (12).
  EXPECT_EQ(At(400, 199), kBefore);
  EXPECT_EQ(At(400, 200), kBefore);
  // Half-width 12 opens columns 400 - 12 = 388 to 400 + 12 - 1 = 411. Row 200 above has half-width
  // 0 and so opens nothing.
  EXPECT_EQ(At(387, 201), kBefore);
  EXPECT_EQ(At(388, 201), kAfter);
  EXPECT_EQ(At(411, 201), kAfter);
  EXPECT_EQ(At(412, 201), kBefore);
  EXPECT_EQ(At(400, 399), kAfter);
  EXPECT_EQ(At(400, 401), kBefore);
  // Inside and outside, away from the edge.
  EXPECT_EQ(At(460, 360), kAfter);
  EXPECT_EQ(At(480, 380), kBefore);
  EXPECT_EQ(At(0, 0), kBefore);
}

TEST_F(TransitionTest, ClosingCircleKeepsTheBeforePictureInside) {
  UseScreen(800, 600);
  // The radius shrinks from 480 by 20 a step. At 460 the corner, 500 pixels from the centre, is
  // already outside the circle.
  Steps(18, 1);  // radius 460
  EXPECT_EQ(At(400, 300), kBefore);
  EXPECT_EQ(At(0, 0), kAfter);
  EXPECT_EQ(At(0, 300), kBefore);  // the centre row spans min(x, cx) = 400
  // 480 - 19 * 20 = 100, the same radius as in the opening test. The roles of the colours swap,
  // and the top rows are wider here: 11 and 18 on a side against 0 and 12.
  Steps(18, 19);                   // radius 100
  EXPECT_EQ(At(300, 300), kBefore);
  EXPECT_EQ(At(299, 300), kAfter);
  EXPECT_EQ(At(499, 300), kBefore);
  EXPECT_EQ(At(500, 300), kAfter);
  // The top row spans the largest y the walk gives it (11), the next row 18.
  EXPECT_EQ(At(389, 200), kBefore);
  EXPECT_EQ(At(388, 200), kAfter);
  EXPECT_EQ(At(410, 200), kBefore);
  EXPECT_EQ(At(411, 200), kAfter);
  EXPECT_EQ(At(382, 201), kBefore);
  EXPECT_EQ(At(381, 201), kAfter);
  EXPECT_EQ(At(417, 201), kBefore);
  EXPECT_EQ(At(418, 201), kAfter);
  EXPECT_EQ(At(400, 199), kAfter);
}

TEST_F(TransitionTest, PatternTransitionsWipeThroughTheirPattern) {
  Steps(15, 1);                  // pattern 0, counter 247: threshold 8
  EXPECT_EQ(At(10, 0), kAfter);  // row 0 is 0
  EXPECT_EQ(At(10, 240), Mix(kBefore, kAfter, Coverage(127, 8, 64)));
  // Row 10 has rule value 5, still under threshold 8, so it is fully new. Row 240 with 127 lies
  // beyond 8 + 64 = 72 and is fully old.
  EXPECT_EQ(At(10, 10), Mix(kBefore, kAfter, Coverage(10 * 255 / 480, 8, 64)));

  Steps(23, 1);  // pattern 9
  EXPECT_EQ(At(0, 5), kAfter);
  // Columns 100 and 101 form one group and share 100 * 255 / 640 = 39, which lies on the ramp: (31
  // * 510 + 64) / 128 = 124.
  EXPECT_EQ(At(101, 5), Mix(kBefore, kAfter, Coverage(100 * 255 / 640, 8, 64)));
  EXPECT_EQ(At(639, 5), kBefore);
}

TEST_F(TransitionTest, EachPatternKindGeneratesItsPattern) {
  // Kind -> pattern; pattern 9's value at column 320 and pattern 1's at
  // column 320 tell them apart from the random ones.
  for (int kind : {15, 16, 19, 20, 21, 22, 23, 24}) {
    SCOPED_TRACE(kind);
    FillFrame(kBefore);
    StartTransition(kind);
    const platform::SoftImage* rule = platform::GetSoftImage(RuleImages.generatedSoftImage);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->width, 640);
    EXPECT_EQ(rule->height, 480);
    EXPECT_TRUE(rule->paletted);
  }
  StartTransition(16);
  // Index 320 is column 320 of row 0, and 320 * 255 / 640 truncates to 127.
  EXPECT_EQ(platform::GetSoftImage(RuleImages.generatedSoftImage)->indices[320], 127);
  StartTransition(22);
  // The index is column 45 of row 85. In blocks of 40 pixels that is block column 1 and block row
  // 2, whose sum gives the factor 3.
  EXPECT_EQ(platform::GetSoftImage(RuleImages.generatedSoftImage)->indices[45 + 85 * 640],
            3 * 255 / 28);
  StartTransition(2);
  RunToEnd(2);
  // After a fade that needs no generated pattern has run to its end, no image from the earlier
  // starts may remain.
  EXPECT_EQ(RuleImages.generatedSoftImage, -1);
}

TEST_F(TransitionTest, MissingRuleIsReported) {
  LoadRule("NOSUCH");
  // The name is kept even though loading failed: loadedName tells what was asked for, loadedRule
  // whether there is a usable rule.
  EXPECT_EQ(RuleImages.loadedName, "NOSUCH");
  EXPECT_EQ(RuleImages.loadedRule, -1);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_NE(ScriptErrors()[0].find("GRA:NOSUCH"), std::string::npos);
  // An empty name is a request for no rule, not a failed load, so the error count stays at 1.
  LoadRule("");
  EXPECT_EQ(RuleImages.loadedName, "");
  EXPECT_EQ(ScriptErrors().size(), 1u);
}

TEST_F(TransitionTest, RuleWipeWithoutARuleShowsTheNewScene) {
  // A missing rule does not shorten the wipe: it still takes 32 steps, so script timing stays the
  // same, while the old scene is not drawn.
  EXPECT_EQ(RunToEnd(6), 32);
  Steps(6, 1);
  EXPECT_EQ(At(3, 3), kAfter);
}

// The commands, run from hand-made instructions.
class TransitionCommands : public TransitionTest {
 protected:
  // The base fixture goes first to set up the screen and graphics state. The table is then emptied
  // before installing, so the opcodes come from the transition commands.
  void SetUp() override {
    TransitionTest::SetUp();
    ResetCommandTable();
    InstallTransitionCommands();
    // Command operands refer to these by index: 0 is a name that no archive holds, 1 is the empty
    // name.
    slot.strings = {"RULE_A", ""};
  }
  void TearDown() override {
    ResetCommandTable();
    TransitionTest::TearDown();
  }
  // Runs one handler straight from the table on operands without an opcode byte; length still
  // counts that byte, hence the + 1. Returns how the step ended and leaves in consumed how far the
  // handler read.
  int Run(uint8_t opcode, std::vector<uint8_t> operands) {
    slot.code = operands;
    slot.codeSize = static_cast<uint32_t>(operands.size());
    OperandReader r;
    r.slot = &slot;
    r.opcode = opcode;
    r.length = static_cast<uint8_t>(operands.size() + 1);
    lastTruncated = false;
    const int end = CommandTable[opcode](r);
    lastTruncated = r.truncated;
    consumed = r.pc;
    return end;
  }
  ScriptSlot slot;
  bool lastTruncated = false;
  uint32_t consumed = 0;
};

TEST_F(TransitionCommands, UpdateStartsTheCodedTransition) {
  FillFrame(kBefore);
  EXPECT_EQ(Run(79, {130}), StepEnd::Stop);
  EXPECT_EQ(consumed, 1u);
  EXPECT_EQ(Transition.kind, TransitionKind::TimedFade);
  EXPECT_EQ(Transition.initial, 300);
  EXPECT_EQ(Run(79, {4}), StepEnd::Stop);
  EXPECT_EQ(GameState.stopAfterStep, 1);
}

TEST_F(TransitionCommands, TruncatedUpdateDoesNothing) {
  // UPDATE needs a one-byte code. With none there, the reader must report truncation, and no
  // transition may start from a made-up value.
  EXPECT_EQ(Run(79, {}), StepEnd::Stop);
  EXPECT_TRUE(lastTruncated);
  EXPECT_EQ(Transition.kind, 0);
}

TEST_F(TransitionCommands, MaskLoadsOrReleasesTheRule) {
  // The operand is a two-byte string index. 0xFFFF does not name a string but releases the current
  // rule.
  EXPECT_EQ(Run(46, {0, 0}), StepEnd::Next);
  EXPECT_EQ(RuleImages.loadedName, "RULE_A");
  EXPECT_EQ(ScriptErrors().size(), 1u);  // no archive holds it
  EXPECT_EQ(Run(46, {0xFF, 0xFF}), StepEnd::Next);
  EXPECT_EQ(RuleImages.loadedName, "");
}

TEST_F(TransitionCommands, MakeMaskFillsTheGeneratedRule) {
  EXPECT_EQ(Run(68, {9}), StepEnd::Next);
  const platform::SoftImage* rule = platform::GetSoftImage(RuleImages.generatedSoftImage);
  ASSERT_NE(rule, nullptr);
  // Column 639 is the second of its two-column group, so it carries the value of column 638, which
  // is 254.
  EXPECT_EQ(rule->indices[639], 638 * 255 / 640);
  EXPECT_EQ(Run(68, {10}), StepEnd::Next);  // no such pattern: unchanged
  EXPECT_EQ(platform::GetSoftImage(RuleImages.generatedSoftImage)->indices[639], 638 * 255 / 640);
}

TEST_F(TransitionCommands, MaskFadeRunsUnlessSkipping) {
  FillFrame(kBefore);
  // Operands are two-byte values, low byte first: 0x2C, 0x01 is 0x012C = 300, and 0x01, 0x00 is
  // string index 1.
  EXPECT_EQ(Run(86, {0x2C, 0x01, 0x01, 0x00}), StepEnd::Stop);  // 300, ""
  EXPECT_EQ(consumed, 4u);
  EXPECT_EQ(Transition.kind, TransitionKind::MaskFade);
  EXPECT_EQ(Transition.counter, 300);

  ResetTransitions();
  SystemFlags[S::skipHeld] = 1;
  EXPECT_EQ(Run(86, {0x2C, 0x01, 0x00, 0x00}), StepEnd::Next);
  // The four operand bytes are read even when the fade is skipped; otherwise the script would go
  // on in the middle of this instruction.
  EXPECT_EQ(consumed, 4u);
  EXPECT_EQ(Transition.kind, 0);
  // This run names RULE_A at index 0, so an empty name shows that no load was tried.
  EXPECT_EQ(RuleImages.loadedName, "");
}

// The generated patterns, pixel by pixel.
platform::SoftImage Paletted(int w, int h) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  image.paletted = true;
  // The image starts out zeroed, so pixels a pattern leaves alone read as 0. The diagonal case
  // with part blocks relies on this at row 80.
  image.indices.assign(static_cast<size_t>(w) * h, 0);
  return image;
}
int Value(const platform::SoftImage& image, int x, int y) {
  return image.indices[static_cast<size_t>(y) * image.width + x];
}

struct PixelCase {
  int x, y, value;
};
struct PatternCase {
  const char* name;
  int k;
  int width, height;
  std::vector<PixelCase> pixels;
};

std::ostream& operator<<(std::ostream& out, const PatternCase& c) { return out << c.name; }

// Needs no screen or transition state: the patterns are written into an image built by the test.
class RulePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(RulePattern, HasItsGeometry) {
  const PatternCase& c = GetParam();
  platform::SoftImage image = Paletted(c.width, c.height);
  ASSERT_TRUE(FillRulePattern(image, c.k));
  for (const PixelCase& p : c.pixels) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(Value(image, p.x, p.y), p.value);
  }
}

// Values use integer division. In Rows, odd row 1 mirrors row 479 - 1 = 478 and gets 478 * 255 /
// 480 = 253, while row 477 mirrors row 2 and gets 1. The 100 x 90 diagonals have 190 / 40 = 4
// levels and two whole block rows, so row 80 stays unfilled.
INSTANTIATE_TEST_SUITE_P(
    Fixed, RulePattern,
    ::testing::Values(
        // Even rows and their mirrors: row y (even) and row H - 1 - y share
        // y * 255 / H.
        PatternCase{"Rows",
                    0,
                    640,
                    480,
                    {{0, 0, 0},
                     {639, 479, 0},
                     {5, 2, 1},
                     {5, 477, 1},
                     {100, 240, 127},
                     {100, 239, 127},
                     {100, 1, 478 * 255 / 480},
                     {100, 478, 478 * 255 / 480}}},
        PatternCase{"Columns",
                    1,
                    640,
                    480,
                    {{0, 0, 0},
                     {639, 479, 0},
                     {320, 7, 127},
                     {1, 7, 638 * 255 / 640},
                     {4, 300, 1},
                     {635, 300, 1}}},
        // n = (640 + 480) / 40 = 28.
        PatternCase{"Diagonals",
                    8,
                    640,
                    480,
                    {{0, 0, 0},
                     {39, 39, 0},
                     {40, 0, 255 / 28},
                     {0, 40, 255 / 28},
                     {45, 85, 3 * 255 / 28},
                     {639, 479, 26 * 255 / 28}}},
        // Only whole block rows; the right edge's part block is filled.
        PatternCase{"DiagonalsPartBlocks",
                    8,
                    100,
                    90,
                    {{0, 0, 0}, {99, 0, 2 * 255 / 4}, {99, 79, 3 * 255 / 4}, {50, 80, 0}}},
        PatternCase{"Groups",
                    9,
                    640,
                    480,
                    {{0, 0, 0}, {1, 0, 0}, {5, 9, 4 * 255 / 640}, {639, 479, 638 * 255 / 640}}},
        // Narrower than 255 pixels: one-pixel groups.
        PatternCase{"GroupsNarrow",
                    9,
                    200,
                    10,
                    {{0, 0, 0}, {1, 0, 1}, {100, 5, 127}, {199, 9, 199 * 255 / 200}}},
        PatternCase{"GroupsOnePixel", 9, 1, 1, {{0, 0, 0}}}),
    [](const auto& i) { return std::string(i.param.name); });

// Seeding twice with 7 replays the sequence: the first pass fills the pattern, the second lists
// the draws it must have used. This pins both the order of the draws and their number per row.
TEST(RulePatternRandom, DrawsLowBytesInRasterOrder) {
  struct Case {
    int k;
    int side;  // block side; 0 = a value per row
  };
  for (const Case c : {Case{2, 1}, Case{3, 4}, Case{4, 16}, Case{5, 64}, Case{6, 0}, Case{7, 0}}) {
    SCOPED_TRACE(c.k);
    platform::SoftImage image = Paletted(100, 70);
    SeedRandom(7);
    ASSERT_TRUE(FillRulePattern(image, c.k));
    SeedRandom(7);
    std::vector<int> draws;
    // 100 * 70 = 7000 draws cover the largest need, one per pixel for side 1; bigger blocks use
    // just the front of the list.
    for (int i = 0; i < 7000; ++i) draws.push_back(NextRandom() & 0xFF);
    if (c.side == 0) {
      for (int y : {0, 1, 69}) {
        EXPECT_EQ(Value(image, 0, y), draws[y]);
        EXPECT_EQ(Value(image, 99, y), draws[y]);
      }
      continue;
    }
    // Rounded up, because a part block at the right edge takes a draw of its own. With side 16 a
    // row has 115 / 16 = 7 blocks, and the last pixel uses draw 4 * 7 + 6 = 34.
    const int perRow = (100 + c.side - 1) / c.side;
    EXPECT_EQ(Value(image, 0, 0), draws[0]);
    EXPECT_EQ(Value(image, c.side - 1, c.side - 1), draws[0]);
    EXPECT_EQ(Value(image, c.side % 100, 0), draws[1 % perRow]);
    if (c.side < 70) {
      EXPECT_EQ(Value(image, 0, c.side), draws[perRow]);
    }
    EXPECT_EQ(Value(image, 99, 69), draws[(69 / c.side) * perRow + 99 / c.side]);
  }
}

// Besides pattern numbers outside 0 to 9, two images are refused: one that is not paletted, and
// one whose 10 indices do not match its 64 pixels.
TEST(RulePatternRandom, RefusesUnknownPatternsAndImages) {
  platform::SoftImage image = Paletted(8, 8);
  EXPECT_FALSE(FillRulePattern(image, 10));
  EXPECT_FALSE(FillRulePattern(image, -1));
  platform::SoftImage plain;
  plain.width = plain.height = 8;
  plain.pixels.assign(64, 0);
  EXPECT_FALSE(FillRulePattern(plain, 0));
  platform::SoftImage broken = Paletted(8, 8);
  broken.indices.resize(10);
  EXPECT_FALSE(FillRulePattern(broken, 2));
}

}  // namespace
}  // namespace orvo
