#include "engine/standins.h"

#include "engine/state/global.h"

namespace orvo::standin {

void AddBacklogEntry(const BacklogEntry&) {}
void OpenBacklog() {}
void BacklogEntries(std::vector<BacklogEntry>*) {}
void RestoreBacklog(const std::vector<BacklogEntry>&) {}
void OpenBacklogInWindow() {}
void OpenSaveScreen() {}
void OpenLoadScreen() {}
void OpenConfigScreen() {}
void OpenConfirm(int) {}
void AttachManpu(int, std::string_view) {}
void DrawManpuBack() {}
void DrawManpuFront() {}
void AdvanceManpu() {}
void ClearManpu() {}
void ManpuClick() {}
bool DrawFullScreenAnimation() { return false; }
void FinishEndedMovie() {}
void CutFullScreenAnimation() {}
void StopBackgroundAnimation() {}
void DrawBackgroundAnimation() {}
void RestartBackgroundAnimation() {}
void EndReplay() {}
void ReportSeenImage(std::string_view) {}
void StaffRollImage(std::string_view) {}
void StaffRollLine(std::string_view) {}
void StaffRollStep() {}
void GalleryScrollStep() {}
void CloseMenus() {}
int MenuPress(int) { return 0; }
void MenuRelease() {}
void MenuHover() {}
void ConfirmClick(int) {}
void ConfirmHover() {}
void ClearBacklog() {}
void BacklogScreenStep() {}
void ConfigScreenStep() {}
void DrawBattleWindowOverlay() {}
void DrawConfirmPanel() {}
void DrawSideMenu() {}
void ResetScreenMode() {}
bool BlinkHidesSlot(int) { return false; }

bool OpenConfirmPanel(std::string_view, int) { return false; }
bool SwitchScreenMode(int) { return false; }
void LeaveFullScreen() {}
void LeaveMaximised() {}
void LoadGalleryDefinitions() {}
void RegisterGalleryImage(std::string_view) {}
void OpenAllGalleryEntries() {}
int GalleryImageIndex(std::string_view) { return -1; }

}  // namespace orvo::standin
