// The window backend: an SDL2 window showing the composed frame, scaled to
// the window's size with black bars, and the real clock, mouse and keyboard.
//
// The frame is composed in software, so the window only has to show it. With
// a graphics processor an SDL renderer scales it in hardware. Without one,
// OpenGL would be a software rasteriser (llvmpipe, softpipe) that costs a
// tenth of a second to start and most of the program's memory for no gain:
// there the frame is scaled by our own scaler straight into the window's
// surface (SDL's framebuffer, with SDL_FRAMEBUFFER_ACCELERATION=0 so that
// SDL does not put a renderer behind it). ORVO_PRESENT=surface or renderer
// overrides the choice.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/audio/al_output.h"
#include "platform/audio/loopback_mix.h"
#include "platform/backends/backend.h"
#include "platform/backends/input_file.h"
#include "platform/backends/input_record.h"
#include "platform/backends/key_codes.h"
#include "platform/files/files.h"
#include "platform/fonts/fonts.h"
#include "platform/render/pixel_buffer.h"
#include "platform/render/pixel_rows.h"
#include "platform/render/scale.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
// Pacing for a display that reports no refresh rate (about 60 Hz).
constexpr uint64_t kFallbackFrameMs = 16;
// A renderer that promises to wait for the display but lets this many
// presents in a row follow each other in under half a refresh does not.
constexpr int kQuickPresentsOfNoWait = 30;
// A recorded session's pass, as a headless run counts it.
constexpr int64_t kRecordMsPerPass = 16;

// How frames reach the window.
namespace PresentPath {
enum : int {
  Renderer = 0,  // an SDL renderer scales a texture of the frame
  Surface = 1,   // our scaler writes into the window surface
};
}

struct WindowState {
  SDL_Window* window = nullptr;
  int path = PresentPath::Renderer;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;       // the game screen, streaming ARGB8888
  std::vector<uint32_t> scaled;         // the scaled frame, for a surface of another format
  bool vsync = false;                   // presents wait for the display
  int quickPresents = 0;                // presents in a row that came sooner than vsync allows
  uint64_t frameMs = kFallbackFrameMs;  // one refresh of the display
  uint64_t lastPresentMs = 0;
  int gameWidth = 0;
  int gameHeight = 0;
  bool quit = false;
  bool damaged = false;  // the window lost what it showed
  double wheel = 0;      // notches not yet queued, fractions kept for touchpads
  InputQueue input;
  std::vector<std::string> droppedFiles;
  int sizingPolicy = 0;
  // The window menu's strip: its top stripBar rows above the game screen,
  // the rest over the game screen's top; and the frame shown with it.
  SoftImage strip;
  int stripBar = 0;
  const void* prefaulted = nullptr;  // the window surface's pixels made present
  SoftImage withStrip;
  bool centreOnResize = false;  // a window just framed again is centred at its next size
  int presents = 0;             // since the window opened
  // A recorded session (the "record" backend): the clock is presents × 16 ms
  // and the mouse and keys are the ones the recorded events give, so that a
  // headless replay sees what the window saw.
  bool recording = false;
  int mouseX = 0;  // game pixels
  int mouseY = 0;
  uint8_t keys[256] = {};
  SDL_AudioDeviceID speakers = 0;
};

WindowState state;

// A scripted session: the events of an input file pushed into the window as
// SDL events at the present count their frame names. Kept across the window
// opening, which is after they are given.
struct ScriptedInput {
  std::vector<InputEvent> events;
  size_t next = 0;
  int windowX = 0;  // where the last `move` put the pointer, window pixels
  int windowY = 0;
};
ScriptedInput scripted;

// The picture the window shows: the strip's bar above the game screen.
int CanvasHeight() { return state.gameHeight + state.stripBar; }

struct Rect {
  int x, y, w, h;
};

