#pragma once
// The services of higher layers a restore and a save need. Assigned by
// engine/wiring.cpp (subsystems not built yet get their named stand-ins);
// a null entry (tests of this library) does nothing.
#include <vector>

#include "text/upcalls.h"

namespace orvo {

struct SaveUpcallTable {
  // Engine: before a restore, the open overlay screen closed (the gallery
  // left first) and the scene cleared: objects and sprites deleted,
  // background voices stopped, the layers cleared.
  void (*clearSceneForLoad)() = nullptr;
  // Engine: after a restore, every image handle and the scene made again
  // from the restored records.
  void (*afterLoad)() = nullptr;
  // Backlog: its entries, newest first, for the slot header; and the
  // restored ones put in its place (oldest first).
  void (*backlogEntries)(std::vector<BacklogEntry>* newestFirst) = nullptr;
  void (*restoreBacklog)(const std::vector<BacklogEntry>& oldestFirst) = nullptr;
  // Window menu: its items enabled by the restored save control.
  void (*updateWindowMenu)() = nullptr;
};
extern SaveUpcallTable SaveUpcalls;

}  // namespace orvo
