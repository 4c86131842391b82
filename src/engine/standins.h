#pragma once
// Stand-ins for the parts of subsystems that are not built yet. Each does
// nothing (or answers "no"); the engine calls them where the real operation
// will be called, and engine/wiring.cpp assigns them to the upcalls and
// screens of the lower layers. A subsystem that lands replaces its stand-ins
// here and deletes them. docs/architecture.md lists them.
#include <cstdint>
#include <string_view>

namespace orvo::standin {

// Message text: close the page (its lines go to the backlog); the pending
// speaker name cleared.
void CloseMessagePage();
void ClearPendingName();
// Message text: remove the speaker name (now, or when marked for removal).
void RemoveSpeakerName();
void RemoveMarkedSpeaker();
// Message window: its parts in the composition; the quick buttons.
void DrawWindowBase();
void DrawMessageText(int textOpacity);
void DrawFaceWindowOverlay();
void DrawSecondWindowOverlay();
void DrawSpeakerName(int plateOpacity, int textOpacity);
void DrawWindowButtons();
void RefreshQuickButtons();
void RefreshQuickButtonHover();
void ResetWindowParts();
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
