#pragma once
// What the message text and the message window keep that other subsystems
// read directly: the tick's waits, the press router, the layers and the
// interpreter. The text modules own these records and keep them current;
// everyone else only reads them, except where a field names another writer.
#include <cstdint>
#include <string>

namespace orvo {

struct MessageStateRecord {
  int32_t skip = 0;           // skip mode; the interpreter's STOP and read tracking also write it
  int32_t autoMode = 0;       // auto mode: 0 off, else the auto value (1 or more)
  int32_t autoCountdown = 0;  // frames before auto mode advances the page
  // 1 while glyphs of the page are still appearing (2: auto mode was turned
  // off while typing, the page waits for a click).
  int32_t typing = 0;
};

struct MessageWindowRecord {
  // Window type 0 normal, 1 full-screen text, 2 the custom picture of
  // CHG_TW; -1 before the first set-up. Kept with the game's configuration
  // values and saved with the game, like the custom picture's name.
  int32_t type = 0;
  std::string customPicture;    // CP932
  int32_t animating = 0;        // 1 while the window opens or closes (holds the script)
  int32_t width = 0;            // pixels, of the window picture; 0 until the window is set up
  int32_t height = 0;           // pixels; 0 until the window is set up: the configured height
  int32_t quickSkipSwitch = 0;  // the skip switch of the quick buttons (read text is skipped)
  int clickWaitIcon = -1;       // image handle of the click-wait icon strip
};

extern MessageStateRecord MessageState;
extern MessageWindowRecord MessageWindow;

// Both records to their start-up state.
void ResetTextRecords();

}  // namespace orvo
