#pragma once
// A backend for engine tests: a clock the test moves, fixed input.
#include <vector>

#include "platform/backends/backend.h"
#include "platform/render/soft_image.h"

namespace orvo::test {

struct FakePlatform {
  int64_t clock = 0;
  int64_t clockStepPerRead = 0;  // added after every clock read
  int presents = 0;
  int areaPresents = 0;          // of them, presents of one changed area
  int64_t presentAdvanceMs = 0;  // a present that takes this long
  int sleptMs = 0;
  platform::InputQueue input;  // changes the next polls take
  std::vector<int> waits;      // timeouts of the idling fake's event waits
  bool damaged = false;        // the idling fake reports a lost window once
};

extern FakePlatform Fake;
// Installs the fake backend and zeroes it.
void UseFakeBackend();
// The same fake as a window that idles on a still screen.
void UseIdlingFakeBackend();

}  // namespace orvo::test
