#pragma once
// The scene layers besides the sprites: the background (solid colours, sets,
// zoom and pan, the one-shot scroll), the overlay, 32 objects with their own
// motion, the face beside the message window, and the screen shake.
//
// Positions are logical screen pixels; every draw adds the screen origin
// (ScreenInfo.originX, originY). W x H is the logical screen
// (ScreenInfo.gameWidth, gameHeight).
//
// Values that scripts and saves see live in SystemFlags (S in
// state/engine/variable_map.h); the images beside them live in the records
// here. Every draw function sets the blend it needs (alpha mode) and leaves
// the blend parameter at 255.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/engine/variable_map.h"

namespace orvo {

namespace BgMode {
enum : int32_t {
  Plain = 0,
  ZoomSetUp = 1,   // BGZOOM with duration 0: the next background is shown zoomed
  Zoomed = 2,      // the zoom image is drawn and may pan
  ZoomEnding = 3,  // still drawn zoomed; the next background ends the zoom
  Animation = 5,   // a background animation draws the background
};
}

namespace OverlayDepth {
enum : int32_t {
  AfterSprites = 0,
  AfterBackground = 1,
  AboveWindow = 2,
};
}

namespace ShakeKind {
enum : int32_t {
  None = 0,
  Horizontal = 1,
  Vertical = 2,
  Random = 3,
  Jitter = 4,  // moves only the background and its set parts
};
}

inline constexpr int kBgPartMax = 9;
inline constexpr int kBaseCopyCount = 4;

struct BaseCopy {
  std::string name;
  int softImage = -1;  // owned
  int width = 0, height = 0;
};

struct BgLayerRecord {
  std::string name;      // as the script gave it (before substitution)
  int softImage = -1;    // the store's picture shown, or the colour image
  int image = -1;        // owned, made from softImage
  int colourImage = -1;  // owned: a solid colour or a scroll's final picture
  int partCount = 0;
  std::array<int, kBgPartMax> parts{};                // background-part cache indices
  int zoomSource = -1;                                // owned: the zoomed picture with its parts
  int zoomImage = -1;                                 // owned, made from zoomSource
  std::array<BaseCopy, kBaseCopyCount> baseCopies{};  // most recently used first
};

struct OverlayLayerRecord {
  std::string name;  // as the script gave it
  int image = -1;    // owned
};

struct ObjectSlot {
  std::string name;
  int softImage = -1;  // the store's
  int image = -1;      // owned
};

struct FaceLayerRecord {
  std::string name;                        // after substitution; what a restore shows again
  int softImage = -1, image = -1;          // image owned
  int partSoftImage = -1, partImage = -1;  // partImage owned
  int layerCount = 0;                      // 0 none, 1 face, 2 face and part
  int32_t x = 0, y = 0;
  int32_t partX = 0, partY = 0;
  int32_t width = 0;              // face width taken from the message lines when narrowing
  int32_t messageLineLength = 0;  // characters a message line holds, as last set
};

struct ShakeStateRecord {
  int32_t kind = ShakeKind::None;
  int32_t amplitude = 0;  // pixels
  int32_t total = 0, remaining = 0;
  int32_t divider = 0;  // frames of the current step, 0..2
};

// Reset at every shake step. The shake moves the background, overlay,
// objects and sprites; the jitter only the background layer.
struct SceneOffsetsRecord {
  int32_t shakeX = 0, shakeY = 0;
  int32_t jitterX = 0, jitterY = 0;
};

// What the debugger shows of the last layer commands (`line` is the
// instruction's source line).
struct LayerDebugRecord {
  int32_t backgroundLine = -1;
  bool backgroundKeptSprites = false;
  int32_t backgroundTransition = 0;
  int32_t faceLine = -1;
  int32_t faceTransition = 0;
  int32_t zoomLine = -1;
  int32_t zoomDuration = 0;
};

extern BgLayerRecord BgLayer;
extern OverlayLayerRecord OverlayLayer;
extern std::array<ObjectSlot, kObjectSlotCount> ObjectSlots;
extern FaceLayerRecord FaceLayer;
extern ShakeStateRecord ShakeState;
extern SceneOffsetsRecord SceneOffsets;
extern LayerDebugRecord LayerDebug;

// Operations (operands already decoded). A transition t: -1 none, 0 the next
// instruction runs at once, 4 the change shows at the next frame, others
// start that transition.
void ShowBackground(std::string_view name, int t);
void ZoomBackground(int32_t zoom, int32_t duration, int32_t cx, int32_t cy);
void ScrollPicture(std::string_view name, int direction, int speed);
void ShowOverlay(std::string_view name, int t);
// A picture made elsewhere (a closed click map's base with its chosen spot
// lit) becomes the background as it is, without a transition; the layer
// owns the soft image from now on. `name` is what a restore loads again.
void AdoptBackgroundPicture(std::string_view name, int softImage);
// Slot numbers outside 0..31 are reported and ignored (255 = all for delete).
void SetObject(int slot, std::string_view name, int32_t x, int32_t y);
void DeleteObject(int slot);
void MoveObject(int kind, int slot, int32_t duration, int32_t x, int32_t y);
void ShowFace(std::string_view name, int t);
void StartShake(int kind, int32_t amplitude, int32_t duration);

// Frame composition, in the order of a scene:
//   1. StepShake()                 first step of the scene: fills SceneOffsets
//   2. DrawBackgroundLayer()       advances the zoom steps; draws the overlay of
//                                  depth 1 at its end
//   3. DrawObjects(1)
//      (manpu back pass, sprites, manpu front pass)
//   4. DrawOverlay(0)
//   5. DrawObjects(2)
//   message window: DrawFace(T) with the text opacity T, after the text
//   after the click-wait icon: DrawObjects(3), then DrawOverlay(2)
void StepShake();
void DrawBackgroundLayer();
void DrawObjects(int layer);
void DrawOverlay(int depth);  // only when S overlayDepth equals depth
void DrawFace(int blend);     // the face and its part, not shaken

// The layers' part of the image rebuild (the engine runs the whole): object
// images made again from their names; the background (its picture forgotten
// first, so that it is made again with its set parts), the overlay and the
// face shown again from their names without a transition.
void RebuildObjectImages();
void RestoreBackground();
void RestoreOverlay();
void RestoreFace();
// The background's pictures released and its record emptied (the common
// reset); its mode and zoom values stay.
void ClearBackground();
// Releases every image of the layers and zeroes their records and flags
// (start-up and tests).
void ResetLayers();

// Sets the command-table entries of BG, GRA, BGKEEP, OVR, SHAKE, OBJ_SET,
// OBJ_DEL, OBJ_IN, OBJ_OUT, OBJ_MOV, OBJ, FACE, SCROLL and BGZOOM. CLRS and
// CLRB (one opcode) clear the sprites and belong to the sprite layer.
void InstallLayerCommands();

}  // namespace orvo
