#pragma once
// The platform backend contract: one struct of operations per running
// program, chosen by name. "window" is SDL2; "headless" is the virtual-clock
// backend used by `orvo run --headless`, the tests and authors' CI. The
// headless backend is chosen only on demand (flag or ORVO_BACKEND), never as a
// fallback.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/backends/input_queue.h"

namespace orvo::platform {

struct SoftImage;

struct WindowSettings {
  int gameWidth = 640;
  int gameHeight = 480;
  std::string titleUtf8;
  int sizingPolicy = 0;  // 0 free, 1 fixed size, 2 never below standard size
  double windowScale = 1.0;
  // The rows of the menu strip to be shown above the game screen (0 none):
  // the window opens with room for them, so showing the strip does not
  // resize it again.
  int menuBarHeight = 0;
};

// One mode the display lists: its size and colour depth in bits.
struct DisplayMode {
  int width = 0, height = 0, depth = 0;
  bool operator==(const DisplayMode&) const = default;
};

// How the window shows the frame. The display itself is never switched: the
// full screen is the desktop's own, so every mode is presentation only.
namespace WindowStyle {
enum : int {
  Framed = 0,      // a normal window the player may size
  FullScreen = 1,  // the desktop's full screen
  Borderless = 2,  // no frame, at the desktop's top left; sized by setWindowScale
};
}

struct Backend {
  const char* name;
  // Opens the window (or the virtual screen) at the game size. False on failure.
  bool (*open)(const WindowSettings& settings);
  void (*close)();
  // Milliseconds since an arbitrary start. Headless: advances exactly 16 ms
  // per present and never otherwise.
  int64_t (*clockMs)();
  void (*sleepMs)(int ms);  // headless: does nothing
  // Handles pending window events; -1 when the application must end.
  int (*processMessages)();
  // Sleeps until an event arrives or `timeoutMs` passed, and handles what
  // arrived. nullptr for a backend that never idles (headless: its clock
  // moves only by presents).
  void (*waitForEvents)(int timeoutMs);
  // True once after the window lost what it showed (exposed, resized): the
  // frame must be presented again even though it did not change.
  bool (*takeDamage)();
  // Shows a composed frame of the game size (scaled and letterboxed).
  void (*present)(const SoftImage& frame);
  // Shows a frame that differs from the one presented last only inside the
  // area given (frame pixels), uploading no more than it must.
  void (*presentArea)(const SoftImage& frame, int x, int y, int width, int height);
  // The display's refresh rate as reported; 0 when unknown.
  int (*refreshRateHz)();
  // Mouse position in game-screen pixels (negative above the game area).
  void (*mousePosition)(int* x, int* y);
  // Moves the pointer onto a game-screen pixel (choices, menus, the gallery
  // ask for it). Headless: the position the next mousePosition reports.
  void (*warpMouse)(int x, int y);
  // The oldest button, wheel or key change not yet taken, removed; false
  // when there is none.
  bool (*nextInput)(InputTransition* out);
  void (*keySnapshot)(uint8_t keys[256]);  // keys held now: DirectInput key codes, 0x80 when down
  bool (*windowActive)();
  std::vector<std::string> (*takeDroppedFiles)();  // UTF-8 paths
  double (*windowScale)();
  void (*setWindowScale)(double scale);
  void (*setTitle)(const std::string& utf8);
  // The window menu's strip (nullptr: none). Its top `barHeight` rows are
  // shown above the game screen, which the window grows by, and read as
  // negative mouse y; rows below them lie over the top of the game screen
  // where their alpha is not 0 (an open drop-down). The image is copied.
  // Headless: ignored.
  void (*setMenuStrip)(const SoftImage* strip, int barHeight);
  // Height of the desktop's usable area (without panels); 0 when unknown.
  int (*workAreaHeight)();
  // The window's style (WindowStyle); false when the platform refused it,
  // the window then keeping the style it had.
  bool (*setWindowStyle)(int style);
  // The size of the frames present() is given from now on (the game screen
  // with its bars); the window keeps its size until setWindowScale.
  void (*setFrameSize)(int width, int height);
  // The desktop's size in pixels (0 x 0 when unknown) and the modes its
  // display lists, in the platform's order.
  void (*desktopSize)(int* width, int* height);
  std::vector<DisplayMode> (*displayModes)();
  // The window's size in real pixels (the drawable area, menu strip
  // included).
  void (*windowPixelSize)(int* width, int* height);
  // The sound device of this backend.
  const AudioDevice* audio;
  // Sound handles may decode on a worker thread (sound.h); false keeps every
  // load decoded before it returns, as repeatable runs need.
  bool backgroundSoundDecodes;
  // The clock moves only by presents, 16 ms each, and presents count the
  // passes an input file's frames name (headless runs and recorded window
  // sessions): nothing may present outside the passes it counts.
  bool virtualClock;
};

// Every backend by name; "window" first. Adding a backend is one entry.
struct BackendEntry {
  std::string_view name;
  const Backend* backend;
};
std::span<const BackendEntry> Backends();
// The entry of that name; nullptr for an unknown one.
const Backend* FindBackend(std::string_view name);
void UseBackend(const Backend* backend);
// The backend in use; the headless one when none was chosen (tests).
const Backend& ActiveBackend();

// Forwarders used by the engine.
inline int64_t ClockMs() { return ActiveBackend().clockMs(); }
inline void SleepMs(int ms) { ActiveBackend().sleepMs(ms); }

}  // namespace orvo::platform
