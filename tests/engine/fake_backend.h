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
  int areaPresents = 0;          // of them, presents of one changed area
  int64_t presentAdvanceMs = 0;  // a present that takes this long
  int sleptMs = 0;
  platform::InputQueue input;  // changes the next polls take
  std::vector<int> waits;      // timeouts of the idling fake's event waits
  bool damaged = false;        // the idling fake reports a lost window once
  uint8_t keys[256] = {};      // the key snapshot
  double windowScale = 1.0;    // as the player left the window; set by setWindowScale
  std::vector<std::string> droppedFiles;
  int stripUpdates = 0;
  int stripBarHeight = 0;  // 0 while no strip is shown
};

extern FakePlatform Fake;
// Installs the fake backend and zeroes it.
void UseFakeBackend();
// The same fake as a window that idles on a still screen.
void UseIdlingFakeBackend();
// A game screen of `width` x `height` in script mode and in play, for tests
// of the input and the frame.
void UseScriptScreen(int width, int height);

}  // namespace orvo::test
