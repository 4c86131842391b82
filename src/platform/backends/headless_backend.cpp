// The headless backend: no window, a virtual clock and input from an input
// file. Everything here is a pure function of the input file and the number
// of presents, so runs repeat byte for byte.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/audio/al_output.h"
#include "platform/audio/loopback_mix.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/backends/input_file.h"
#include "platform/backends/input_record.h"

namespace orvo::platform {
namespace {

constexpr int64_t kMsPerPass = 16;
constexpr int kHeadlessRefreshHz = 60;
// An input file is a list of small lines; anything near this size is not one.
constexpr std::streamoff kMaxInputFileBytes = 64 << 20;

struct HeadlessState {
  int pass = 0;                    // presents so far
  std::vector<InputEvent> events;  // ordered by frame
  size_t nextEvent = 0;            // first event not yet applied
  bool quitSeen = false;
  int mouseX = 0;
  int mouseY = 0;
  InputQueue input;  // one change per event, in file order
  uint8_t keys[256] = {};
  std::vector<std::string> droppedFiles;
  std::string text;
  double windowScale = 1.0;
  // The virtual display: a 1920 x 1080 desktop listing the usual sizes at
  // 32 bits, in the order a display lists them (ascending).
  DisplayMode desktop{1920, 1080, 32};
  std::vector<DisplayMode> modes = {
      {640, 480, 32},   {800, 600, 32},  {1024, 768, 32}, {1280, 720, 32}, {1280, 768, 32},
      {1280, 1024, 32}, {1360, 768, 32}, {1366, 768, 32}, {1600, 900, 32}, {1920, 1080, 32},
  };
  int style = WindowStyle::Framed;
  bool refuseStyles = false;
  int frameWidth = 0, frameHeight = 0;
  int gameWidth = 0, gameHeight = 0;
  std::optional<uint32_t> recordedSeed;
};

HeadlessState state;

// The input file's positions are game pixels; the engine is given frame
// pixels, where the game screen sits centred once the frame outgrew it.
int OffsetX() { return std::max(0, (state.frameWidth - state.gameWidth) / 2); }
int OffsetY() { return std::max(0, (state.frameHeight - state.gameHeight) / 2); }

void Queue(int kind, int code) {
  PushInput(state.input, {kind, code, state.mouseX + OffsetX(), state.mouseY + OffsetY()});
}

// Applies every event due by the current pass: the first query of pass F
// sees the events of frame F.
void ApplyDueEvents() {
  while (state.nextEvent < state.events.size() &&
         state.events[state.nextEvent].frame <= state.pass) {
    const InputEvent& event = state.events[state.nextEvent++];
    switch (event.action) {
      case InputAction::Move:
        state.mouseX = event.x;
        state.mouseY = event.y;
        break;
      case InputAction::Down:
        Queue(InputKind::Press, event.button);
        break;
      case InputAction::Up:
        Queue(InputKind::Release, event.button);
        break;
      case InputAction::Wheel:
        if (event.notches != 0) Queue(InputKind::Wheel, event.notches);
        break;
      case InputAction::KeyDown:
        state.keys[event.key & 0xFF] = 0x80;
        Queue(InputKind::KeyDown, event.key & 0xFF);
        break;
      case InputAction::KeyUp:
        state.keys[event.key & 0xFF] = 0;
        Queue(InputKind::KeyUp, event.key & 0xFF);
        break;
      case InputAction::Text:
        state.text += event.text;
        break;
      case InputAction::Drop:
        state.droppedFiles.push_back(event.text);
        break;
      case InputAction::Quit:
        state.quitSeen = true;
        break;
    }
  }
}

bool Open(const WindowSettings& settings) {
  state.windowScale = settings.windowScale > 0 ? settings.windowScale : 1.0;
  state.style = WindowStyle::Framed;
  state.frameWidth = state.gameWidth = settings.gameWidth;
  state.frameHeight = state.gameHeight = settings.gameHeight;
  return true;
}

bool SetWindowStyle(int style) {
  if (state.refuseStyles || style < WindowStyle::Framed || style > WindowStyle::Borderless)
    return false;
  state.style = style;
  return true;
}

// The full screen covers the desktop; any other window is its frame at its
// scale.
void WindowPixelSize(int* width, int* height) {
  int w = state.desktop.width, h = state.desktop.height;
  if (state.style != WindowStyle::FullScreen) {
    w = static_cast<int>(std::lround(state.frameWidth * state.windowScale));
    h = static_cast<int>(std::lround(state.frameHeight * state.windowScale));
  }
  if (width) *width = w;
  if (height) *height = h;
}

void Close() { CloseOutput(); }

int64_t ClockMsHeadless() { return state.pass * kMsPerPass; }

void SleepMsHeadless(int) {}

int ProcessMessages() {
  ApplyDueEvents();
  return state.quitSeen ? -1 : 0;
}

// The pass's 16 ms of sound are mixed as the clock moves on.
void Present(const SoftImage&) {
  ++state.pass;
  AdvanceLoopbackMix(ClockMsHeadless());
}

int RefreshRateHz() { return kHeadlessRefreshHz; }

void MousePosition(int* x, int* y) {
  ApplyDueEvents();
  if (x) *x = state.mouseX + OffsetX();
  if (y) *y = state.mouseY + OffsetY();
}

bool NextInput(InputTransition* out) {
  ApplyDueEvents();
  return PopInput(state.input, out);
}

void KeySnapshot(uint8_t keys[256]) {
  ApplyDueEvents();
  std::memcpy(keys, state.keys, sizeof state.keys);
}

bool WindowActive() { return true; }

std::vector<std::string> TakeDroppedFiles() {
  ApplyDueEvents();
  return std::exchange(state.droppedFiles, {});
}

double WindowScale() { return state.windowScale; }

// Kept so that the scale the engine sets is the scale it reads back, as a
// window would report it after resizing.
void SetWindowScale(double scale) {
  if (scale > 0) state.windowScale = scale;
}

void SetTitle(const std::string&) {}

bool ReplaceEvents(std::string_view text, const std::string& fileName, std::string* error) {
  std::vector<InputEvent> events;
  if (!ParseInputFile(text, fileName, &events, error)) return false;
  state.recordedSeed = RecordedSeed(text);
  state.events = std::move(events);
  state.nextEvent = 0;
  // Events of passes already run are applied at the next query, as late events.
  return true;
}

}  // namespace

const AudioDevice kLoopbackAudio = {
    .name = "loopback",
    .open = OpenLoopbackOutput,
    .close = CloseOutput,
    .loopback = true,
};

extern const Backend kHeadlessBackend;
const Backend kHeadlessBackend = {
    .name = "headless",
    .open = Open,
    .close = Close,
    .clockMs = ClockMsHeadless,
    .sleepMs = SleepMsHeadless,
    .processMessages = ProcessMessages,
    .waitForEvents = nullptr,
    .takeDamage = [] { return false; },
    .present = Present,
    .presentArea = [](const SoftImage& frame, int, int, int, int) { Present(frame); },
    .refreshRateHz = RefreshRateHz,
    .mousePosition = MousePosition,
    .warpMouse =
        [](int x, int y) {
          ApplyDueEvents();
          state.mouseX = x - OffsetX();
          state.mouseY = y - OffsetY();
        },
    .nextInput = NextInput,
    .keySnapshot = KeySnapshot,
    .windowActive = WindowActive,
    .takeDroppedFiles = TakeDroppedFiles,
    .windowScale = WindowScale,
    .setWindowScale = SetWindowScale,
    .setTitle = SetTitle,
    .setMenuStrip = [](const SoftImage*, int) {},
    .workAreaHeight = [] { return 0; },
    .setWindowStyle = SetWindowStyle,
    .setFrameSize =
        [](int width, int height) {
          state.frameWidth = width;
          state.frameHeight = height;
        },
    .desktopSize =
        [](int* width, int* height) {
          if (width) *width = state.desktop.width;
          if (height) *height = state.desktop.height;
        },
    .displayModes = [] { return state.modes; },
    .windowPixelSize = WindowPixelSize,
    .audio = &kLoopbackAudio,
    .backgroundSoundDecodes = false,
    .virtualClock = true,
};

// The whole input file; false with "PATH: message".
static bool ReadInputText(const std::string& path, std::string* out, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = path + ": cannot open the input file";
    return false;
  }
  std::string text;
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(file.gcount()));
    if (static_cast<std::streamoff>(text.size()) > kMaxInputFileBytes) {
      if (error) *error = path + ": the input file is larger than 64 MiB";
      return false;
    }
  }
  if (file.bad()) {
    if (error) *error = path + ": cannot read the input file";
    return false;
  }
  *out = std::move(text);
  return true;
}

