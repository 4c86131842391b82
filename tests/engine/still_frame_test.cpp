// A window at a still screen: the frame is composed until two compositions
// agree, then neither composed nor presented again, the loop waiting for
// input instead; input, anything that moves and a lost window bring the
// presents back; the click-wait icon keeps stepping at its own pace and is
// uploaded alone.
#include <gtest/gtest.h>

#include <functional>

#include "engine/frame_activity.h"
#include "engine/lifecycle.h"
#include "engine/main.h"
#include "fake_backend.h"
#include "graphics/makescr.h"
#include "platform/backends/key_codes.h"
#include "platform/render/draw.h"
#include "script/sync_queue.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/text/text_state.h"

namespace orvo {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class StillFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseIdlingFakeBackend();
    test::UseScriptScreen(64, 48);
    GameState.waitState = WaitState::Click;
    FrameTiming.syncMode = SyncMode::Present60;
    FrameTiming.msPerRefresh = 16;
    ResetStillFrame();
  }
  void TearDown() override { ResetStillFrame(); }

  static void Passes(int n) {
    for (int i = 0; i < n; ++i) MainLoopPass();
  }
  // Passes until the screen is still (it presents no more), at most 10.
  static void Settle() {
    for (int i = 0; i < 10; ++i) {
      const int before = test::Fake.presents;
      MainLoopPass();
      if (test::Fake.presents == before) return;
    }
    FAIL() << "the screen never became still";
  }

  // An icon of two frames, red then green, that changes every 3 frames.
  static void ShowClickWaitIcon() {
    platform::SoftImage strip;
    strip.width = 8;
    strip.height = 4;
    strip.pixels.assign(32, kRed);
    for (int y = 0; y < 4; ++y)
      for (int x = 4; x < 8; ++x) strip.at(x, y) = kGreen;
    MessageWindow.clickWaitIcon = platform::MakeImageHandleFrom(strip);
    MessageWindow.type = 0;
    Config.clickWait.frameCount = 2;
    Config.clickWait.frameInterval = 3;
    Config.clickWait.x = 10;
    Config.clickWait.y = 20;
    GameState.waitState = WaitState::MessageClick;
  }
};

TEST_F(StillFrame, AStillScreenIsPresentedOnceItSettledAndThenWaitsForInput) {
  Passes(12);
  EXPECT_EQ(test::Fake.presents, 2);  // the second composition agreed with the first
  ASSERT_EQ(test::Fake.waits.size(), 10u);
  for (int wait : test::Fake.waits) EXPECT_EQ(wait, 100);
}

TEST_F(StillFrame, InputIsComposedAndShownAtOnce) {
  Settle();
  const int presents = test::Fake.presents;
  platform::PushInput(test::Fake.input, {platform::InputKind::KeyDown, platform::kKeyLeftShift});
  MainLoopPass();
  EXPECT_EQ(test::Fake.presents, presents + 1);
  Settle();
  const int waits = static_cast<int>(test::Fake.waits.size());
  Passes(3);
  EXPECT_EQ(static_cast<int>(test::Fake.waits.size()), waits + 3);
}

TEST_F(StillFrame, ALostWindowIsShownAgain) {
  Settle();
  const int presents = test::Fake.presents;
  test::Fake.damaged = true;
  Passes(3);
  EXPECT_EQ(test::Fake.presents, presents + 1);
}

TEST_F(StillFrame, TimersThatNeedTicksShortenTheWait) {
  Settle();
  MessageState.autoMode = 1;
  MessageState.autoCountdown = 1000;
  test::Fake.waits.clear();
  Passes(3);
  for (int wait : test::Fake.waits) EXPECT_EQ(wait, 16);
}

struct MovingCase {
  const char* name;
  std::function<void()> start;
};

class MovingScreen : public StillFrame, public ::testing::WithParamInterface<MovingCase> {};

TEST_P(MovingScreen, IsPresentedEveryPass) {
  Settle();
  GetParam().start();
  const int presents = test::Fake.presents;
  test::Fake.waits.clear();
  Passes(8);
  EXPECT_EQ(test::Fake.presents, presents + 8);
  EXPECT_TRUE(test::Fake.waits.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovingScreen,
    ::testing::Values(MovingCase{"Typing", [] { MessageState.typing = 1; }},
                      MovingCase{"TimedWait", [] { GameState.sleepRemainingMs = 100000; }},
                      MovingCase{"WindowFading", [] { WindowFade.framesLeft = 1000; }},
                      MovingCase{"PlayerNotice", [] { SaveNotice.stepsLeft = 1000; }},
                      MovingCase{"ScheduledAction",
                                 [] {
                                   SyncEntry entry;
                                   entry.delayMs = 1 << 30;
                                   entry.form = SyncForm::Wait;
                                   ASSERT_TRUE(QueueSyncEntry(entry));
                                 }}),
    [](const auto& param) { return std::string(param.param.name); });

// An open overlay that says it is at rest stays still like the script's own
// screen; one that moves (a drag on the backlog's bar) is composed every pass.
TEST_F(StillFrame, AnOverlayAtRestIsStillAndAMovingOneIsNot) {
  ScreenDriver& overlay = OverlayScreenDriver(OverlayScreen::BacklogScreen);
  static bool resting = true;
  overlay.still = [] { return resting; };
  GameState.overlayScreen = OverlayScreen::BacklogScreen;
  Settle();
  test::Fake.waits.clear();
  Passes(3);
  EXPECT_EQ(test::Fake.waits.size(), 3u);
  resting = false;
  const int presents = test::Fake.presents;
  Passes(4);
  EXPECT_EQ(test::Fake.presents, presents + 4);
  GameState.overlayScreen = OverlayScreen::None;
  resting = true;
}

TEST_F(StillFrame, AHiddenWindowIsAStillScreen) {
  GameState.overlayScreen = OverlayScreen::WindowHidden;
  Settle();
  test::Fake.waits.clear();
  Passes(3);
  EXPECT_EQ(test::Fake.waits.size(), 3u);
  GameState.overlayScreen = OverlayScreen::None;
}

TEST_F(StillFrame, ABackendThatDoesNotIdleComposesEveryPass) {
  test::UseFakeBackend();
  Passes(6);
  EXPECT_EQ(test::Fake.presents, 6);
}

// The icon steps once per pass's time as if every pass composed, and each
// new frame is shown alone, from the frames the compositions drew.
TEST_F(StillFrame, TheClickWaitIconKeepsItsPaceOverTheStillScreen) {
  ShowClickWaitIcon();
  Settle();
  const int64_t start = test::Fake.clock;
  const int presents = test::Fake.presents;
  int changes = 0;
  uint32_t shown = platform::Frame().at(11, 21);
  for (int i = 0; i < 60; ++i) {
    MainLoopPass();
    const uint32_t now = platform::Frame().at(11, 21);
    EXPECT_EQ(now, ClickWaitIconDrawn.frame == 0 ? kRed : kGreen) << "pass " << i;
    if (now != shown) ++changes;
    shown = now;
  }
  // A change every three passes' time.
  const int64_t expected = (test::Fake.clock - start) / (3 * 16);
  EXPECT_GE(changes, expected - 1);
  EXPECT_LE(changes, expected + 1);
  EXPECT_GE(changes, 4);
  // Composed once more for the second frame, then every change from the kept frames.
  EXPECT_LE(test::Fake.presents - presents, changes);
  EXPECT_GE(test::Fake.areaPresents, changes - 1);
}

}  // namespace
}  // namespace orvo
