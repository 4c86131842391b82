#pragma once
// What the message text and the message window keep that other subsystems
// read directly: the tick's waits, the press router, the layers and the
// interpreter. The text modules own these records and keep them current;
// everyone else only reads them, except where a field names another writer.
#include <cstdint>

namespace orvo {

struct MessageStateRecord {
  int32_t skip = 0;           // skip mode; the interpreter's STOP and read tracking also write it
  int32_t autoMode = 0;       // auto mode: 0 off, else the auto value (1 or more)
  int32_t autoCountdown = 0;  // frames before auto mode advances the page
  int32_t typing = 0;         // 1 while glyphs of the page are still appearing
};

struct MessageWindowRecord {
  int32_t type = 0;             // window type 0..2; other types show no click-wait icon
  int32_t animating = 0;        // 1 while the window opens or closes (holds the script)
  int32_t height = 0;           // pixels; 0 until the window is set up: the configured height
  int32_t quickSkipSwitch = 0;  // the skip switch of the quick buttons
  int clickWaitIcon = -1;       // image handle of the click-wait icon strip
};

extern MessageStateRecord MessageState;
extern MessageWindowRecord MessageWindow;

// Both records to their start-up state.
void ResetTextRecords();

}  // namespace orvo
