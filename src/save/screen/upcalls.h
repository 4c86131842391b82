#pragma once
// The services of the engine above that the save and load screens call.
// Assigned by engine/wiring.cpp; a null entry (tests of this library) does
// nothing or answers "no".
#include <string_view>

#include "state/engine/call_up.h"

namespace orvo {

struct SaveScreenUpcallTable {
  // The confirmation panel of `kind` with its text (CP932); false while
  // there is no panel to ask on (the screen then goes on as if answered
  // yes). A panel that asked calls ConfirmedSaveLoad on a yes.
  bool (*askConfirm)(std::string_view textCp932, int kind) = nullptr;
  // The window menu set to its save-and-load-screen state (open) or back
  // to its normal state.
  void (*windowMenuForScreen)(bool open) = nullptr;
};
extern SaveScreenUpcallTable SaveScreenUpcalls;

}  // namespace orvo
