// The poll takes the backend's queued input changes in order, one router
// call each, with the mouse position, button bits and key snapshot of the
// moment each happened; the first change a router takes ends the poll and
// leaves the rest for the next tick.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/lifecycle.h"
#include "fake_backend.h"
#include "platform/backends/key_codes.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "state/text/text_state.h"

namespace orvo {
namespace {

namespace InputKind = platform::InputKind;

class InputPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    test::UseScriptScreen(64, 48);
    GameState.waitState = WaitState::Click;
  }
  static void Queue(int kind, int code, int x = 10, int y = 10) {
    platform::PushInput(test::Fake.input, {kind, code, x, y});
  }
  static size_t Queued() { return test::Fake.input.entries.size(); }
};

TEST_F(InputPoll, ATakenPressLeavesTheRestQueued) {
  for (int i = 0; i < 2; ++i) {
    Queue(InputKind::Press, 1);
    Queue(InputKind::Release, 1);
  }
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(Queued(), 3u);
  EXPECT_EQ(SystemFlags[S::mouseButtonsCopy], 1);
  EXPECT_EQ(InputState.mouseButtons, 1);
  EXPECT_EQ(InputState.previousButtons, 1);
  // The release is not taken and the poll goes on to the next press.
  GameState.waitState = WaitState::Click;
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(Queued(), 1u);
  EXPECT_EQ(PollInput(), 0);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(SystemFlags[S::mouseButtonsCopy], 0);
  EXPECT_EQ(InputState.previousButtons, 0);
}

// Eight clicks, each shorter than a frame, between ticks that each reach
// the next wait: every one ends a wait.
TEST_F(InputPoll, EveryQuickClickEndsAWait) {
  int waitsEnded = 0;
  for (int click = 0; click < 8; ++click) {
    Queue(InputKind::Press, 1);
    Queue(InputKind::Release, 1);
    GameState.waitState = WaitState::Click;
    while (PollInput() == 1) {
      if (GameState.waitState == WaitState::Running) ++waitsEnded;
      GameState.waitState = WaitState::Running;
    }
  }
  EXPECT_EQ(waitsEnded, 8);
}

TEST_F(InputPoll, EachChangeHasTheMousePositionItHappenedAt) {
  // Above the game screen a press is not taken; the same press inside is.
  Queue(InputKind::Press, 1, 30, -5);
  Queue(InputKind::Release, 1, 30, -5);
  Queue(InputKind::Press, 1, 31, 7);
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(InputState.mouseX, 31);
  EXPECT_EQ(InputState.mouseY, 7);
  EXPECT_EQ(Queued(), 0u);
}

TEST_F(InputPoll, KeysKeepTheirOrderAndTheSnapshot) {
  Queue(InputKind::KeyDown, platform::kKeyLeftCtrl);
  Queue(InputKind::KeyUp, platform::kKeyLeftCtrl);
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(MessageState.skip, 1);
  EXPECT_EQ(InputState.ctrlHeld, 1);
  const int down = InputState.keyBufferIndex;
  EXPECT_EQ(InputState.keyState[down][platform::kKeyLeftCtrl], 0x80);
  EXPECT_EQ(InputState.keyState[down ^ 1][platform::kKeyLeftCtrl], 0);
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(InputState.ctrlHeld, 0);
  EXPECT_EQ(InputState.keyState[InputState.keyBufferIndex][platform::kKeyLeftCtrl], 0);
  EXPECT_EQ(InputState.keyState[InputState.keyBufferIndex ^ 1][platform::kKeyLeftCtrl], 0x80);
}

TEST_F(InputPoll, UntakenKeysAndWheelTurnsFlowOnToTheNextChange) {
  Queue(InputKind::KeyDown, platform::kKeyLeftShift);
  Queue(InputKind::Wheel, 1, 10, 100);  // below the game screen: not taken
  Queue(InputKind::KeyDown, platform::kKeyReturn);
  Queue(InputKind::KeyUp, platform::kKeyReturn);
  EXPECT_EQ(PollInput(), 1);  // Return stands for the left button
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(InputState.shiftHeld, 1);
  EXPECT_EQ(InputState.wheelDelta, 1);
  EXPECT_EQ(Queued(), 1u);
}

}  // namespace
}  // namespace orvo
