#pragma once
// The screen-driver table: one record of operations per game mode and per
// overlay screen. The frame composition, the game tick, the input routers,
// the image rebuild and the common reset all dispatch through it, so a new
// screen (choices, save and load, backlog, configuration, menus, gallery, ...)
// is one filled entry and nothing else changes. Owners fill their entries at
// start-up (engine/wiring.cpp); an empty operation does nothing (routers: the
// event is not taken).
#include <cstdint>

#include "engine/state/call_up.h"

namespace orvo {

// How a game mode's frame is made.
namespace ScreenFrame {
enum : int32_t {
  Scene = 0,      // the scene and the message window (script, choice)
  OwnScreen = 1,  // the screen's draw in place of the scene
  Blank = 2,      // nothing but the letterbox bars
};
}

struct ScreenDriver {
  const char* name = "";  // for the state file and the docs; "" for an unused entry
  int32_t frame = ScreenFrame::Scene;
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
  // Image handles made again after they were lost (screen-mode change, a
  // load); for game modes after the scene was shown again.
  void (*rebuild)() = nullptr;
  // Closes the screen (the common reset).
  void (*close)() = nullptr;
};

inline constexpr int kScreenTableSize = 16;  // game modes and overlay screens are below it

// The entry of a game mode or an overlay screen; values outside the table
// give an empty entry that stays empty.
ScreenDriver& GameModeScreen(int32_t gameMode);
ScreenDriver& OverlayScreenDriver(int32_t overlayScreen);
// Every entry back to its shape without operations: the names, and how each
// game mode's frame is made (start-up, before the owners fill theirs; tests).
void ResetScreenTable();

}  // namespace orvo
