/*
 * Checks the frame pacing arithmetic as plain functions, without a backend or clock. A refresh
 * rate selects a sync mode, and elapsed milliseconds become frames to skip in units of 16 ms. The
 * cases sit on both sides of the limits, where a changed comparison or rounding would show first.
 */
#include "engine/pacing.h"

#include <gtest/gtest.h>

#include "state/engine/global.h"

namespace orvo {
namespace {

TEST(Pacing, SyncModeByRefreshRate) {
  // Reported rates of 0 and 1 are replaced by 20. The period is 1000 / rate rounded down, so 59
  // gives 16 and 58 gives 17. Neighbouring rows such as 23 and 24 mark where the mode changes.
  struct Case {
    int reported, rate, msPerRefresh, mode;
  } cases[] = {
      {0, 20, 50, SyncMode::SlowSleep},          {1, 20, 50, SyncMode::SlowSleep},
      {20, 20, 50, SyncMode::SlowSleep},         {23, 23, 43, SyncMode::SlowSleep},
      {24, 24, 41, SyncMode::TwoOrThreeTicks},   {28, 28, 35, SyncMode::TwoOrThreeTicks},
      {29, 29, 34, SyncMode::TwoTicks},          {58, 58, 17, SyncMode::TwoTicks},
      {59, 59, 16, SyncMode::Present60},         {60, 60, 16, SyncMode::Present60},
      {61, 61, 16, SyncMode::PresentFast},       {119, 119, 8, SyncMode::PresentFast},
      {120, 120, 8, SyncMode::PresentThenSleep}, {144, 144, 6, SyncMode::PresentThenSleep},
  };
  for (const auto& c : cases) {
    SyncChoice s = ChooseSyncMode(c.reported);
    EXPECT_EQ(s.refreshRateHz, c.rate) << c.reported;
    EXPECT_EQ(s.msPerRefresh, c.msPerRefresh) << c.reported;
    EXPECT_EQ(s.syncMode, c.mode) << c.reported;
  }
}

TEST(Pacing, FramesToSkipLimits) {
  EXPECT_EQ(FramesToSkipAfterTick(0), 0);
  EXPECT_EQ(FramesToSkipAfterTick(15), 0);
  EXPECT_EQ(FramesToSkipAfterTick(16), 1);
  // 175 / 16 = 10 is the largest skip; from 176 ms the delay is dropped and not caught up.
  EXPECT_EQ(FramesToSkipAfterTick(175), 10);
  EXPECT_EQ(FramesToSkipAfterTick(176), 0);
  EXPECT_EQ(FramesToSkipAfterTick(-20), -1);  // signed, toward zero

  EXPECT_EQ(FramesToSkipInline(15), 0);
  EXPECT_EQ(FramesToSkipInline(16), 1);
  EXPECT_EQ(FramesToSkipInline(143), 8);
  EXPECT_EQ(FramesToSkipInline(144), 0);

  // One less than elapsed / 16, and not below 0: 32 gives 2 - 1 = 1, while 15 gives 0 and not -1.
  // The largest result is 20.
  EXPECT_EQ(FramesToSkipAfterExtraTicks(15), 0);
  EXPECT_EQ(FramesToSkipAfterExtraTicks(32), 1);
  EXPECT_EQ(FramesToSkipAfterExtraTicks(16 * 21), 20);
  EXPECT_EQ(FramesToSkipAfterExtraTicks(16 * 22), 0);
}

// The elapsed time is slept only from 2 to 15 ms. Above 16 ms, elapsed / 16 is added to the skip
// already owed: 3 + 40 / 16 = 5. A sum over 20 drops to 0, so 14 + 6 stays 20 but 15 + 6 becomes
// 0.
TEST(Pacing, SlowModeSleepsTheElapsedTime) {
  struct Case {
    int32_t skip;
    int64_t elapsed;
    int sleep;
    int32_t skipAfter;
  } cases[] = {
      {0, 9, 9, 0},  {0, 1, 0, 0},  {0, 2, 2, 0},   {0, 16, 0, 0},
      {0, 17, 0, 1}, {3, 40, 0, 5}, {15, 96, 0, 0}, {14, 96, 0, 20},
  };
  for (const auto& c : cases) {
    SlowModeResult r = SlowModeAfterPresent(c.skip, c.elapsed);
    EXPECT_EQ(r.sleepMs, c.sleep) << c.elapsed;
    EXPECT_EQ(r.framesToSkip, c.skipAfter) << c.skip << " " << c.elapsed;
  }
}

// Two ticks with a third on every fourth pass average 2.25, so 24 to 28 passes a second run 54 to
// 63 ticks.
TEST(Pacing, ThirdTickOnEveryFourthPass) {
  for (int counter = 0; counter < 16; ++counter)
    EXPECT_EQ(RunsThirdTick(counter), counter % 4 == 3) << counter;
}

// With a first argument of 0 the scale is the second argument over 784, which is 720 + 64, and is
// capped at 1.0, so spare room never enlarges. For 1 and 2 it stays 1.0 even at 760.
TEST(Pacing, WorkAreaFit) {
  EXPECT_DOUBLE_EQ(WorkAreaFitScale(0, 760, 720), 760.0 / 784.0);
  EXPECT_DOUBLE_EQ(WorkAreaFitScale(0, 784, 720), 1.0);
  EXPECT_DOUBLE_EQ(WorkAreaFitScale(0, 1000, 720), 1.0);
  EXPECT_DOUBLE_EQ(WorkAreaFitScale(1, 760, 720), 1.0);
  EXPECT_DOUBLE_EQ(WorkAreaFitScale(2, 760, 720), 1.0);
}

}  // namespace
}  // namespace orvo
