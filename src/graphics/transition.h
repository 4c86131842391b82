#pragma once
// Transitions between scenes.
namespace orvo {

// Starts transition n after a scene command has prepared its change: 4 ends
// the script's turn so the change shows at the next frame, 0 lets the next
// instruction run at once, -1 does nothing; other numbers run that effect.
void StartTransition(int n);

}  // namespace orvo
