// The window backend queues every press, release, wheel notch and key change
// SDL delivers, in order, with the game position of each (SDL's offscreen
// driver, so no display is needed; skipped when it cannot open).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"

namespace orvo::platform {
namespace {

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ORVO_PRESENT", "surface", 1);
    WindowSettings settings;
    settings.gameWidth = 64;
    settings.gameHeight = 36;
    if (!backend.open(settings)) GTEST_SKIP() << "no offscreen video driver";
    for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 128, 72);  // the game at twice its size
    backend.processMessages();
    while (backend.nextInput(nullptr)) {
    }
  }
  void TearDown() override {
    backend.close();
    unsetenv("ORVO_PRESENT");
    unsetenv("SDL_VIDEODRIVER");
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

  // Every queued change: "P1@5,6" presses bit 1 at game pixel (5, 6).
  std::string TakeChanges() {
    std::string seen;
    InputTransition t;
    while (backend.nextInput(&t)) {
      if (!seen.empty()) seen += ' ';
      seen += "PRWDU"[t.kind];
      seen += std::to_string(t.code);
      if (t.kind <= InputKind::Release)
        seen += "@" + std::to_string(t.x) + "," + std::to_string(t.y);
    }
    return seen;
  }

  const Backend& backend = *FindBackend("window");
  SDL_Window* window = nullptr;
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
  EXPECT_EQ(TakeChanges(), "D" + std::to_string(kKeyReturn) + " D" + std::to_string(kKeyLeftCtrl) +
                               " U" + std::to_string(kKeyReturn) + " U" +
                               std::to_string(kKeyLeftCtrl));
}

TEST_F(WindowInput, WheelQueuesWholeNotchesAndKeepsTheRest) {
  PushWheel(0.5f);
  PushWheel(0.75f);
  PushWheel(-3.0f);
  backend.processMessages();
  EXPECT_EQ(TakeChanges(), "W1 W-2");  // 1.25 makes one, then -2.75 two
}

TEST_F(WindowInput, WaitingHandlesTheEventThatEndsTheWait) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 2);
  backend.waitForEvents(10000);
  EXPECT_EQ(TakeChanges(), "P1@1,1");
}

}  // namespace
}  // namespace orvo::platform
