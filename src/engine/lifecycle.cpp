/*
 * Puts the engine's records back to a known state at start-up, on a new script, on a new game and
 * around a load, mostly by running one chosen operation of each entry in Subsystems.
 */
#include "engine/lifecycle.h"

#include <filesystem>

#include "backlog/backlog.h"
#include "config/config_screen.h"
#include "engine/rebuild.h"
#include "engine/window_menu.h"
#include "engine/wiring.h"
#include "gallery/gallery.h"
#include "platform/files/text_convert.h"
#include "save/screen/save_screen.h"
#include "save/subsystems.h"
#include "script/interpreter.h"
#include "sequences/roll.h"
#include "state/debug/debug_state.h"
#include "state/engine/call_up.h"
#include "state/engine/global.h"
#include "system/lifecycle.h"

namespace orvo {

namespace {

// The member pointer picks which operation runs, so all three walks share the list's order.
template <typename Op>
void Walk(Op SubsystemRecord::*op) {
  for (const SubsystemRecord& r : Subsystems) CallUp(r.*op);
}

}  // namespace

void ResetAtStartup() {
  ResetGalleryAtStartup();
  // The screens' records of the other libraries above the system one; their
  // images went with the reset below them.
  Backlog = BacklogRecord{};
  BacklogScreen = BacklogScreenState{};
  ConfigScreen = ConfigScreenState{};
  FontDialog = FontDialogState{};
  SaveScreen = SaveScreenState{};
  StaffRoll = StaffRollRecord{};
  WindowMenu = WindowMenuRecord{};
  WireSubsystems();
}

void ResetForNewScript() { Walk(&SubsystemRecord::clearForNewScript); }

void ResetForNewGame() { Walk(&SubsystemRecord::clearForNewGame); }

bool RestartWithScript(std::string_view name) {
#ifdef ORVO_RELEASE
  (void)name;
  return false;
#else
  // This reset is not undone when StartScript fails, so DroppedFiles looks the name up in the
  // catalogs before calling.
  ResetForNewScript();
  GameState.gameMode = GameMode::Script;
  // Cleared before the start so that the new script inherits neither a hold nor a break request.
  Debugger.holdScript = 0;
  Debugger.breakRequested = 0;
  return StartScript(name);
#endif
}

std::string DroppedFileScriptName(std::string_view utf8Path) {
  // Only the last extension goes: "/tmp/a.b.txt" gives "a.b".
  const std::string stem = std::filesystem::path(utf8Path).stem().string();
  return platform::Utf8ToCp932(stem).value_or("");
}

void ClearSceneForLoad() { Walk(&SubsystemRecord::clearForLoad); }

void AfterLoad() { RebuildImageHandles(true); }

}  // namespace orvo
