#pragma once
// Every subsystem's resets, each sequence written once and in the order the
// game needs. A subsystem that lands adds its step to each sequence here.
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
// save-slot variables cleared, the configured text colours and the sprite
// position tables set, the window parts and the backlog emptied.
void ResetForNewGame();

// After a saved game was restored: the image handles and the scene made
// again from the restored records.
void AfterLoad();

}  // namespace orvo