// Where the game screen sits inside an area of `width` x `height`: as large
// as fits with the game's proportions, centred.
Rect Letterbox(int width, int height) {
  const double scale = std::min(static_cast<double>(width) / state.gameWidth,
                                static_cast<double>(height) / CanvasHeight());
  const int w = std::max(1, static_cast<int>(std::lround(state.gameWidth * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(CanvasHeight() * scale)));
  return {(width - w) / 2, (height - h) / 2, w, h};
}

void Report(const char* what) { std::fprintf(stderr, "orvo: %s: %s\n", what, SDL_GetError()); }

bool CreateTexture() {
  state.texture = SDL_CreateTexture(state.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, state.gameWidth, CanvasHeight());
  if (!state.texture) return false;
  // The composed frame is opaque whatever its alpha bytes say.
  SDL_SetTextureBlendMode(state.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(state.texture, SDL_ScaleModeLinear);
  return true;
}

// SDL falls back to drivers that show nothing when no display answers; an
// invisible window is not what the player asked for, unless SDL_VIDEODRIVER
// named that driver.
bool DisplayChosen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && std::strstr(asked, driver) != nullptr;
}

void DestroyRenderer() {
  if (state.texture) SDL_DestroyTexture(state.texture);
  if (state.renderer) SDL_DestroyRenderer(state.renderer);
  state.texture = nullptr;
  state.renderer = nullptr;
}

void Close() {
  if (state.speakers != 0) {
    SetLoopbackMixListener(nullptr);
    SDL_CloseAudioDevice(state.speakers);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (state.recording) (void)FinishInputRecording(state.presents);
  CloseOutput();
  DropDefaultOutputOpening();
  DestroyRenderer();
  if (state.window) {
    SDL_DestroyWindow(state.window);
    SDL_QuitSubSystem(kSubsystems);
  }
  state = WindowState();
}

// Whether a graphics processor may be there to draw with: a DRM device node,
// unless Mesa is told to render in software anyway.
bool MayHaveGraphicsProcessor() {
  const char* software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software && std::strcmp(software, "0") != 0 && *software) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("render", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

// Whether the renderer SDL made draws in software after all: its own
// software renderer, or OpenGL on a software rasteriser.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  std::string lower(reinterpret_cast<const char*>(name));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast"}) {
    if (lower.find(soft) != std::string::npos) return true;
  }
  return false;
}

// The window surface, usable for drawing into; nullptr when SDL has none.
// SDL makes it again after the window changes size.
SDL_Surface* WindowSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  if (!surface || surface->w <= 0 || surface->h <= 0 || !surface->pixels) return nullptr;
  if (surface->pixels != state.prefaulted) {
    // A new framebuffer: every pixel is about to be written.
    PrefaultPixels(surface->pixels, static_cast<size_t>(surface->pitch) * surface->h);
    state.prefaulted = surface->pixels;
  }
  return surface;
}

// The window icon: a soft ring drawn at start, so no picture ships with it.
void SetIcon(SDL_Window* window) {
  constexpr int kSize = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  auto* pixels = static_cast<uint32_t*>(icon->pixels);
  const int pitch = icon->pitch / 4;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x + 0.5 - kSize / 2.0, y + 0.5 - kSize / 2.0);
      const double ring = 1.0 - std::min(1.0, std::abs(d - 11.0) / 4.0);
      const auto alpha = static_cast<uint32_t>(std::clamp(ring * 1.6, 0.0, 1.0) * 255);
      pixels[y * pitch + x] = alpha << 24 | 0xE0507A;
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

