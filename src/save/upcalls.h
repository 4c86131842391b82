#pragma once
// The services of higher layers a restore needs: the engine's sequences
// around it. The saved state of the subsystems above the save goes through
// their lifecycle records (save/subsystems.h). Assigned by
// engine/wiring.cpp; a null entry (tests of this library) does nothing.
#include "state/engine/call_up.h"

namespace orvo {

struct SaveUpcallTable {
  // Engine: before a restore, every subsystem's clearForLoad in order (the
  // gallery left, the open overlay screen closed, the scene cleared).
  void (*clearSceneForLoad)() = nullptr;
  // Engine: after a restore, every image handle and the scene made again
  // from the restored records.
  void (*afterLoad)() = nullptr;
  // Window menu: its items enabled by the restored save control.
  void (*updateWindowMenu)() = nullptr;
};
extern SaveUpcallTable SaveUpcalls;

}  // namespace orvo
