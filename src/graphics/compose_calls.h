#pragma once
// The layer drawing the frame composition calls, in one place. Each forwards
// to the module that owns the layer; until a module exists its entry draws
// nothing.
namespace orvo::compose {

// Shake step: the scene offsets of this frame.
inline void StepSceneOffsets() {}
// Background, and the overlay when its depth is 1.
inline void DrawBackground() {}
inline void DrawObjectLayer(int /*layer*/) {}
inline void DrawSpriteSlots() {}
// The overlay when its depth is `depth` (0 or 2).
inline void DrawOverlayAt(int /*depth*/) {}
// The face picture and its part at the text opacity.
inline void DrawFacePicture(int /*blend*/) {}

}  // namespace orvo::compose
