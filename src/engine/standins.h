#pragma once
// Stand-ins for the parts of subsystems that are not built yet. Each does
// nothing (or answers "no"); the engine calls them where the real operation
// will be called, and engine/wiring.cpp assigns them to the upcalls and
// screens of the lower layers. A subsystem that lands replaces its stand-ins
// here and deletes them. docs/architecture.md lists them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/upcalls.h"

namespace orvo::standin {

// Backlog: a closed page handed over; the backlog screen; the backlog in
// the message window.
void AddBacklogEntry(const BacklogEntry& entry);
void OpenBacklog();
// Backlog: its entries (none) for a save's header, newest first; the
// entries of a restored save (dropped).
void BacklogEntries(std::vector<BacklogEntry>* newestFirst);
void RestoreBacklog(const std::vector<BacklogEntry>& oldestFirst);
void OpenBacklogInWindow();
// The system screens of the quick buttons: the save, load and
// configuration screens; the confirmation panel of a kind.
void OpenSaveScreen();
void OpenLoadScreen();
void OpenConfigScreen();
void OpenConfirm(int kind);
// Manpu effects.
void AttachManpu(int slot, std::string_view name);
void DrawManpuBack();
void DrawManpuFront();
void AdvanceManpu();
void ClearManpu();
// A left click on a blocking manpu effect that waits for one.
void ManpuClick();
// Animations and movies.
bool DrawFullScreenAnimation();
void FinishEndedMovie();
// A click on a running full-screen animation or movie: cut short unless
// the script made it uncuttable.
void CutFullScreenAnimation();
void StopBackgroundAnimation();
void DrawBackgroundAnimation();
void RestartBackgroundAnimation();
// Scene replay.
void EndReplay();
// Save data: the seen-image bits.
void ReportSeenImage(std::string_view name);
// Staff roll.
void StaffRollImage(std::string_view name);
void StaffRollLine(std::string_view text);
void StaffRollStep();
// Gallery.
void GalleryScrollStep();
// Menus: every menu closed (the common reset); the right-button, bar and
// side menus' press (1 when taken), release and hover; the confirmation
// panel's click and hover.
void CloseMenus();
int MenuPress(int buttons);
void MenuRelease();
void MenuHover();
void ConfirmClick(int buttons);
void ConfirmHover();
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
// Screen modes: set the mode again after a lost device.
void ResetScreenMode();
// Developer watch: the watched sprite's blink.
bool BlinkHidesSlot(int slot);

// --- Called by the system commands and the start-up sequence ---
// Menus: the confirmation panel of `kind` opened with the text; false while
// there is no panel (the caller then acts as if it was answered yes).
bool OpenConfirmPanel(std::string_view textCp932, int kind);
// Screen modes: a switch (false: not switched, the game stays in the
// window); full screen left; the maximised mode left.
bool SwitchScreenMode(int mode);
void LeaveFullScreen();
void LeaveMaximised();
// Gallery: the definitions read at start-up; a picture registered; every
// entry opened; a picture's place in the picture list (-1: none).
void LoadGalleryDefinitions();
void RegisterGalleryImage(std::string_view name);
void OpenAllGalleryEntries();
int GalleryImageIndex(std::string_view name);

}  // namespace orvo::standin
