#include "fake_backend.h"

#include <algorithm>
#include <utility>

namespace orvo::test {

FakePlatform Fake;

static const platform::Backend kFake = {
    .name = "fake",
    .open = [](const platform::WindowSettings&) { return true; },
    .close = [] {},
    .clockMs =
        [] {
          const int64_t now = Fake.clock;
          Fake.clock += Fake.clockStepPerRead;
          return now;
        },
    .sleepMs = [](int ms) { Fake.sleptMs += ms; },
    .processMessages = [] { return 0; },
    .present =
        [](const platform::SoftImage&) {
          ++Fake.presents;
          Fake.clock += Fake.presentAdvanceMs;
        },
    .refreshRateHz = [] { return 60; },
    .mousePosition =
        [](int* x, int* y) {
          *x = 0;
          *y = 0;
        },
    .mouseButtons = [] { return Fake.buttons; },
    .takeWheelNotches = [] { return 0; },
    .keySnapshot = [](uint8_t keys[256]) { std::copy(Fake.keys, Fake.keys + 256, keys); },
    .windowActive = [] { return true; },
    .takeDroppedFiles = [] { return std::exchange(Fake.droppedFiles, {}); },
    .windowScale = [] { return Fake.windowScale; },
    .setWindowScale = [](double scale) { Fake.windowScale = scale; },
    .setTitle = [](const std::string&) {},
    .setMenuStrip =
        [](const platform::SoftImage* strip, int barHeight) {
          ++Fake.stripUpdates;
          Fake.stripBarHeight = strip ? barHeight : 0;
        },
    .workAreaHeight = [] { return 0; },
};

void UseFakeBackend() {
  Fake = {};
  platform::UseBackend(&kFake);
}

}  // namespace orvo::test
