#pragma once
// The layer drawing the frame composition calls, in one place.
#include "graphics/layers.h"
#include "graphics/sprites.h"

namespace orvo::compose {

// Shake step: the scene offsets of this frame.
inline void StepSceneOffsets() { StepShake(); }
// Background, and the overlay when its depth is 1.
inline void DrawBackground() { DrawBackgroundLayer(); }
inline void DrawObjectLayer(int layer) { DrawObjects(layer); }
inline void DrawSpriteSlots() { DrawSprites(SceneOffsets.shakeX, SceneOffsets.shakeY); }
// The overlay when its depth is `depth` (0 or 2).
inline void DrawOverlayAt(int depth) { DrawOverlay(depth); }
// The face picture and its part at the text opacity; not shaken.
inline void DrawFacePicture(int blend) { DrawFace(blend); }

}  // namespace orvo::compose
