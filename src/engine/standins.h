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
// Battle: its overlay over the message window.
void DrawBattleWindowOverlay();

}  // namespace orvo::standin