bool Open(const WindowSettings& settings) {
  Close();
  if (settings.gameWidth <= 0 || settings.gameHeight <= 0 || settings.gameWidth > kMaxImageSide ||
      settings.gameHeight > kMaxImageSide) {
    std::fprintf(stderr, "orvo: cannot open a window for a %dx%d game screen\n", settings.gameWidth,
                 settings.gameHeight);
    return false;
  }
  // Keeps running, and keeps its size, while another window has the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A window surface is the system's own framebuffer, not a texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    Report("cannot start the video system");
    return false;
  }
  if (!DisplayChosen()) {
    std::fprintf(stderr,
                 "orvo: no display to open a window on (SDL fell back to its \"%s\" video "
                 "driver); set DISPLAY or WAYLAND_DISPLAY, or run with --headless\n",
                 SDL_GetCurrentVideoDriver());
    SDL_QuitSubSystem(kSubsystems);
    return false;
  }
  // Only now, while the window is made: the first thread of the process
  // makes every stdio call lock, and the video system's start reads the
  // input method's tables a character at a time.
  StartOpeningDefaultOutput();
  StartReadingFontCatalog();
  state.gameWidth = settings.gameWidth;
  state.gameHeight = settings.gameHeight;
  state.sizingPolicy = settings.sizingPolicy;
  state.stripBar = std::clamp(settings.menuBarHeight, 0, kMaxImageSide);
  const double scale =
      std::isfinite(settings.windowScale) && settings.windowScale > 0 ? settings.windowScale : 1.0;
  const int width = std::max(1, static_cast<int>(std::lround(settings.gameWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(CanvasHeight() * scale)));
  uint32_t flags = SDL_WINDOW_SHOWN;
  if (settings.sizingPolicy != 1) flags |= SDL_WINDOW_RESIZABLE;
  auto createWindow = [&] {
    state.window = SDL_CreateWindow(settings.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!state.window) return false;
    if (settings.sizingPolicy == 2)
      SDL_SetWindowMinimumSize(state.window, state.gameWidth, CanvasHeight());
    SetIcon(state.window);
    return true;
  };
  if (!createWindow()) {
    Report("cannot open the window");
    SDL_QuitSubSystem(kSubsystems);
    state = WindowState();
    return false;
  }

  const char* asked = SDL_getenv("ORVO_PRESENT");
  const bool askedSurface = asked && std::strcmp(asked, "surface") == 0;
  const bool askedRenderer = asked && std::strcmp(asked, "renderer") == 0;
  bool surface = askedSurface || (!askedRenderer && !MayHaveGraphicsProcessor());
  if (!surface) {
    state.renderer = SDL_CreateRenderer(state.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!state.renderer) state.renderer = SDL_CreateRenderer(state.window, -1, 0);
    if (state.renderer && !askedRenderer && RendersInSoftware(state.renderer)) {
      // A window made for OpenGL is made again without it for the surface.
      DestroyRenderer();
      SDL_DestroyWindow(state.window);
      state.window = nullptr;
      if (!createWindow()) {
        Report("cannot open the window");
        Close();
        return false;
      }
      surface = true;
    }
  }
  if (surface && WindowSurface()) {
    state.path = PresentPath::Surface;
  } else {
    if (!state.renderer) state.renderer = SDL_CreateRenderer(state.window, -1, 0);
    if (!state.renderer || !CreateTexture()) {
      Report("cannot draw into the window");
      Close();
      return false;
    }
    SDL_RendererInfo info;
    state.vsync = SDL_GetRendererInfo(state.renderer, &info) == 0 &&
                  (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(state.window, &mode) == 0 && mode.refresh_rate > 0)
    state.frameMs = std::max<uint64_t>(1, 1000 / static_cast<uint64_t>(mode.refresh_rate));
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  // SDL starts with text input on; name entry switches it on when it needs it.
  SDL_StopTextInput();
  return true;
}

int64_t WindowClockMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

void WindowSleepMs(int ms) {
  if (ms > 0) SDL_Delay(static_cast<uint32_t>(ms));
}

// The game pixel under the centre of a window pixel; bars map outside the
// game screen (negative above and left of it).
void GameFromWindow(int windowX, int windowY, int* x, int* y) {
  int gameX = 0;
  int gameY = 0;
  int width = 0;
  int height = 0;
  if (state.window) SDL_GetWindowSize(state.window, &width, &height);
  if (width > 0 && height > 0) {
    const Rect box = Letterbox(width, height);
    gameX = static_cast<int>(
        std::floor((windowX + 0.5 - box.x) * state.gameWidth / static_cast<double>(box.w)));
    gameY = static_cast<int>(
                std::floor((windowY + 0.5 - box.y) * CanvasHeight() / static_cast<double>(box.h))) -
            state.stripBar;
  }
  *x = gameX;
  *y = gameY;
}

void MousePosition(int* x, int* y) {
  if (state.recording) {
    if (x) *x = state.mouseX;
    if (y) *y = state.mouseY;
    return;
  }
  int windowX = 0;
  int windowY = 0;
  if (state.window) SDL_GetMouseState(&windowX, &windowY);
  int gameX = 0;
  int gameY = 0;
  GameFromWindow(windowX, windowY, &gameX, &gameY);
  if (x) *x = gameX;
  if (y) *y = gameY;
}

// The window pixel whose centre lies in the game pixel (x, y).
void WarpMouse(int x, int y) {
  if (state.recording) {
    // As a replay moves it: at once, with no event of its own.
    state.mouseX = x;
    state.mouseY = y;
  }
  if (!state.window) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(state.window, &width, &height);
  if (width <= 0 || height <= 0 || state.gameWidth <= 0 || CanvasHeight() <= 0) return;
  const Rect box = Letterbox(width, height);
  const int windowX = box.x + static_cast<int>((x + 0.5) * box.w / state.gameWidth);
  const int windowY = box.y + static_cast<int>((y + state.stripBar + 0.5) * box.h / CanvasHeight());
  SDL_WarpMouseInWindow(state.window, windowX, windowY);
}

// The window pixel whose centre lies in the game pixel (x, y).
void WindowFromGame(int x, int y, int* windowX, int* windowY) {
  int width = 0;
  int height = 0;
  if (state.window) SDL_GetWindowSize(state.window, &width, &height);
  *windowX = x;
  *windowY = y + state.stripBar;
  if (width <= 0 || height <= 0 || state.gameWidth <= 0 || CanvasHeight() <= 0) return;
  const Rect box = Letterbox(width, height);
  *windowX = box.x + static_cast<int>(std::floor((x + 0.5) * box.w / state.gameWidth));
  *windowY =
      box.y + static_cast<int>(std::floor((y + state.stripBar + 0.5) * box.h / CanvasHeight()));
}

// The pointer of a recorded session moved onto game pixel (x, y).
void TrackMouse(int x, int y) {
  if (x == state.mouseX && y == state.mouseY) return;
  state.mouseX = x;
  state.mouseY = y;
  RecordMove(state.presents, x, y);
}

// A change at the mouse's current position (keys, the wheel).
void QueueHere(int kind, int code) {
  InputTransition t{kind, code, 0, 0};
  MousePosition(&t.x, &t.y);
  PushInput(state.input, t);
}

int ButtonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

void QueueButton(const SDL_MouseButtonEvent& button, int kind) {
  const int bit = ButtonBit(button.button);
  if (bit == 0) return;
  InputTransition t{kind, bit, 0, 0};
  GameFromWindow(button.x, button.y, &t.x, &t.y);
  if (state.recording) {
    TrackMouse(t.x, t.y);
    RecordButton(state.presents, kind == InputKind::Press, bit);
  }
  PushInput(state.input, t);
}

// Held keys repeat as more key-downs; only the first is a change.
void QueueKey(const SDL_KeyboardEvent& key, int kind) {
  if (key.repeat != 0) return;
  const int code = KeyCodeFromScancode(key.keysym.scancode);
  if (code <= 0) return;
  if (state.recording) {
    state.keys[code] = kind == InputKind::KeyDown ? 0x80 : 0;
    RecordKey(state.presents, kind == InputKind::KeyDown, code);
  }
  QueueHere(kind, code);
}

void QueueWheel(const SDL_MouseWheelEvent& wheel) {
  const double notches = wheel.preciseY;
  state.wheel += wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
  const double whole = std::trunc(state.wheel);
  if (whole == 0) return;
  state.wheel -= whole;
  const int count = static_cast<int>(std::clamp(whole, -1e6, 1e6));
  if (state.recording) RecordWheel(state.presents, count);
  QueueHere(InputKind::Wheel, count);
}

void HandleWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      state.damaged = true;
      break;
    default:
      break;
  }
}

