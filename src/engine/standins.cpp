#include "engine/standins.h"

#include "engine/state/global.h"

namespace orvo::standin {

void CloseMessagePage() {}
void ClearPendingName() {}
void RemoveSpeakerName() {}
void RemoveMarkedSpeaker() {}
void DrawWindowBase() {}
void DrawMessageText(int) {}
void DrawFaceWindowOverlay() {}
void DrawSecondWindowOverlay() {}
void DrawSpeakerName(int, int) {}
void DrawWindowButtons() {}
void RefreshQuickButtons() {}
void RefreshQuickButtonHover() {}
void ResetWindowParts() {}
void RunScheduledCommands() {}
void AttachManpu(int, std::string_view) {}
void DrawManpuBack() {}
void DrawManpuFront() {}
void AdvanceManpu() {}
void ClearManpu() {}
bool DrawFullScreenAnimation() { return false; }
void FinishEndedMovie() {}
void StopBackgroundAnimation() {}
void DrawBackgroundAnimation() {}
void RestartBackgroundAnimation() {}
// Until the screens exist the openers only set the game mode.
void OpenChoices() { GameState.gameMode = GameMode::Choice; }
void ClearPendingChoice() {}
void OpenClickMap(std::string_view) { GameState.gameMode = GameMode::ClickMap; }
void EndReplay() {}
void ReportSeenImage(std::string_view) {}
void StaffRollImage(std::string_view) {}
void StaffRollStep() {}
void GalleryScrollStep() {}
void CloseMenus() {}
void ClearChapterTitle() {}
void ApplyCustomOptions() {}
void ClearBacklog() {}
void BacklogScreenStep() {}
void ConfigScreenStep() {}
void DrawBattleWindowOverlay() {}
void DrawConfirmPanel() {}
void DrawSideMenu() {}
void SetWindowMenuEnabled(bool) {}
void ResetScreenMode() {}
bool BlinkHidesSlot(int) { return false; }

}  // namespace orvo::standin
