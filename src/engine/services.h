#pragma once
// The operations of subsystems beside the screen table that the engine's
// routers, commands and start-up call: the menus and the confirmation
// panel, manpu effects and full-screen animations where a click reaches
// them, the screen modes, the gallery's data, scene replay. Assigned by
// engine/wiring.cpp at start-up (a subsystem not built yet gets its
// stand-in), so nothing else names a stand-in; AllUpcallsWired() checks
// every entry.
#include <string_view>

#include "state/engine/call_up.h"

namespace orvo {

struct ServiceTable {
  // Menus: every menu closed (the common reset); the right-button, bar and
  // side menus' press (1 when taken), release and hover.
  void (*closeMenus)() = nullptr;
  int (*menuPress)(int buttons) = nullptr;
  void (*menuRelease)() = nullptr;
  void (*menuHover)() = nullptr;
  // The confirmation panel of `kind` opened with the text (false while there
  // is no panel: the caller acts as if it was answered yes); its click and
  // hover.
  bool (*openConfirmPanel)(std::string_view textCp932, int kind) = nullptr;
  void (*confirmClick)(int buttons) = nullptr;
  void (*confirmHover)() = nullptr;
  // A click on a running full-screen animation or movie; a left click on a
  // blocking manpu effect that waits for one.
  void (*cutFullScreenAnimation)() = nullptr;
  void (*manpuClick)() = nullptr;
  // Screen modes: a switch (false: not switched, the game stays in the
  // window); full screen left; the maximised mode left.
  bool (*switchScreenMode)(int mode) = nullptr;
  void (*leaveFullScreen)() = nullptr;
  void (*leaveMaximised)() = nullptr;
  // Gallery: the definitions read at start-up; a picture registered; every
  // entry opened.
  void (*loadGalleryDefinitions)() = nullptr;
  void (*registerGalleryImage)(std::string_view name) = nullptr;
  void (*openAllGalleryEntries)() = nullptr;
  // Scene replay ended.
  void (*endReplay)() = nullptr;
};
extern ServiceTable Services;

}  // namespace orvo
