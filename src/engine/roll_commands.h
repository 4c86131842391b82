#pragma once
// The staff roll's part in the engine: ROLLMODE, and the window menu and
// image rebuild around the roll's start and end.
namespace orvo {

void InstallRollCommand();
// The roll's frame; once its closing fade has ended, the image handles made
// again without the scene and the window menu rebuilt.
void DrawStaffRollFrame();
// The common reset's end of a roll, with the window menu rebuilt.
void AbortStaffRoll();

}  // namespace orvo