bool LoadHeadlessInput(const std::string& path, std::string* error) {
  std::string text;
  return ReadInputText(path, &text, error) && ReplaceEvents(text, path, error);
}

bool LoadWindowInput(const std::string& path, std::string* error) {
  std::string text;
  std::vector<InputEvent> events;
  if (!ReadInputText(path, &text, error) || !ParseInputFile(text, path, &events, error))
    return false;
  ScheduleWindowInput(std::move(events));
  return true;
}

std::optional<uint32_t> HeadlessInputSeed() { return state.recordedSeed; }

int HeadlessInputQuitFrame() {
  for (const InputEvent& event : state.events)
    if (event.action == InputAction::Quit) return event.frame;
  return -1;
}

bool SetHeadlessInputText(const std::string& text, std::string* error) {
  return ReplaceEvents(text, "input", error);
}

int HeadlessPass() { return state.pass; }

void SetHeadlessDisplay(DisplayMode desktop, std::vector<DisplayMode> modes) {
  state.desktop = desktop;
  state.modes = std::move(modes);
}

void RefuseHeadlessWindowStyles(bool refuse) { state.refuseStyles = refuse; }

int HeadlessWindowStyle() { return state.style; }

void ResetHeadless() {
  state = HeadlessState();
  ResetLoopbackMix();
}

void KeepHeadlessAudio(bool keep) { KeepLoopbackMix(keep); }

bool WriteHeadlessAudio(const std::string& path) { return WriteKeptLoopbackMix(path); }

bool HeadlessInputExhausted() {
  return state.events.empty() || state.events.back().frame < state.pass;
}

std::string TakeHeadlessText() {
  ApplyDueEvents();
  return std::exchange(state.text, {});
}

}  // namespace orvo::platform
