#pragma once
// The subsystems' lifecycle records: one ordered list that the engine's
// wiring fills at start-up. The common reset, the game reset and the scene
// cleared before a restore walk it in order (engine/lifecycle.cpp), and so
// does the rebuild of the image handles (engine/rebuild.cpp); a slot's
// capture and restore walk it for the saved state of the subsystems above
// the save module (save_capture.cpp, save_restore.cpp). A new subsystem
// with saved state adds one record and changes none of those files. The
// slot file's layout stays described once, by the save's visitors: a record
// only reads and writes fields of the header they already know. An empty
// operation does nothing.
#include <vector>

#include "save/save_format.h"
#include "save/save_header.h"

namespace orvo {

struct SubsystemRecord {
  const char* name = "";
  // The common reset (a dropped file, back to the title, GAMECLR).
  void (*clearForNewScript)() = nullptr;
  // The game reset (GAMEINIT, TITLEMODE, once at start-up).
  void (*clearForNewGame)() = nullptr;
  // Before a checked slot is restored: the scene cleared.
  void (*clearForLoad)() = nullptr;
  // A slot's header filled from the running game.
  void (*capture)(save::SlotHeader& header) = nullptr;
  // The running game set from a checked slot, after the scene's layers and
  // sprites, before the image handles are made again.
  void (*restore)(const save::SlotHeader& header, const save::SlotBanks& banks) = nullptr;
  // Image handles made again after they were lost, before the screens and
  // the scene are.
  void (*rebuild)() = nullptr;
};

// In the order each walk runs them.
extern std::vector<SubsystemRecord> Subsystems;

// True when every record has a name and at least one operation.
bool EverySubsystemFilled();

}  // namespace orvo
