#pragma once
// Stand-ins for the parts of subsystems that are not built yet. Each does
// nothing (or answers "no"); the engine calls them where the real operation
// will be called, and engine/wiring.cpp assigns them to the upcalls and
// screens of the lower layers. A subsystem that lands replaces its stand-ins
// here and deletes them. docs/architecture.md lists them.
#include <cstdint>
#include <string_view>

#include "text/upcalls.h"

namespace orvo::standin {

// Backlog: a closed page handed over; the backlog screen.
void AddBacklogEntry(const BacklogEntry& entry);
void OpenBacklog();
// Save data and the system screens of the quick buttons: quick save (never
// saves) and load, the save, load and configuration screens; the
// confirmation panel of a kind.
bool QuickSave();
void QuickLoad();
void OpenSaveScreen();
void OpenLoadScreen();
void OpenConfigScreen();
void OpenConfirm(int kind);
// The scheduled-command queue of SYNC.
void RunScheduledCommands();
// Manpu effects.
void AttachManpu(int slot, std::string_view name);
void DrawManpuBack();
void DrawManpuFront();
void AdvanceManpu();
void ClearManpu();
// Animations and movies.
bool DrawFullScreenAnimation();
void FinishEndedMovie();
void StopBackgroundAnimation();
void DrawBackgroundAnimation();
void RestartBackgroundAnimation();
// Choices and click maps; the pending choice of the interpreter cleared.
void OpenChoices();
void ClearPendingChoice();
void OpenClickMap(std::string_view mapName);
// Scene replay.
void EndReplay();
// Save data: the seen-image bits.
void ReportSeenImage(std::string_view name);
// Staff roll.
void StaffRollImage(std::string_view name);
void StaffRollStep();
// Gallery.
void GalleryScrollStep();
// Menus: every menu closed (the common reset).
void CloseMenus();
// Save data: the chapter title emptied (the game reset).
void ClearChapterTitle();
// Configuration: the custom options written into their bound variables.
void ApplyCustomOptions();
// Backlog: emptied (the game reset).
void ClearBacklog();
// Backlog and configuration screens.
void BacklogScreenStep();
void ConfigScreenStep();
// Battle: its overlay over the message window.
void DrawBattleWindowOverlay();
// Menus: the confirmation panel and the side menu.
void DrawConfirmPanel();
void DrawSideMenu();
// Window menu.
void SetWindowMenuEnabled(bool on);
// Screen modes: set the mode again after a lost device.
void ResetScreenMode();
// Developer watch: the watched sprite's blink.
bool BlinkHidesSlot(int slot);

}  // namespace orvo::standin