void HandleEvent(SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      state.quit = true;
      break;
    case SDL_MOUSEMOTION:
      if (state.recording) {
        int x = 0;
        int y = 0;
        GameFromWindow(event.motion.x, event.motion.y, &x, &y);
        TrackMouse(x, y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      QueueButton(event.button, InputKind::Press);
      break;
    case SDL_MOUSEBUTTONUP:
      QueueButton(event.button, InputKind::Release);
      break;
    case SDL_MOUSEWHEEL:
      QueueWheel(event.wheel);
      break;
    case SDL_KEYDOWN:
      QueueKey(event.key, InputKind::KeyDown);
      break;
    case SDL_KEYUP:
      QueueKey(event.key, InputKind::KeyUp);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_DROPFILE:
      if (event.drop.file) {
        state.droppedFiles.emplace_back(event.drop.file);
        if (state.recording) RecordDrop(state.presents, event.drop.file);
      }
      SDL_free(event.drop.file);
      break;
    case SDL_DROPTEXT:
      SDL_free(event.drop.file);
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The texture went with the device; the next present refills it.
      state.damaged = true;
      if (state.renderer) {
        if (state.texture) SDL_DestroyTexture(state.texture);
        state.texture = nullptr;
        if (!CreateTexture()) Report("cannot rebuild the game screen");
      }
      break;
    default:
      break;
  }
}

// A second start of this game asked for the window.
void RaiseWhenAsked() {
  if (!state.window || !TakeRaiseRequest()) return;
  if (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(state.window);
  SDL_RaiseWindow(state.window);
}

int SdlButton(int bit) {
  return bit == kButtonLeft    ? SDL_BUTTON_LEFT
         : bit == kButtonRight ? SDL_BUTTON_RIGHT
                               : SDL_BUTTON_MIDDLE;
}

// The scripted events due by now, pushed as the SDL events a player's
// hands would make.
void PushScriptedInput() {
  while (scripted.next < scripted.events.size() &&
         scripted.events[scripted.next].frame <= state.presents) {
    const InputEvent& e = scripted.events[scripted.next++];
    SDL_Event event{};
    switch (e.action) {
      case InputAction::Move:
        WindowFromGame(e.x, e.y, &scripted.windowX, &scripted.windowY);
        if (!state.recording) {
          // SDL's own idea of the pointer follows only a warp.
          if (state.window) SDL_WarpMouseInWindow(state.window, scripted.windowX, scripted.windowY);
          continue;
        }
        event.type = SDL_MOUSEMOTION;
        event.motion.x = scripted.windowX;
        event.motion.y = scripted.windowY;
        break;
      case InputAction::Down:
      case InputAction::Up:
        event.type = e.action == InputAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(SdlButton(e.button));
        event.button.state = e.action == InputAction::Down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = scripted.windowX;
        event.button.y = scripted.windowY;
        break;
      case InputAction::Wheel:
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = e.notches;
        event.wheel.preciseY = static_cast<float>(e.notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
      case InputAction::KeyDown:
      case InputAction::KeyUp:
        event.type = e.action == InputAction::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = e.action == InputAction::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromKeyCode(e.key));
        if (event.key.keysym.scancode == SDL_SCANCODE_UNKNOWN) continue;
        break;
      case InputAction::Drop:
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(e.text.c_str());
        break;
      case InputAction::Quit:
        event.type = SDL_QUIT;
        break;
      default:
        continue;  // text: the window takes no text input yet
    }
    if (SDL_PushEvent(&event) != 1 && event.type == SDL_DROPFILE) SDL_free(event.drop.file);
  }
}

int ProcessMessages() {
  PushScriptedInput();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  RaiseWhenAsked();
  return state.quit ? -1 : 0;
}

// SDL wakes at the first event (or the timeout); everything that arrived is
// handled at once, so the next poll sees it.
void WaitForEvents(int timeoutMs) {
  if (!state.window) return;
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, std::max(0, timeoutMs)) != 0) {
    HandleEvent(event);
    ProcessMessages();
  }
}

bool TakeDamage() { return std::exchange(state.damaged, false); }

bool NextInput(InputTransition* out) { return PopInput(state.input, out); }

