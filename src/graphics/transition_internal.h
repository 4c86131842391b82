#pragma once
// Pieces shared by the transition sources.
#include "platform/render/soft_image.h"

namespace orvo::transition {

// The logical screen: the game size (the frame's size until one is set) and
// its origin inside the frame.
struct Screen {
  int width = 0, height = 0;
  int originX = 0, originY = 0;
};
Screen CurrentScreen();

// Replaces the before picture with a capture of the screen, trying twice.
void CaptureBeforePicture();
// Fills the generated rule with pattern k, making it when needed. False for
// an unknown pattern or when the picture cannot be made.
[[nodiscard]] bool GenerateRule(int k);
void ReleaseGeneratedRule();
void ReleaseLoadedRule();

}  // namespace orvo::transition
