#include "engine/input.h"

#include "engine/global.h"
#include "platform/backend.h"

namespace orvo {

static int previousButtons = 0;

int HandleMousePress(int) { return 0; }
int HandleMouseRelease(int) { return 0; }
int HandleMouseMove() { return 0; }
int HandleWheel() { return 0; }
int HandleKeyDown(int) { return 0; }
int HandleKeyUp(int) { return 0; }

int PollInput() {
  const auto& backend = platform::ActiveBackend();
  // Dropped files start scripts only in the developer configuration; that
  // path arrives with the interpreter's loader. Until then they are dropped.
  backend.takeDroppedFiles();

  InputState.windowActive = backend.windowActive() ? 1 : 0;
  if (!InputState.windowActive) return 0;

  int rawX = 0, rawY = 0;
  backend.mousePosition(&rawX, &rawY);
  InputState.rawMouseX = rawX;
  InputState.rawMouseY = rawY;
  const int x = rawX - ScreenInfo.originX;
  const int y = rawY - ScreenInfo.originY;
  if (x != InputState.mouseX || y != InputState.mouseY || (FrameTiming.frameCounter & 7) == 0) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    HandleMouseMove();
  }

  const int buttons = backend.mouseButtons();
  SystemFlags[SystemFlag::mouseButtonsCopy] = buttons;
  InputState.mouseButtons = buttons;
  const int pressed = buttons & ~previousButtons;
  const int released = previousButtons & ~buttons;
  previousButtons = buttons;
  if (pressed != 0 && HandleMousePress(pressed)) return 1;
  if (released != 0 && HandleMouseRelease(released)) return 1;

  InputState.wheelDelta = backend.takeWheelNotches();
  if (InputState.wheelDelta != 0 && HandleWheel()) return 1;

  InputState.keyBufferIndex ^= 1;
  auto& now = InputState.keyState[InputState.keyBufferIndex];
  const auto& before = InputState.keyState[InputState.keyBufferIndex ^ 1];
  backend.keySnapshot(now.data());
  InputState.shiftHeld = (now[0x2A] || now[0x36]) ? 1 : 0;
  InputState.ctrlHeld = (now[0x1D] || now[0x9D]) ? 1 : 0;
  for (int code = 0; code < 256; ++code) {
    if (now[code] == before[code]) continue;
    if (now[code] && HandleKeyDown(code)) return 1;
    if (before[code] && HandleKeyUp(code)) return 1;
  }
  return 0;
}

}  // namespace orvo