// The area `area` (in the shown picture's pixels) of the picture the window
// shows: the strip's bar above the frame and its drop-down over the frame's
// top; the frame alone while there is no strip. Written to `out`, which
// holds the area's first pixel, rows `stride` pixels apart.
void WriteShownArea(const SoftImage& frame, const SDL_Rect& area, uint32_t* out, size_t stride) {
  const SoftImage& strip = state.strip;
  const int stripWidth = std::min(strip.width, frame.width);
  const int x0 = area.x, x1 = area.x + area.w;
  for (int y = area.y; y < area.y + area.h; ++y) {
    uint32_t* row = out + static_cast<size_t>(y - area.y) * stride;
    const uint32_t* from =
        y < strip.height ? &strip.pixels[static_cast<size_t>(y) * strip.width] : nullptr;
    if (y < state.stripBar) {
      const int copied = std::clamp(stripWidth, x0, x1);
      if (copied > x0) CopyPixels(row, from + x0, static_cast<size_t>(copied - x0));
      std::fill(row + (copied - x0), row + (x1 - x0), stripWidth > 0 ? from[stripWidth - 1] : 0);
      continue;
    }
    CopyPixels(row, &frame.pixels[static_cast<size_t>(y - state.stripBar) * frame.width + x0],
               static_cast<size_t>(x1 - x0));
    // Rows over the game screen: the drop-down over the frame.
    if (from)
      for (int x = x0; x < std::min(x1, stripWidth); ++x)
        if (from[x] >> 24 != 0) row[x - x0] = from[x];
  }
}

// The picture the window shows, made whole (for a scaled or converted
// window and for the renderer); the frame itself while there is no strip.
const SoftImage& WithMenuStrip(const SoftImage& frame) {
  if (state.stripBar <= 0) return frame;
  SoftImage& canvas = state.withStrip;
  canvas.width = frame.width;
  canvas.height = CanvasHeight();
  canvas.pixels.resize(static_cast<size_t>(canvas.width) * canvas.height);
  WriteShownArea(frame, {0, 0, canvas.width, canvas.height}, canvas.pixels.data(),
                 static_cast<size_t>(canvas.width));
  return canvas;
}

