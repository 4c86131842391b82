#pragma once
// Stand-ins for the parts of subsystems that are not built yet. Each does
// nothing (or answers "no"). Only the wiring (engine/wiring*.cpp) names
// them: it puts them in the upcall tables, the service table, the screen
// table's entries of screens not built and the lifecycle records. A
// subsystem that lands replaces its stand-ins there, deletes them here and
// leaves the built table (IsBuilt, engine/wiring.h). docs/architecture.md
// lists them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/upcalls.h"

namespace orvo::standin {

// Screens not built: an entry's input taken and dropped; its opening.
int TakeButtons(int buttons);
int TakePointer();
void OpenNothing(int how);
// The confirmation panel of a kind (the quick buttons); of a kind with a
// text (false: no panel); its click and hover; its draw.
void OpenConfirm(int kind);
bool OpenConfirmPanel(std::string_view textCp932, int kind);
void ConfirmClick(int buttons);
void ConfirmHover();
void DrawConfirmPanel();
// Manpu effects: attached, drawn behind and in front of the sprites,
// advanced a tick, cleared; a left click on a blocking effect.
void AttachManpu(int slot, std::string_view name);
void DrawManpuBack();
void DrawManpuFront();
void AdvanceManpu();
void ClearManpu();
void ManpuClick();
// Animations and movies: the full-screen one drawn (false: none), an ended
// movie finished, a click cutting one short; the background animation
// stopped, drawn and started again.
bool DrawFullScreenAnimation();
void FinishEndedMovie();
void CutFullScreenAnimation();
void StopBackgroundAnimation();
void DrawBackgroundAnimation();
void RestartBackgroundAnimation();
// Scene replay ended.
void EndReplay();
// Menus: every menu closed (the common reset); the right-button, bar and
// side menus' press (1 when taken), release and hover; the side menu's draw.
void CloseMenus();
int MenuPress(int buttons);
void MenuRelease();
void MenuHover();
void DrawSideMenu();
// Battle: its overlay over the message window.
void DrawBattleWindowOverlay();

}  // namespace orvo::standin
