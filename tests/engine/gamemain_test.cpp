/*
 * Tests the frame tick and the loop that runs script instructions within it. The Tick tests set
 * the global state, call GameTick and compare what it left behind: waits, the overlay memory and
 * the composed picture. The RunLoop tests replace the interpreter by Execute, which plays back a
 * list of answers and counts its calls, so RunScriptLoop's return value can be compared with the
 * number of instructions expected.
 */
#include "engine/gamemain.h"

#include <gtest/gtest.h>

#include "engine/lifecycle.h"
#include "fake_backend.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo {
namespace {

class Tick : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    platform::SetFrameSize(64, 48);
  }
};

// A tick takes 16 ms off the wait and stops at zero: 40, 24, 8, 0. Skipped frames count as well:
// with two of them one tick takes 3 x 16 = 48, so 100 becomes 52.
TEST_F(Tick, TimedWaitCountsDownBySteps) {
  GameState.gameMode = GameMode::Script;
  GameState.sleepRemainingMs = 40;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    GameTick();
    seen.push_back(GameState.sleepRemainingMs);
  }
  EXPECT_EQ(seen, (std::vector<int>{24, 8, 0, 0}));

  GameState.sleepRemainingMs = 100;
  FrameTiming.framesToSkip = 2;
  GameTick();
  EXPECT_EQ(GameState.sleepRemainingMs, 52);
}

// Scripted instruction results for the run loop.
static std::vector<int> results;
static size_t executed = 0;
static int (*onExecute)(size_t) = nullptr;
static int Execute() {
  const size_t i = executed++;
  if (onExecute) onExecute(i);
  // Past the end of the list the answer is 1, which stops a loop that runs further than the test
  // planned.
  return i < results.size() ? results[i] : 1;
}

class RunLoop : public Tick {
 protected:
  void SetUp() override {
    Tick::SetUp();
    results.clear();
    executed = 0;
    onExecute = nullptr;
  }
};

TEST_F(RunLoop, StopsOnTheInstructionsAnswer) {
  results = {0, 0, 1, 0};
  EXPECT_EQ(RunScriptLoop(Execute), 3);
}

TEST_F(RunLoop, ExtraStepsOverrideStopAndBudget) {
  results = {1, 1, 1};
  // Two extra steps carry the loop past two answers of 1 and past stopAfterStep; the third
  // instruction ends it, and both fields must be used up.
  GameState.extraSteps = 2;
  GameState.stopAfterStep = 1;
  EXPECT_EQ(RunScriptLoop(Execute), 3);
  EXPECT_EQ(GameState.extraSteps, 0);
  EXPECT_EQ(GameState.stopAfterStep, 0);

  executed = 0;
  SystemFlags[S::extraStepsScript] = 1;
  EXPECT_EQ(RunScriptLoop(Execute), 2);
  EXPECT_EQ(SystemFlags[S::extraStepsScript], 0);
}

TEST_F(RunLoop, StopAfterStepClearsExtraSteps) {
  results = {0, 0, 0};
  onExecute = [](size_t i) {
    if (i == 1) GameState.stopAfterStep = 1;
    return 0;
  };
  EXPECT_EQ(RunScriptLoop(Execute), 2);
  EXPECT_EQ(GameState.stopAfterStep, 0);
}

TEST_F(RunLoop, EffectBusyStops) {
  results = {0, 0, 0};
  onExecute = [](size_t i) {
    if (i == 0) GameState.effectBusy = EffectBusy::Uncuttable;
    return 0;
  };
  EXPECT_EQ(RunScriptLoop(Execute), 1);
}

TEST_F(RunLoop, BudgetOfTwelveMilliseconds) {
  results.assign(100, 0);
  test::Fake.clockStepPerRead = 1;  // every clock read moves 1 ms
  FrameTiming.tickStartMs = 0;
  // Reads at 0..12 are within the budget; the read at 13 ends the loop.
  EXPECT_EQ(RunScriptLoop(Execute), 14);
}

TEST_F(RunLoop, InstructionCapEndsANeverWaitingScript) {
  results.assign(1000, 0);
  ScriptInstructionCap = 50;
  EXPECT_EQ(RunScriptLoop(Execute), 50);
  ScriptInstructionCap = 0;
}

TEST_F(Tick, UnusedModesOnlyCompose) {
  for (int mode : {6, 8}) {
    GameState.gameMode = mode;
    auto& frame = platform::Frame();
    // Filled with a value that composing must overwrite, so a tick that skipped it would show.
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0x12345678u);
    GameTick();
    EXPECT_EQ(frame.pixels[0], 0xFF000000u) << mode;  // composed
  }
}

TEST_F(Tick, ZoomWaitReleasesWhenStepsRunOut) {
  GameState.gameMode = GameMode::Script;
  GameState.waitState = WaitState::ZoomEnd;
  SystemFlags[S::bgZoomSteps] = 3;
  GameTick();
  EXPECT_EQ(GameState.waitState, WaitState::ZoomEnd);
  SystemFlags[S::bgZoomSteps] = 0;
  GameTick();
  EXPECT_EQ(GameState.waitState, WaitState::Running);
}

TEST_F(Tick, OverlayRemembersThePreviousScreen) {
  GameState.gameMode = GameMode::Script;
  GameState.overlayScreen = OverlayScreen::SaveLoad;
  GameTick();
  EXPECT_EQ(GameState.previousOverlay, OverlayScreen::SaveLoad);
  GameState.overlayScreen = OverlayScreen::None;
  GameTick();
  EXPECT_EQ(GameState.previousOverlay, OverlayScreen::None);
}

}  // namespace
}  // namespace orvo