// The frame scaled into the window surface inside black bars. A surface of
// 32-bit pixels with the colour bytes where the frame has them (XRGB or
// ARGB) is written in place; another is converted from a scaled copy.
void PresentToSurface(const SoftImage& frame, bool fits) {
  SDL_Surface* surface = WindowSurface();
  if (!surface) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const Rect box = Letterbox(surface->w, surface->h);
  const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[4] = {
      {0, 0, surface->w, box.y},
      {0, box.y + box.h, surface->w, surface->h - box.y - box.h},
      {0, box.y, box.x, box.h},
      {box.x + box.w, box.y, surface->w - box.x - box.w, box.h},
  };
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
  if (!fits) {
    SDL_UpdateWindowSurface(state.window);
    return;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const uint32_t format = surface->format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  uint32_t* out = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(box.y) * surface->pitch +
                                              static_cast<size_t>(box.x) * 4);
  size_t stride = static_cast<size_t>(surface->pitch) / 4;
  if (!direct) {
    state.scaled.resize(static_cast<size_t>(box.w) * box.h);
    out = state.scaled.data();
    stride = static_cast<size_t>(box.w);
  }
  if (box.w == frame.width && box.h == CanvasHeight()) {
    WriteShownArea(frame, {0, 0, box.w, box.h}, out, stride);
  } else {
    const SoftImage& shown = WithMenuStrip(frame);
    ScalePixels(shown.pixels.data(), shown.width, shown.height, static_cast<size_t>(shown.width),
                out, box.w, box.h, stride);
  }
  if (!direct) {
    SDL_ConvertPixels(box.w, box.h, SDL_PIXELFORMAT_ARGB8888, state.scaled.data(), box.w * 4,
                      format,
                      base + static_cast<size_t>(box.y) * surface->pitch +
                          static_cast<size_t>(box.x) * surface->format->BytesPerPixel,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(state.window);
}

// At most one present a refresh: waited for by the display when it really
// waits, else slept here.
void PaceFrames() {
  const uint64_t now = SDL_GetTicks64();
  if (state.vsync) {
    state.quickPresents =
        now - state.lastPresentMs < state.frameMs / 2 ? state.quickPresents + 1 : 0;
    if (state.quickPresents >= kQuickPresentsOfNoWait) state.vsync = false;
  }
  if (!state.vsync || state.recording) {
    const uint64_t next = state.lastPresentMs + state.frameMs;
    if (now < next) SDL_Delay(static_cast<uint32_t>(next - now));
  }
  state.lastPresentMs = SDL_GetTicks64();
}

bool FrameFits(const SoftImage& frame) {
  return frame.width == state.gameWidth && frame.height == state.gameHeight &&
         frame.pixels.size() == static_cast<size_t>(frame.width) * frame.height;
}

// Nothing to show and no display to wait for while minimised: keep the
// game's pace. True when minimised.
bool Minimised() {
  if ((SDL_GetWindowFlags(state.window) & SDL_WINDOW_MINIMIZED) == 0) return false;
  SDL_Delay(static_cast<uint32_t>(kFallbackFrameMs));
  return true;
}

// The texture, letterboxed, on the renderer's output.
void ShowTexture() {
  int outWidth = 0;
  int outHeight = 0;
  SDL_GetRendererOutputSize(state.renderer, &outWidth, &outHeight);
  SDL_SetRenderDrawColor(state.renderer, 0, 0, 0, 255);
  SDL_RenderClear(state.renderer);
  if (state.texture && outWidth > 0 && outHeight > 0) {
    const Rect box = Letterbox(outWidth, outHeight);
    const SDL_Rect target = {box.x, box.y, box.w, box.h};
    SDL_RenderCopy(state.renderer, state.texture, nullptr, &target);
  }
  SDL_RenderPresent(state.renderer);
  PaceFrames();
}

void Present(const SoftImage& frame) {
  ++state.presents;
  if (!state.window || Minimised()) return;
  const bool fits = FrameFits(frame);
  if (state.path == PresentPath::Surface) {
    PresentToSurface(frame, fits);
    PaceFrames();
    return;
  }
  if (!state.renderer) return;
  const SoftImage& shown = fits ? WithMenuStrip(frame) : frame;
  if (state.texture && fits) {
    SDL_UpdateTexture(state.texture, nullptr, shown.pixels.data(),
                      shown.width * static_cast<int>(sizeof(uint32_t)));
  }
  ShowTexture();
}

// One area of the frame brought into the picture made whole for the
// renderer; the area in that picture, or an empty one when it was not made.
SDL_Rect IntoStripCanvas(const SoftImage& frame, SDL_Rect area) {
  SoftImage& canvas = state.withStrip;
  if (canvas.width != frame.width || canvas.height != CanvasHeight() ||
      canvas.pixels.size() != static_cast<size_t>(canvas.width) * canvas.height)
    return {0, 0, 0, 0};
  area.y += state.stripBar;
  WriteShownArea(frame, area, &canvas.pixels[static_cast<size_t>(area.y) * canvas.width + area.x],
                 static_cast<size_t>(canvas.width));
  return area;
}

// Writes one area of the frame, with the strip's drop-down over it, into a
// window surface that shows the picture at its own size; false when the
// surface shows it scaled or converted.
bool CopyAreaToSurface(const SoftImage& frame, SDL_Rect area) {
  SDL_Surface* surface = WindowSurface();
  if (!surface) return false;
  const Rect box = Letterbox(surface->w, surface->h);
  const uint32_t format = surface->format->format;
  if (box.w != frame.width || box.h != CanvasHeight() ||
      (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888))
    return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  area.y += state.stripBar;
  auto* base = static_cast<uint8_t*>(surface->pixels);
  auto* out =
      reinterpret_cast<uint32_t*>(base + static_cast<size_t>(box.y + area.y) * surface->pitch) +
      box.x + area.x;
  WriteShownArea(frame, area, out, static_cast<size_t>(surface->pitch) / 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const SDL_Rect shown = {box.x + area.x, box.y + area.y, area.w, area.h};
  SDL_UpdateWindowSurfaceRects(state.window, &shown, 1);
  return true;
}

void PresentArea(const SoftImage& frame, int x, int y, int width, int height) {
  if (!state.window || !FrameFits(frame)) return Present(frame);
  ++state.presents;
  const int x0 = std::clamp(x, 0, frame.width), y0 = std::clamp(y, 0, frame.height);
  const int x1 = std::clamp(x + std::max(0, width), 0, frame.width);
  const int y1 = std::clamp(y + std::max(0, height), 0, frame.height);
  if (x0 >= x1 || y0 >= y1) return;
  if (Minimised()) return;
  const SDL_Rect area = {x0, y0, x1 - x0, y1 - y0};
  if (state.path == PresentPath::Surface) {
    if (!CopyAreaToSurface(frame, area)) return Present(frame);
    PaceFrames();
    return;
  }
  if (!state.renderer) return;
  SDL_Rect shownArea = area;
  const SoftImage* shown = &frame;
  if (state.stripBar > 0) {
    shownArea = IntoStripCanvas(frame, area);
    if (shownArea.w <= 0) return Present(frame);
    shown = &state.withStrip;
  }
  if (state.texture) {
    SDL_UpdateTexture(state.texture, &shownArea,
                      &shown->pixels[static_cast<size_t>(shownArea.y) * shown->width + shownArea.x],
                      shown->width * static_cast<int>(sizeof(uint32_t)));
  }
  ShowTexture();
}

int RefreshRateHz() {
  if (!state.window) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(state.window, &mode) != 0) return 0;
  return std::max(0, mode.refresh_rate);
}

int WorkAreaHeight() {
  SDL_Rect usable;
  const int display = state.window ? SDL_GetWindowDisplayIndex(state.window) : 0;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return 0;
  return usable.h;
}

void KeySnapshot(uint8_t keys[256]) {
  if (state.recording) {
    std::memcpy(keys, state.keys, sizeof state.keys);
    return;
  }
  std::memset(keys, 0, 256);
  if (!state.window) return;
  int count = 0;
  const uint8_t* down = SDL_GetKeyboardState(&count);
  for (int scancode = 0; scancode < count; ++scancode) {
    if (!down[scancode]) continue;
    const int code = KeyCodeFromScancode(scancode);
    if (code > 0) keys[code] = 0x80;
  }
}

bool WindowActive() {
  return state.window && (SDL_GetWindowFlags(state.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

std::vector<std::string> TakeDroppedFiles() { return std::exchange(state.droppedFiles, {}); }

int DisplayIndex() {
  const int display = state.window ? SDL_GetWindowDisplayIndex(state.window) : 0;
  return display < 0 ? 0 : display;
}

double WindowScale() {
  if (!state.window) return 1.0;
  int width = 0;
  SDL_GetWindowSize(state.window, &width, nullptr);
  return static_cast<double>(width) / state.gameWidth;
}

void SetWindowScale(double scale) {
  if (!state.window || !std::isfinite(scale) || scale <= 0) return;
  // A maximised window ignores size requests until it is restored.
  if (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(state.window);
  const int width = std::clamp(
      static_cast<int>(std::lround(state.gameWidth * std::min(scale, 16.0))), 1, 1 << 15);
  const int height =
      std::clamp(static_cast<int>(std::lround(CanvasHeight() * std::min(scale, 16.0))), 1, 1 << 15);
  SDL_SetWindowSize(state.window, width, height);
  if (std::exchange(state.centreOnResize, false))
    SDL_SetWindowPosition(state.window, SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex()),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex()));
}

// A new bar height changes the window's height by the bar at the window's
// scale, and the size of the texture the renderer scales.
void SetMenuStrip(const SoftImage* strip, int barHeight) {
  const bool usable = strip && strip->width > 0 && strip->height > 0 &&
                      strip->pixels.size() == static_cast<size_t>(strip->width) * strip->height;
  const int bar = usable ? std::clamp(barHeight, 0, strip->height) : 0;
  if (usable) {
    state.strip = *strip;
  } else {
    state.strip = SoftImage();
  }
  // What the strip shows changed: the window shows it at the next pass.
  state.damaged = true;
  if (bar == state.stripBar || !state.window) {
    state.stripBar = bar;
    return;
  }
  const double scale = WindowScale();
  state.stripBar = bar;
  if (state.sizingPolicy == 2)
    SDL_SetWindowMinimumSize(state.window, state.gameWidth, CanvasHeight());
  SetWindowScale(scale);
  if (state.renderer) {
    if (state.texture) SDL_DestroyTexture(state.texture);
    state.texture = nullptr;
    if (!CreateTexture()) Report("cannot make the game screen with the menu strip");
  }
}

void SetTitle(const std::string& utf8) {
  if (state.window) SDL_SetWindowTitle(state.window, utf8.c_str());
}

// The full screen is the desktop's own (the display keeps its mode); the
// borderless window lies over the whole display, panels included.
// A window that covers the display without a frame: what the full screen
// shows where no window manager takes the request (a bare X server).
void CoverDisplay() {
  SDL_SetWindowBordered(state.window, SDL_FALSE);
  SDL_SetWindowResizable(state.window, SDL_FALSE);
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) != 0) return;
  SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
  SDL_SetWindowSize(state.window, bounds.w, bounds.h);
}

bool SetWindowStyle(int style) {
  if (!state.window) return false;
  const bool full = style == WindowStyle::FullScreen;
  const bool wasFull = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (full && !wasFull) CoverDisplay();
  if (SDL_SetWindowFullscreen(state.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Report("cannot change the window's full screen");
    return false;
  }
  if (full) {
    state.damaged = true;
    return true;
  }
  const bool framed = style == WindowStyle::Framed;
  if (SDL_GetWindowFlags(state.window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(state.window);
  SDL_SetWindowBordered(state.window, framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(state.window, framed && state.sizingPolicy != 1 ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(state.window, framed ? SDL_FALSE : SDL_TRUE);
  if (!framed) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) == 0)
      SDL_SetWindowPosition(state.window, bounds.x, bounds.y);
  } else {
    // Centred once the engine gives the framed window its size.
    state.centreOnResize = true;
  }
  state.damaged = true;
  return true;
}

void SetFrameSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return;
  if (width == state.gameWidth && height == state.gameHeight) return;
  state.gameWidth = width;
  state.gameHeight = height;
  if (state.window && state.sizingPolicy == 2)
    SDL_SetWindowMinimumSize(state.window, state.gameWidth, CanvasHeight());
  if (state.renderer) {
    if (state.texture) SDL_DestroyTexture(state.texture);
    state.texture = nullptr;
    if (!CreateTexture()) Report("cannot make the game screen at its new size");
  }
  state.damaged = true;
}

void DesktopSize(int* width, int* height) {
  SDL_DisplayMode mode{};
  const bool known = SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) == 0;
  if (width) *width = known ? mode.w : 0;
  if (height) *height = known ? mode.h : 0;
}

// A display of 24 colour bits shows them in 32-bit pixels.
int Depth(uint32_t format) {
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  return bits == 24 ? 32 : bits;
}

std::vector<DisplayMode> DisplayModes() {
  std::vector<DisplayMode> modes;
  const int display = DisplayIndex();
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) break;
    modes.push_back({mode.w, mode.h, Depth(mode.format)});
  }
  return modes;
}

