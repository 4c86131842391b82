/*
 * Drives the staff roll headlessly, calling its functions one frame at a time and reading
 * StaffRoll, GameState and the drawn frame back. StartRoll sizes a ring of credit slots, RollLine
 * puts a line in the next slot and pauses the script, and RollStep ages the lines, cross-fades two
 * background sides and lets the script go on. DrawRoll paints the result and returns true once the
 * closing fade is over, so the ending tests must pair it with RollStep. The roll lives in globals,
 * which the fixture resets around each test.
 */
#include "sequences/roll.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "graphics/image_store.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "text/text_fixture.h"

namespace orvo {
namespace {

class RollTest : public ::testing::Test {
 protected:
  // Zeroing Variables.e also clears bit 999, which decides whether a click speeds the roll up, and
  // framesToSkip at 0 makes one RollStep worth one pixel. Both have to hold for the step counts in
  // these tests to come out.
  void SetUp() override {
    ResetTextAtStartup();
    test::ConfigureText();
    ScreenInfo.gameWidth = 800;
    ScreenInfo.gameHeight = 600;
    platform::SetFrameSize(800, 600);
    SystemFlags[S::charPitch] = 24;
    FrameTiming.framesToSkip = 0;
    Variables.e.fill(0);
    // The lambda holds this fixture's pointer, so TearDown has to clear StoreImageSource before
    // the fixture dies. A name that was not added yields -1, the missing-picture case.
    StoreImageSource = [this](std::string_view name) {
      const auto it = pictures.find(std::string(name));
      return it == pictures.end() ? -1 : platform::AdoptSoftImage(it->second);
    };
  }
  void TearDown() override {
    AbortRoll();
    EmptyImageStore();
    StoreImageSource = nullptr;
    ResetTextAtStartup();
    SetScriptErrorEcho(true);
  }

  void AddPicture(const std::string& name, uint32_t colour) {
    platform::SoftImage image;
    image.width = 800;
    image.height = 600;
    image.pixels.assign(800u * 600u, colour);
    pictures[name] = image;
  }

  static void Steps(int n) {
    for (int i = 0; i < n; ++i) RollStep();
  }
  static const CreditSlot& Slot(int i) { return StaffRoll.slots[static_cast<size_t>(i)]; }
  // Counts slots holding a picture; a slot used by an empty line does not count.
  static int ShownLines() {
    int n = 0;
    for (const CreditSlot& s : StaffRoll.slots) n += s.picture.empty() ? 0 : 1;
    return n;
  }

