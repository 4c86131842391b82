#include "engine/standins.h"

namespace orvo::standin {

int TakeButtons(int) { return 0; }
int TakePointer() { return 0; }
void OpenNothing(int) {}
void OpenConfirm(int) {}
bool OpenConfirmPanel(std::string_view, int) { return false; }
void ConfirmClick(int) {}
void ConfirmHover() {}
void DrawConfirmPanel() {}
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
void CloseMenus() {}
int MenuPress(int) { return 0; }
void MenuRelease() {}
void MenuHover() {}
void DrawSideMenu() {}
void DrawBattleWindowOverlay() {}

}  // namespace orvo::standin
