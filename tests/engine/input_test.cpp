// The press router and the keys as far as they concern the message: a click
// finishes the typing or closes the page, ends skipping and auto mode first;
// Ctrl skips while held; Space hides and shows the window; and the auto
// countdown of the tick.
#include "engine/input.h"

#include <gtest/gtest.h>

#include "engine/gamemain.h"
#include "engine/lifecycle.h"
#include "engine/state/global.h"
#include "fake_backend.h"
#include "graphics/makescr.h"
#include "platform/backends/key_codes.h"
#include "platform/render/draw.h"
#include "text/message.h"
#include "text/state/text_state.h"

namespace orvo {
namespace {

class MessageInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    platform::SetFrameSize(64, 48);
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    GameState.gameMode = GameMode::Script;
    SystemFlags[S::playContext] = 1;
    SystemFlags[S::charsPerLine] = 20;
    SystemFlags[S::rowsPerPage] = 4;
    SystemFlags[S::messageWindowShown] = 1;
    InputState.mouseX = 10;
    InputState.mouseY = 10;
  }
};

TEST_F(MessageInput, AClickFinishesTypingThenClosesThePage) {
  ShowMessage("abc", 0xFFFFFF);
  GameState.waitState = WaitState::MessageClick;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessageState.typing, 0);
  EXPECT_EQ(MessagePage.count, 3);  // still shown
  EXPECT_EQ(GameState.waitState, WaitState::MessageClick);
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessagePage.count, 0);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
}

TEST_F(MessageInput, OnlyTheLeftButtonAdvances) {
  ShowMessage("abc", 0xFFFFFF);
  FinishTyping();
  GameState.waitState = WaitState::MessageClick;
  EXPECT_EQ(HandleMousePress(2), 0);
  EXPECT_EQ(MessagePage.count, 3);
  // Enter stands for the left button.
  EXPECT_EQ(HandleKeyDown(platform::kKeyReturn), 1);
  EXPECT_EQ(MessagePage.count, 0);
}

TEST_F(MessageInput, AClickEndsSkippingOrAutoModeFirst) {
  GameState.waitState = WaitState::Click;
  MessageState.skip = 1;
  SystemFlags[S::skipHeld] = 1;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
  MessageState.autoMode = 3;
  MessageState.autoCountdown = 40;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessageState.autoMode, 0);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
}

TEST_F(MessageInput, ClickMarkAdvancesWithAPress) {
  GameState.pageClickMark = 1;
  HandleMousePress(1);
  EXPECT_EQ(GameState.pageClickMark, 2);
}

TEST_F(MessageInput, CtrlSkipsWhileHeld) {
  EXPECT_EQ(HandleKeyDown(platform::kKeyLeftCtrl), 1);
  EXPECT_EQ(MessageState.skip, 1);
  EXPECT_EQ(SystemFlags[S::skipHeld], 1);
  EXPECT_EQ(HandleKeyUp(platform::kKeyLeftCtrl), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(HandleKeyUp(platform::kKeySpace), 0);
}

TEST_F(MessageInput, SpaceHidesAndShowsTheWindowInPlay) {
  WindowFade.value = 65535;
  EXPECT_EQ(HandleKeyDown(platform::kKeySpace), 1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::WindowHidden);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(HandleKeyDown(platform::kKeySpace), 1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(WindowFade.target, 65535);
  // Any click shows a hidden window again too.
  WindowFade = {};
  SystemFlags[S::messageWindowShown] = 1;
  WindowFade.value = 65535;
  HandleKeyDown(platform::kKeySpace);
  EXPECT_EQ(HandleMousePress(2), 1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  // Outside play Space does nothing.
  SystemFlags[S::playContext] = 0;
  EXPECT_EQ(HandleKeyDown(platform::kKeySpace), 0);
}

TEST_F(MessageInput, AutoModeAdvancesThePageWhenItsCountdownRunsOut) {
  MessageState.autoMode = 1;
  ShowMessage("abc", 0xFFFFFF);  // countdown (3 / 15 + 5) x 2 = 10 frames
  EXPECT_EQ(MessageState.autoCountdown, 10);
  FinishTyping();
  GameState.waitState = WaitState::MessageClick;
  for (int i = 0; i < 9; ++i) GameTick();
  EXPECT_EQ(GameState.waitState, WaitState::MessageClick);
  EXPECT_EQ(MessagePage.count, 3);
  GameTick();
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(MessagePage.count, 0);
}

}  // namespace
}  // namespace orvo
