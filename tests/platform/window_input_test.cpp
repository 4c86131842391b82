// The window backend queues every press, release, wheel notch and key change
// SDL delivers, in order, with the game position of each (SDL's offscreen
// driver, so no display is needed; skipped when it cannot open).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "platform/backend_fixtures.h"
#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"

namespace orvo::platform {
namespace {

class WindowInput : public OffscreenWindow<64, 36> {
 protected:
  void SetUp() override {
    OffscreenWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SDL_SetWindowSize(window, 128, 72);  // the game at twice its size
    backend.processMessages();
    (void)TakeChanges();
  }

  static void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void PushKey(Uint32 type, SDL_Scancode scancode, int repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = static_cast<Uint8>(repeat);
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  static void PushWheel(float notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.preciseY = notches;
    event.wheel.y = static_cast<Sint32>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  std::string TakeChanges() { return TakeInputChanges(backend); }
};

TEST_F(WindowInput, AClickBetweenTwoPollsIsQueuedWithItsPosition) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 10);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 30);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0);  // no bit of its own: left out
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 127, 71);
  EXPECT_EQ(TakeChanges(), "");  // nothing before SDL's events are handled
  EXPECT_EQ(backend.processMessages(), 0);
  EXPECT_EQ(TakeChanges(), "P1@10,5 R1@20,15 P2@0,0 R2@0,0 P4@63,35");
}

TEST_F(WindowInput, KeysQueueInOrderWithoutTheirRepeats) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 1);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL);
  backend.processMessages();
  // Keys and the wheel happen where the mouse is (SDL's offscreen mouse: 0, 0).
  const std::string enter = std::to_string(kKeyReturn) + "@0,0";
  const std::string ctrl = std::to_string(kKeyLeftCtrl) + "@0,0";
  EXPECT_EQ(TakeChanges(), "D" + enter + " D" + ctrl + " U" + enter + " U" + ctrl);
}

TEST_F(WindowInput, WheelQueuesWholeNotchesAndKeepsTheRest) {
  PushWheel(0.5f);
  PushWheel(0.75f);
  PushWheel(-3.0f);
  backend.processMessages();
  EXPECT_EQ(TakeChanges(), "W1@0,0 W-2@0,0");  // 1.25 makes one, then -2.75 two
}

TEST_F(WindowInput, WaitingHandlesTheEventThatEndsTheWait) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 2);
  backend.waitForEvents(10000);
  EXPECT_EQ(TakeChanges(), "P1@1,1");
}

}  // namespace
}  // namespace orvo::platform