  std::map<std::string, platform::SoftImage> pictures;
};

struct SlotCase {
  int height, lineStep, slots, usedStep;
};

class RollSlots : public RollTest, public ::testing::WithParamInterface<SlotCase> {};

// The division rounds down: 768 / 60 gives 12, plus 10 makes 22 slots. A step of 0 falls back to
// 40, hence 25 slots at height 600.
TEST_P(RollSlots, KeepsHeightOverStepPlusTen) {
  const SlotCase c = GetParam();
  ScreenInfo.gameHeight = c.height;
  StartRoll(400, 10, c.lineStep);
  EXPECT_EQ(StaffRoll.slots.size(), static_cast<size_t>(c.slots));
  EXPECT_EQ(StaffRoll.lineStep, c.usedStep);
  EXPECT_EQ(GameState.gameMode, GameMode::StaffRoll);
  EXPECT_EQ(GameState.rollRunsScript, 1);
  EXPECT_EQ(SystemFlags[S::musicOnce], 1);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_TRUE(RollHoldsWindowSize());
}

INSTANTIATE_TEST_SUITE_P(Steps, RollSlots,
                         ::testing::Values(SlotCase{600, 40, 25, 40}, SlotCase{480, 40, 22, 40},
                                           SlotCase{600, 0, 25, 40}, SlotCase{768, 60, 22, 60},
                                           SlotCase{600, 1, 610, 1}));

struct LifeCase {
  int steps, life, alpha;
};

class CreditLineLife : public RollTest, public ::testing::WithParamInterface<LifeCase> {};

// A line starts at y 600 whatever the screen's height, rises one pixel a
// step, fades in over its first 127 steps and out over its last 128.
TEST_P(CreditLineLife, RisesAndFades) {
  // Fading in, alpha is 1 + 2 x steps, so 126 steps give 253. Fading out it is twice the remaining
  // life, so life 127 gives 254 and life 1 gives 2.
  const LifeCase c = GetParam();
  ScreenInfo.gameHeight = 480;
  StartRoll(400, 1000, 40);
  RollLine("STAFF");
  Steps(c.steps);
  const CreditSlot& line = Slot(1);
  // Life 0 in the table stands for a line that has run out: its slot has dropped the picture, so
  // there is no life or alpha to compare.
  if (c.life == 0) {
    EXPECT_TRUE(line.picture.empty());
    return;
  }
  ASSERT_FALSE(line.picture.empty());
  EXPECT_EQ(line.life, c.life);
  EXPECT_EQ(line.alpha, c.alpha);
}

INSTANTIATE_TEST_SUITE_P(Steps, CreditLineLife,
                         ::testing::Values(LifeCase{0, 600, 1}, LifeCase{1, 599, 3},
                                           LifeCase{126, 474, 253}, LifeCase{127, 473, 255},
                                           LifeCase{300, 300, 255}, LifeCase{472, 128, 255},
                                           LifeCase{473, 127, 254}, LifeCase{599, 1, 2},
                                           LifeCase{600, 0, 0}));

// The ring index moves on before a line is stored, so the first line after StartRoll lands in slot
// 1, not 0. The empty line uses up slot 2 without a picture, which is what leaves the gap on
// screen.
TEST_F(RollTest, LineIsCentredAndGapsAdvanceTheRing) {
  StartRoll(400, 10, 40);
  RollLine("ABCD");  // 4 bytes: width 4 * 24 / 2 + 20 = 68
  EXPECT_EQ(Slot(1).x, 400 - 34);
  EXPECT_EQ(Slot(1).text, "ABCD");
  RollLine("");
  EXPECT_TRUE(Slot(2).picture.empty());
  RollLine("E");
  EXPECT_FALSE(Slot(3).picture.empty());
  EXPECT_EQ(StaffRoll.nextSlot, 3);
}

// One line a step is far faster than lines expire (600 steps), so slots are reused while their old
// line is still alive. 9999 leaves 3 when divided by 7, so the last line is a real one and its
// text can be checked.
TEST_F(RollTest, TenThousandLinesStayWithinTheRing) {
  StartRoll(400, 10, 40);
  for (int i = 0; i < 10000; ++i) {
    RollLine(i % 7 == 0 ? std::string() : "LINE" + std::to_string(i));
    RollStep();
  }
  EXPECT_EQ(StaffRoll.slots.size(), 25u);
  EXPECT_LE(ShownLines(), 25);
  EXPECT_EQ(Slot(StaffRoll.nextSlot).text, "LINE9999");
}

struct PeriodCase {
  int period, stepsUntilScript;
};

class RollPeriod : public RollTest, public ::testing::WithParamInterface<PeriodCase> {};

// A line pauses the script; it gets its next instruction once the step
// counter (166 a step) passes period x 10.
TEST_P(RollPeriod, ScriptWaitsForThePeriod) {
  // The counter must exceed the limit, not just come near it: period 50 means 500, three steps
  // reach 498, and the fourth, at 664, releases the script and sets the counter back to 0.
  const PeriodCase c = GetParam();
  StartRoll(400, c.period, 40);
  RollLine("A");
  EXPECT_EQ(GameState.rollRunsScript, 0);
  for (int i = 1; i < c.stepsUntilScript; ++i) {
    RollStep();
    EXPECT_EQ(GameState.rollRunsScript, 0) << i;
  }
  RollStep();
  EXPECT_EQ(GameState.rollRunsScript, 1);
  EXPECT_EQ(StaffRoll.stepCounter, 0);
}

INSTANTIATE_TEST_SUITE_P(Periods, RollPeriod,
                         ::testing::Values(PeriodCase{0, 1}, PeriodCase{16, 1}, PeriodCase{17, 2},
                                           PeriodCase{50, 4}, PeriodCase{100, 7}));

TEST_F(RollTest, ClickSpeedsUpOnlyOnceTheGameWasCleared) {
  StartRoll(400, 10000, 40);
  RollLine("A");
  // The click returns 1 even though bit 999 is still clear and the line goes on rising by one
  // pixel.
  EXPECT_EQ(RollClick(1), 1);
  RollStep();
  EXPECT_EQ(Slot(1).life, 599);
  SetBit(Variables.e.data(), 999, true);
  RollClick(1);
  RollStep();
  // A sped-up step takes 30 off the life, 599 to 569. In normal speed with two frames to skip, the
  // step takes 1 + 2 = 3, giving 566.
  EXPECT_EQ(Slot(1).life, 569);
  // Frames the tick catches up count when not sped up.
  StaffRoll.fast = false;
  FrameTiming.framesToSkip = 2;
  RollStep();
  EXPECT_EQ(Slot(1).life, 566);
}

TEST_F(RollTest, SleepFreezesTheLinesUntilTheNextStart) {
  StartRoll(400, 10000, 40);
  RollLine("A");
  Steps(10);
  FreezeRoll();
  Steps(200);
  // Only the rise stops. Ten steps alone would leave alpha at 21, so the 255 below shows the
  // fade-in running on through the frozen steps.
  EXPECT_EQ(Slot(1).life, 590);
  EXPECT_EQ(Slot(1).alpha, 255);  // still fading in
  StartRoll(400, 10000, 40);
  RollLine("B");
  Steps(5);
  EXPECT_EQ(Slot(1).life, 595);
}

TEST_F(RollTest, BackgroundsCrossFade) {
  AddPicture("RED", 0xFFFF0000);
  AddPicture("BLUE", 0xFF0000FF);
  StartRoll(400, 10000, 40);
  // Each call switches to the other side before loading, so the first picture goes to side 1 and
  // the second to side 0.
  RollBackgroundImage("RED");
  EXPECT_EQ(StaffRoll.current, 1);
  Steps(300);
  EXPECT_EQ(StaffRoll.backgrounds[1].alpha, 255);
  RollBackgroundImage("BLUE");
  EXPECT_EQ(StaffRoll.current, 0);
  Steps(100);
  // Both sides move one alpha level a step, in opposite directions: after 100 steps blue is at 100
  // and red at 255 - 100 = 155.
  EXPECT_EQ(StaffRoll.backgrounds[0].alpha, 100);
  EXPECT_EQ(StaffRoll.backgrounds[1].alpha, 155);
  platform::ClearFrame();
  DrawRoll();
  const uint32_t mid = platform::Frame().at(10, 10);
  EXPECT_GT(mid & 0xFF, 0u);          // blue coming in
  EXPECT_GT((mid >> 16) & 0xFF, 0u);  // over the red
  // A missing picture leaves its side empty.
  RollBackgroundImage("NONE");
  EXPECT_LT(StaffRoll.backgrounds[1].image, 0);
}

// ROLLMODE 0 fades the credits and the picture to black over 256 frames;
// the picture that faded out before it never shows again.
TEST_F(RollTest, EndFadesEverythingToBlackThenScriptMode) {
  AddPicture("RED", 0xFFFF0000);
  AddPicture("BLUE", 0xFF0000FF);
  StartRoll(400, 10000, 40);
  RollBackgroundImage("RED");
  Steps(300);
  // Red needs 255 steps to fade out, so 300 leave blue alone on screen. The red channel must then
  // stay 0 through the whole ending.
  RollBackgroundImage("BLUE");
  Steps(300);
  RollLine("END");
  GameState.waitState = WaitState::Click;
  EndRoll();
  EXPECT_EQ(StaffRoll.ending, 1);
  EXPECT_FALSE(RollHoldsWindowSize());
  RollLine("LATE");  // ignored while ending
  EXPECT_EQ(StaffRoll.nextSlot, 1);
  // Starts above the channel's maximum of 255, so the first frame passes the check that blue never
  // rises.
  int lastBlue = 256;
  for (int frame = 1; frame < 256; ++frame) {
    RollStep();
    EXPECT_EQ(GameState.rollRunsScript, 0);
    platform::ClearFrame();
    ASSERT_FALSE(DrawRoll()) << frame;
    const uint32_t pixel = platform::Frame().at(10, 10);
    EXPECT_EQ((pixel >> 16) & 0xFF, 0u) << frame;
    const int blue = static_cast<int>(pixel & 0xFF);
    EXPECT_LE(blue, lastBlue) << frame;
    lastBlue = blue;
  }
  EXPECT_LE(lastBlue, 2);
  EXPECT_EQ(GameState.gameMode, GameMode::StaffRoll);
  // The loop covered frames 1 to 255; this is the 256th, on which DrawRoll reports the end. By
  // then the mode, the click wait, the music flag and the image store have all been put back.
  RollStep();
  platform::ClearFrame();
  EXPECT_TRUE(DrawRoll());
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(SystemFlags[S::musicOnce], 0);
  EXPECT_FALSE(StaffRoll.running);
  EXPECT_EQ(ImageStore.count, 0);
}

TEST_F(RollTest, AbortEndsAtOnce) {
  StartRoll(400, 10, 40);
  RollLine("A");
  AbortRoll();
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_FALSE(StaffRoll.running);
  EXPECT_TRUE(StaffRoll.slots.empty());
  EXPECT_FALSE(RollHoldsWindowSize());
}

TEST_F(RollTest, DrawsTheLineAtItsLife) {
  StartRoll(400, 10000, 40);
  RollLine("ABCDEF");  // 6 bytes: 92 x 44 pixels
  // The picture made opaque white, its handle made again from it.
  platform::SoftImage* picture = platform::GetSoftImage(Slot(1).picture.softImage);
  ASSERT_NE(picture, nullptr);
  picture->pixels.assign(picture->pixels.size(), 0xFFFFFFFFu);
  // Drawing uses the handle, so changing the soft image's pixels is not enough; the handle has to
  // be rebuilt to show the white block.
  RebuildRollImages();
  Steps(300);  // y 300, alpha 255
  platform::ClearFrame();
  DrawRoll();
  int inked = 0, outside = 0;
  const platform::SoftImage& frame = platform::Frame();
  // Life is also the top row, so after 300 steps the block covers rows 300 to 343 and columns 354
  // to 445. Exactly 92 x 44 = 4048 lit pixels, with none outside, pins both position and size.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      if ((frame.at(x, y) & 0xFFFFFF) == 0) continue;
      (y >= 300 && y < 344 && x >= 400 - 46 && x < 400 + 46 ? inked : outside) += 1;
    }
  EXPECT_EQ(inked, 92 * 44);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace orvo
