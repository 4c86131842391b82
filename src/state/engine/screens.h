#pragma once
// The screen-driver table: one record of operations per game mode and per
// overlay screen. The frame composition, the game tick, the input routers and
// the key map, the window menu, the image rebuild and the common reset all
// dispatch through it, so a new screen (choices, save and load, backlog,
// configuration, gallery, ...) is one filled entry and nothing else changes.
// Each entry says which input it takes; the routers read that instead of
// knowing the screens. Owners fill their entries at start-up
// (engine/wiring.cpp; a screen not built yet gets a stand-in entry); an empty
// operation does nothing (routers: the event is not taken).
#include <cstdint>

#include "state/engine/call_up.h"

namespace orvo {

// How a screen stands in the frame. Game modes: Scene, OwnScreen or Blank;
// overlay screens: Scene (over the scene and its window) or one of the last
// three.
namespace ScreenFrame {
enum : int32_t {
  Scene = 0,      // the scene and the message window (script, choice)
  OwnScreen = 1,  // the screen's draw in place of the scene
  Blank = 2,      // nothing but the letterbox bars
  // Overlays: drawn in place of the message window (the backlog screen);
  // drawn with the window, the frame ending there (the backlog in the
  // window); drawn in place of everything (the panic picture).
  InPlaceOfWindow = 3,
  InWindow = 4,
  Whole = 5,
};
}

// The input a screen takes, and how the engine's own parts stand beside it.
// "Takes" means the router calls the operation and the event goes no further.
namespace ScreenInput {
enum : uint32_t {
  Presses = 1u << 0,       // every press (`press`)
  Releases = 1u << 1,      // every release (`release`)
  SeesReleases = 1u << 2,  // releases seen (`release`), the event going on
  Hover = 1u << 3,         // the pointer followed (`move`)
  Wheel = 1u << 4,         // the wheel (`wheel`)
  Keys = 1u << 5,          // asked first about every key (`key` answers 1 when it took it)
  HoldsTick = 1u << 6,     // an open overlay: the game mode's screen waits
  // The window's quick buttons take a press before the screen and follow
  // the pointer (before a scene mode's screen, after a screen of its own
  // that shows the scene).
  QuickButtons = 1u << 7,
  Menus = 1u << 8,  // the right-button, bar and side menus work over it
  // Game modes: the message takes the wheel and the page keys open the
  // backlog in the window.
  Message = 1u << 9,
  OutsidePlay = 1u << 10,  // takes the wheel outside play too (the gallery)
};
}

// How a screen is opened: the save and load screens are one screen.
namespace ScreenOpen {
enum : int { Plain = 0, Save = 0, Load = 1 };
}

struct ScreenDriver {
  const char* name = "";  // the state file's `screen`; "" for an unused entry
  int32_t frame = ScreenFrame::Scene;
  uint32_t input = 0;  // ScreenInput bits
  // Opens the screen (the window menu, the quick buttons, the keys and the
  // script commands all come here); `how` is a ScreenOpen value.
  void (*open)(int how) = nullptr;
  // OwnScreen modes that may show the scene behind them (a click map asks
  // for it): the scene is composed and `draw` runs in the window layer.
  bool (*showsScene)() = nullptr;
  // The screen's step of the game tick.
  void (*tick)() = nullptr;
  // Game modes: OwnScreen in place of the scene, or in the window layer when
  // showsScene says so. Overlay screens (backlog, configuration, save and
  // load, the title's overlay): over the scene, under the dialogs; the panic
  // picture in place of everything.
  void (*draw)() = nullptr;
  // Scene modes: drawn last in the window layer (the choices).
  void (*drawOverWindow)() = nullptr;
  // Input; each answers 1 when it took the event.
  int (*press)(int buttons) = nullptr;
  int (*release)(int buttons) = nullptr;
  int (*move)() = nullptr;
  int (*wheel)() = nullptr;
  int (*key)(int code) = nullptr;
  // Image handles made again after they were lost (screen-mode change, a
  // load); for game modes after the scene was shown again.
  void (*rebuild)() = nullptr;
  // Closes the screen (the common reset).
  void (*close)() = nullptr;
  // Overlays: true while the open screen shows nothing that moves by itself
  // (no drag, no held arrow), so that the window may stop composing until
  // input comes; an overlay without it is never still.
  bool (*still)() = nullptr;
};

inline constexpr int kScreenTableSize = 16;  // game modes and overlay screens are below it

// The entry of a game mode or an overlay screen; values outside the table
// give an empty entry that stays empty.
ScreenDriver& GameModeScreen(int32_t gameMode);
ScreenDriver& OverlayScreenDriver(int32_t overlayScreen);
// Every entry back to its shape without operations: the names, and how each
// screen stands in the frame (start-up, before the owners fill theirs; tests).
void ResetScreenTable();

// The open overlay screen's entry, or the game mode's when none is open.
const ScreenDriver& OpenOverlay();
const ScreenDriver& CurrentGameMode();
// The name of the open overlay screen, else of the game mode's screen; ""
// when neither is open (the script, idle and blank modes).
const char* OpenScreenName();
// True when every named entry has an operation, every input it says it
// takes has its operation, and every overlay screen can be opened.
bool EveryScreenFilled();

}  // namespace orvo
