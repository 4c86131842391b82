#pragma once
// A backend for engine tests: a clock the test moves, fixed input.
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/render/soft_image.h"

namespace orvo::test {

struct FakePlatform {
  int64_t clock = 0;
  int64_t clockStepPerRead = 0;  // added after every clock read
  int presents = 0;
  int64_t presentAdvanceMs = 0;  // a present that takes this long
  int sleptMs = 0;
  int buttons = 0;
  uint8_t keys[256] = {};    // the key snapshot
  double windowScale = 1.0;  // as the player left the window; set by setWindowScale
  std::vector<std::string> droppedFiles;
  int stripUpdates = 0;
  int stripBarHeight = 0;  // 0 while no strip is shown
};

extern FakePlatform Fake;
// Installs the fake backend and zeroes it.
void UseFakeBackend();

}  // namespace orvo::test
