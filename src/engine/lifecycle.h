#pragma once
// The engine's sequences: each walks the subsystems' lifecycle records
// (save/subsystems.h) in their order, which the wiring sets. A subsystem
// that lands adds its record there and changes nothing here.
#include <string>
#include <string_view>

namespace orvo {

// Every record of every subsystem to its start-up state, then the command
// table, the screen table and every upcall wired (engine/wiring.cpp): the
// state a run starts from, and the state every engine test starts from.
void ResetAtStartup();

// The common reset that every path into a new script goes through (a
// dropped file, back to the title, GAMECLR): menus, window parts, the open
// overlay, the scene layers, sound, the pending choice, the replay and the
// game mode's own screen closed, then the message page.
void ResetForNewScript();

// The game reset of GAMEINIT and TITLEMODE, also run once at start-up: the
// save-slot variables and the chapter title cleared, the configured text
// colours, the sprite position tables, the message window's layout and the
// custom options set, the window parts and the backlog emptied.
void ResetForNewGame();

// A dropped file (developer configuration only): the common reset, the
// game mode Script with no debugger hold, and the script `name` (CP932, a
// catalog name) started from its beginning. False, changing nothing in the
// release configuration, and false when no archive holds the script (then
// reported, with the reset done).
[[nodiscard]] bool RestartWithScript(std::string_view name);
// The script name of a dropped file: its file name without folder and
// extension, in CP932 (a catalog name only; the file itself is never
// opened). "" when the name has no CP932 form.
std::string DroppedFileScriptName(std::string_view utf8Path);

// Before a saved game is restored: the gallery left, the open overlay
// screen closed, the scene cleared (objects, sprites, face, background,
// the background animation and voices, the manpu effects).
void ClearSceneForLoad();
// After a saved game was restored: the image handles and the scene made
// again from the restored records.
void AfterLoad();

}  // namespace orvo
