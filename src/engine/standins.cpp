/*
 * Empty bodies with fixed answers: 0 marks a press or pointer event as not taken, false means no
 * full-screen animation was drawn; no state is touched, so call order is free.
 */
#include "engine/standins.h"

namespace orvo::standin {

int TakeButtons(int) { return 0; }
int TakePointer() { return 0; }
void OpenNothing(int) {}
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
void DrawBattleWindowOverlay() {}

}  // namespace orvo::standin
