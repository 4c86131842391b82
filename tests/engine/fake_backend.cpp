/*
 * Supplies a platform backend with no real window: its callbacks read and change the global Fake,
 * where a test sets the clock, keys and input and afterwards reads the counts. Each Use function
 * resets Fake before installing its table, so a test must set its values after that call.
 */
#include "fake_backend.h"

#include <algorithm>
#include <utility>

#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo::test {

FakePlatform Fake;

static const platform::Backend kFake = {
    .name = "fake",
    .open = [](const platform::WindowSettings&) { return true; },
    .close = [] {},
    .clockMs =
        [] {
          const int64_t now = Fake.clock;
          // The clock moves after the value is taken, so a loop that waits by reading the time
          // ends once the step is above 0.
          Fake.clock += Fake.clockStepPerRead;
          return now;
        },
    .sleepMs = [](int ms) { Fake.sleptMs += ms; },
    .processMessages = [] { return 0; },
    .waitForEvents = nullptr,
    .takeDamage = [] { return false; },
    .present =
        [](const platform::SoftImage&) {
          ++Fake.presents;
          Fake.clock += Fake.presentAdvanceMs;
        },
    .presentArea =
        [](const platform::SoftImage&, int, int, int, int) {
          ++Fake.presents;
          // An area present counts in both totals; full ones are the difference.
          ++Fake.areaPresents;
          Fake.clock += Fake.presentAdvanceMs;
        },
    .refreshRateHz = [] { return 60; },
    .mousePosition =
        [](int* x, int* y) {
          *x = 0;
          *y = 0;
        },
    .warpMouse = [](int, int) {},
    .nextInput = [](platform::InputTransition* out) { return platform::PopInput(Fake.input, out); },
    .keySnapshot = [](uint8_t keys[256]) { std::copy(Fake.keys, Fake.keys + 256, keys); },
    .windowActive = [] { return true; },
    .takeDroppedFiles = [] { return std::exchange(Fake.droppedFiles, {}); },
    .windowScale = [] { return Fake.windowScale; },
    .setWindowScale = [](double scale) { Fake.windowScale = scale; },
    .setTitle = [](const std::string&) {},
    .setMenuStrip =
        [](const platform::SoftImage* strip, int barHeight) {
          ++Fake.stripUpdates;
          // A null strip means no menu, so its height counts as 0.
          Fake.stripBarHeight = strip ? barHeight : 0;
        },
    .workAreaHeight = [] { return 0; },
};

// The fake as a window that idles: a wait returns at once when input is
// queued and otherwise lets its whole timeout pass on the clock.
static const platform::Backend kIdlingFake = [] {
  platform::Backend backend = kFake;
  backend.name = "fake window";
  backend.waitForEvents = [](int timeoutMs) {
    // Recorded even when input is queued and no time passes.
    Fake.waits.push_back(timeoutMs);
    if (Fake.input.entries.empty()) Fake.clock += timeoutMs;
  };
  backend.takeDamage = [] { return std::exchange(Fake.damaged, false); };
  return backend;
}();

void UseFakeBackend() {
  Fake = {};
  platform::UseBackend(&kFake);
}

void UseScriptScreen(int width, int height) {
  platform::SetFrameSize(width, height);
  ScreenInfo.gameWidth = width;
  ScreenInfo.gameHeight = height;
  GameState.gameMode = GameMode::Script;
  SystemFlags[S::playContext] = PlayContext::Play;
}

void UseIdlingFakeBackend() {
  Fake = {};
  platform::UseBackend(&kIdlingFake);
}

}  // namespace orvo::test