void WindowPixelSize(int* width, int* height) {
  int w = 0, h = 0;
  if (state.renderer) {
    SDL_GetRendererOutputSize(state.renderer, &w, &h);
  } else if (state.window) {
    SDL_GetWindowSizeInPixels(state.window, &w, &h);
  }
  if (width) *width = w;
  if (height) *height = h;
}

// A recorded session plays the loopback mix through the speakers, at most a
// quarter second ahead so that it keeps up with the picture.
void PlayOnSpeakers(const float* samples, int frames) {
  constexpr Uint32 kMaxQueuedBytes = 44100 / 4 * 2 * sizeof(float);
  const Uint32 bytes = static_cast<Uint32>(frames) * 2 * sizeof(float);
  if (state.speakers == 0 || SDL_GetQueuedAudioSize(state.speakers) > kMaxQueuedBytes) return;
  if (samples) {
    SDL_QueueAudio(state.speakers, samples, bytes);
  } else {
    std::vector<float> silence(static_cast<size_t>(frames) * 2);
    SDL_QueueAudio(state.speakers, silence.data(), bytes);
  }
}

void OpenSpeakers() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  state.speakers = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (state.speakers == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SetLoopbackMixListener(PlayOnSpeakers);
  SDL_PauseAudioDevice(state.speakers, 0);
}

