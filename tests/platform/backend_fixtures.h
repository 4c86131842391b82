#pragma once
// What the backend tests share: the queued input changes as one line, and a
// window of the window backend on SDL's offscreen driver (no display
// needed; the test is skipped when the driver cannot open).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "platform/backends/backend.h"

namespace orvo::platform {

// Every queued input change, taken: "P1@5,6" presses button bit 1 at game
// pixel (5, 6); R releases, W turns the wheel, D and U are key downs and ups.
inline std::string TakeInputChanges(const Backend& backend) {
  std::string seen;
  InputTransition t;
  while (backend.nextInput(&t)) {
    if (!seen.empty()) seen += ' ';
    seen += "PRWDU"[t.kind];
    seen += std::to_string(t.code) + "@" + std::to_string(t.x) + "," + std::to_string(t.y);
  }
  return seen;
}

// The window backend opened for a game of `Width` x `Height` presenting
// through the window surface.
template <int Width, int Height>
class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ORVO_PRESENT", "surface", 1);
    WindowSettings settings;
    settings.gameWidth = Width;
    settings.gameHeight = Height;
    settings.titleUtf8 = "offscreen test";
    if (!backend.open(settings)) GTEST_SKIP() << "no offscreen video driver";
    for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    backend.close();
    unsetenv("ORVO_PRESENT");
    unsetenv("SDL_VIDEODRIVER");
  }

  const Backend& backend = *FindBackend("window");
  SDL_Window* window = nullptr;
};

}  // namespace orvo::platform
