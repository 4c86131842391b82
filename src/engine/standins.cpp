#include "engine/standins.h"

#include "engine/state/global.h"

namespace orvo::standin {

void AddBacklogEntry(const BacklogEntry&) {}
void OpenBacklog() {}
bool QuickSave() { return false; }
void QuickLoad() {}
void OpenSaveScreen() {}
void OpenLoadScreen() {}
void OpenConfigScreen() {}
void OpenConfirm(int) {}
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
void StaffRollLine(std::string_view) {}
void StaffRollStep() {}
void GalleryScrollStep() {}
void CloseMenus() {}
void ClearBacklog() {}
void BacklogScreenStep() {}
void ConfigScreenStep() {}
void DrawBattleWindowOverlay() {}
void DrawConfirmPanel() {}
void DrawSideMenu() {}
void SetWindowMenuEnabled(bool) {}
void ResetScreenMode() {}
bool BlinkHidesSlot(int) { return false; }

void SaveGame(int) {}
void WriteGlobal() {}
void LoadGlobalData() {}
bool OpenConfirmPanel(std::string_view, int) { return false; }
void BuildWindowMenu(bool) {}
void SwitchScreenMode(int) {}
void LeaveFullScreen() {}
void LoadGalleryDefinitions() {}
void RegisterGalleryImage(std::string_view) {}
void OpenAllGalleryEntries() {}
int GalleryImageIndex(std::string_view) { return -1; }

}  // namespace orvo::standin