// The window of a recorded session: paced at one present each 16 ms, the
// clock counting them, the sound mixed on that clock as a headless run
// mixes it.
bool OpenRecording(const WindowSettings& settings) {
  if (!InputRecordingActive()) {
    std::fprintf(stderr, "orvo: the record backend has no recording to write\n");
    return false;
  }
  if (!Open(settings)) return false;
  state.recording = true;
  state.frameMs = kRecordMsPerPass;
  ResetLoopbackMix();
  OpenSpeakers();
  return true;
}

int64_t RecordClockMs() { return int64_t{state.presents} * kRecordMsPerPass; }

void PresentRecorded(const SoftImage& frame) {
  Present(frame);
  AdvanceLoopbackMix(RecordClockMs());
}

void PresentAreaRecorded(const SoftImage& frame, int x, int y, int width, int height) {
  PresentArea(frame, x, y, width, height);
  AdvanceLoopbackMix(RecordClockMs());
}

}  // namespace

void ScheduleWindowInput(std::vector<InputEvent> events) {
  scripted = ScriptedInput();
  scripted.events = std::move(events);
}

const AudioDevice kDefaultAudio = {
    .name = "default",
    .open = OpenDefaultOutput,
    .close = CloseOutput,
    .loopback = false,
};

extern const Backend kWindowBackend;
const Backend kWindowBackend = {
    .name = "window",
    .open = Open,
    .close = Close,
    .clockMs = WindowClockMs,
    .sleepMs = WindowSleepMs,
    .processMessages = ProcessMessages,
    .waitForEvents = WaitForEvents,
    .takeDamage = TakeDamage,
    .present = Present,
    .presentArea = PresentArea,
    .refreshRateHz = RefreshRateHz,
    .mousePosition = MousePosition,
    .warpMouse = WarpMouse,
    .nextInput = NextInput,
    .keySnapshot = KeySnapshot,
    .windowActive = WindowActive,
    .takeDroppedFiles = TakeDroppedFiles,
    .windowScale = WindowScale,
    .setWindowScale = SetWindowScale,
    .setTitle = SetTitle,
    .setMenuStrip = SetMenuStrip,
    .workAreaHeight = WorkAreaHeight,
    .setWindowStyle = SetWindowStyle,
    .setFrameSize = SetFrameSize,
    .desktopSize = DesktopSize,
    .displayModes = DisplayModes,
    .windowPixelSize = WindowPixelSize,
    .audio = &kDefaultAudio,
    .backgroundSoundDecodes = true,
    .virtualClock = false,
};

const AudioDevice kRecordAudio = {
    .name = "loopback",
    .open = OpenLoopbackOutput,
    .close = CloseOutput,
    .loopback = true,
};

// The window as a headless run sees the world: what differs from the window
// above is what a replay could not repeat (the real clock, idling, the
// display's rate, focus, sound decoded beside the game).
extern const Backend kRecordBackend;
const Backend kRecordBackend = {
    .name = "record",
    .open = OpenRecording,
    .close = Close,
    .clockMs = RecordClockMs,
    .sleepMs = WindowSleepMs,
    .processMessages = ProcessMessages,
    .waitForEvents = nullptr,
    .takeDamage = TakeDamage,
    .present = PresentRecorded,
    .presentArea = PresentAreaRecorded,
    .refreshRateHz = [] { return 60; },
    .mousePosition = MousePosition,
    .warpMouse = WarpMouse,
    .nextInput = NextInput,
    .keySnapshot = KeySnapshot,
    .windowActive = [] { return true; },
    .takeDroppedFiles = TakeDroppedFiles,
    .windowScale = WindowScale,
    .setWindowScale = SetWindowScale,
    .setMenuStrip = SetMenuStrip,
    .workAreaHeight = WorkAreaHeight,
    // A recorded session stays in the window (its replay is headless): the
    // other styles are refused, and the window's size is given as a
    // headless run gives it.
    .windowPixelSize =
        [](int* width, int* height) {
          const double scale = WindowScale();
          if (width) *width = static_cast<int>(std::lround(state.gameWidth * scale));
          if (height) *height = static_cast<int>(std::lround(state.gameHeight * scale));
        },
    .audio = &kRecordAudio,
    .backgroundSoundDecodes = false,
    .virtualClock = true,
};

}  // namespace orvo::platform
