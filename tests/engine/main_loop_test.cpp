/*
 * Drives MainLoopPass and the inline frame calls against a fake backend, whose clock moves only as
 * the tests tell it to. A long timed wait serves as the tick counter, since ticks shorten it by a
 * known amount. FrameTiming supplies the sync mode and pass counter and receives the resulting
 * framesToSkip, so the cases set its fields before a pass and read them after it.
 */
#include <gtest/gtest.h>

#include "engine/lifecycle.h"
#include "engine/main.h"
#include "fake_backend.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo {
namespace {

// Each tick of a timed wait takes 16 x (framesToSkip + 1) ms off it, which
// counts the ticks of a pass.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    platform::SetFrameSize(32, 24);
    GameState.gameMode = GameMode::Script;
    GameState.sleepRemainingMs = 100000;
  }
  // Holds only while framesToSkip is 0: two ticks then take 32 ms, and 32 / 16 = 2. With
  // framesToSkip at 1 a single tick would also count as 2.
  int TicksOfOnePass() {
    const int before = GameState.sleepRemainingMs;
    MainLoopPass();
    return (before - GameState.sleepRemainingMs) / 16;
  }
};

TEST_F(MainLoop, TicksPerPassBySyncMode) {
  // The third tick depends on the counter before the pass raises it: 3 and 7 give three ticks, 2
  // gives two. However many ticks run, the pass presents once.
  struct Case {
    int mode, counter, ticks;
  } cases[] = {
      {SyncMode::Present60, 0, 1},       {SyncMode::PresentFast, 0, 1},
      {SyncMode::TwoTicks, 0, 2},        {SyncMode::TwoTicks, 3, 2},
      {SyncMode::TwoOrThreeTicks, 2, 2}, {SyncMode::TwoOrThreeTicks, 3, 3},
      {SyncMode::TwoOrThreeTicks, 7, 3}, {SyncMode::PresentThenSleep, 0, 1},
  };
  for (const auto& c : cases) {
    FrameTiming.syncMode = c.mode;
    FrameTiming.frameCounter = c.counter;
    test::Fake.presents = 0;
    EXPECT_EQ(TicksOfOnePass(), c.ticks) << "mode " << c.mode << " counter " << c.counter;
    EXPECT_EQ(test::Fake.presents, 1);
    EXPECT_EQ(FrameTiming.frameCounter, c.counter + 1);
  }
}

TEST_F(MainLoop, SlowModeSleepsTheElapsedTime) {
  // Elapsed time comes from the present itself. 9 ms is slept again, 1 and 16 ms are not, and 40
  // ms gives 40 / 16 = 2 frames to skip.
  struct Case {
    int64_t presentMs;
    int slept;
    int framesToSkip;
  } cases[] = {{9, 9, 0}, {1, 0, 0}, {16, 0, 0}, {40, 0, 2}};
  for (const auto& c : cases) {
    FrameTiming.syncMode = SyncMode::PresentThenSleep;
    test::Fake.sleptMs = 0;
    test::Fake.presentAdvanceMs = c.presentMs;
    MainLoopPass();
    EXPECT_EQ(test::Fake.sleptMs, c.slept) << c.presentMs;
    EXPECT_EQ(FrameTiming.framesToSkip, c.framesToSkip) << c.presentMs;
  }
}

TEST_F(MainLoop, InlineFramesFollowTheirOwnLimit) {
  FrameTiming.tickStartMs = test::Fake.clock;
  test::Fake.clock += 40;
  EXPECT_EQ(PresentInline(), 2);
  FrameTiming.tickStartMs = test::Fake.clock;
  // 144 ms is the first value past the inline limit, so the result is 0, not 144 / 16 = 9.
  test::Fake.clock += 144;
  EXPECT_EQ(PresentInline(), 0);
  test::Fake.presentAdvanceMs = 0;
  EXPECT_EQ(StepFrameInline(), 0);  // records its own tick start
}

}  // namespace
}  // namespace orvo
