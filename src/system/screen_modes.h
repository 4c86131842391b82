#pragma once
// The three screen modes (the window, the full screen, the maximised
// borderless window) and the geometry each gives the game screen: the
// display size, the letterbox origin, the window's scale and the bar flags.
// The display is never switched: the chosen size becomes the frame's, and
// the window shows the frame scaled with the game's proportions.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/backends/backend.h"

namespace orvo {

// What the mode switches ask of the engine above: each entry assigned at
// start-up.
struct ScreenModeUpcallTable {
  void (*rebuildImages)() = nullptr;  // every image made again, the scene restored
  void (*buildWindowMenu)(bool withItems) = nullptr;
  void (*measureRefresh)() = nullptr;  // the refresh rate and sync mode read again
  // A scale asked of the window, which the window-scale tracking waits for.
  void (*requestWindowScale)(double scale) = nullptr;
  // The scale the window opens at under the sizing policy (the work-area fit).
  double (*startScale)() = nullptr;
};
extern ScreenModeUpcallTable ScreenModeUpcalls;

struct ScreenModesRecord {
  double windowedScale = 1.0;  // the window's scale before the full screen, given back after
};
extern ScreenModesRecord ScreenModes;

// The display's list: each mode that differs from the one kept before it,
// at most 1000.
std::vector<platform::DisplayMode> KeepDistinctModes(std::span<const platform::DisplayMode> listed);

struct ScreenGeometry {
  int32_t displayWidth = 0, displayHeight = 0;
  int32_t originX = 0, originY = 0;
  double windowScale = 1.0;
};
// The maximised game: widened (or heightened) to the desktop's proportions
// when they differ by more than 0.04, and scaled over the desktop.
ScreenGeometry MaximisedGeometry(int gameWidth, int gameHeight, int desktopWidth,
                                 int desktopHeight);

struct FullScreenChoice {
  bool found = false;
  platform::DisplayMode mode;
};
// The display size the full screen takes: the settings' size when given,
// else a listed mode near the game's size on a 16:9 display.
FullScreenChoice ChooseFullScreenMode(int gameWidth, int gameHeight, int desktopWidth,
                                      int desktopHeight, int settingsWidth, int settingsHeight,
                                      std::span<const platform::DisplayMode> modes);

int32_t BarFlagsFor(int32_t originX, int32_t originY);

namespace ScreenModeResult {
enum : int { Done = 0, Failed = 1 };
}
// Switches to a screen mode (ScreenMode); Failed leaves the game in the
// window with the stored mode 0. The current mode is done at once.
int SetScreenMode(int mode);
void LeaveFullScreen();
void LeaveMaximised();
// The current mode taken again, after the platform lost its images.
void ResetScreenMode();
// Switches from the window to the stored mode at start-up (the window stays
// when that fails).
void EnterStoredScreenMode();

}  // namespace orvo
