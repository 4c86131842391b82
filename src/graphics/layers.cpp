/*
 * Holds the global state of the scene's layers and the operations that rebuild or reset them as a
 * whole. The helpers in the layers namespace give layer code one route to the image store,
 * transitions, settings, error reports and handle release. The Restore functions show a layer
 * again under its recorded name with transition -1, a value for which ApplyTransition starts no
 * effect. Clearing releases the handles first and resets the record afterwards, because the reset
 * forgets them.
 */
#include "graphics/layers.h"

#include "graphics/image_store.h"
#include "graphics/layers_internal.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/text/text_state.h"

namespace orvo {

BgLayerRecord BgLayer;
OverlayLayerRecord OverlayLayer;
std::array<ObjectSlot, kObjectSlotCount> ObjectSlots;
FaceLayerRecord FaceLayer;
ShakeStateRecord ShakeState;
SceneOffsetsRecord SceneOffsets;
LayerDebugRecord LayerDebug;

namespace {

// CP932 "番号が範囲外".
constexpr std::string_view kNumberRange = "\x94\xD4\x8D\x86\x82\xAA\x94\xCD\x88\xCD\x8AO";

}  // namespace

namespace layers {

int LineUpCount() { return Sprites.count; }
void ClearSprites(int t) { orvo::ClearSprites(t); }

// An empty name must not reach LoadStoreImage, where it would empty the whole store, so it is
// reported as missing instead.
StoreImage LoadFromStore(std::string_view name) {
  if (name.empty()) {
    ReportMissing(name);
    return {};
  }
  return LoadStoreImage(name);
}

void ApplyTransition(int t) {
  if (t >= 0) StartTransition(t);
}

bool Skipping() { return MessageState.skip != 0; }
bool FastEffects() { return Variables.g[G::fastEffects] != 0; }
int ScreenWidth() { return ScreenInfo.gameWidth; }
int ScreenHeight() { return ScreenInfo.gameHeight; }

void ReportMissing(std::string_view name) { ReportScriptError(MissingPictureMessage(name)); }

void ReportSlotRange(std::string_view command, int number) {
  std::string text(command);
  text += ":";
  text += kNumberRange;
  text += " " + std::to_string(number);
  ReportScriptError(text);
}

// Sets the handle to -1 after release, so a second call on the same variable does nothing.
void ReleaseImage(int* image) {
  if (*image >= 0) platform::DeleteImageHandle(*image);
  *image = -1;
}

void ReleaseSoftImage(int* softImage) {
  if (*softImage >= 0) platform::DeleteSoftImage(*softImage);
  *softImage = -1;
}

// Only the length and the leading capital S are tested, so a picture name of that shape also
// counts as a colour.
bool IsColourName(std::string_view name) {
  return (name.size() == 4 || name.size() == 5) && name[0] == 'S';
}

// Each hex digit is multiplied by 16, so F gives 240, while a missing or invalid character gives
// 255. "S08F" with three digits becomes 0xFF0080F0. The fifth character is read as alpha only when
// digits is at least 4.
uint32_t ColourFromName(std::string_view name, int digits) {
  auto byte = [&](size_t i) -> uint32_t {
    if (i >= name.size()) return 255;
    const char c = name[i];
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0') * 16;
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10) * 16;
    return 255;
  };
  const uint32_t alpha = digits >= 4 && name.size() >= 5 ? byte(4) : 255;
  return alpha << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

}  // namespace layers

void RebuildObjectImages() {
  for (ObjectSlot& o : ObjectSlots) {
    layers::ReleaseImage(&o.image);
    // The soft image belongs to the store, so it is forgotten here and not deleted. If the load
    // fails the slot keeps its name and both handles stay -1.
    o.softImage = -1;
    if (o.name.empty()) continue;
    o.softImage = LoadStoreImage(o.name).softImage;
    if (o.softImage >= 0) o.image = platform::MakeImageHandle(o.softImage);
  }
}

// Each takes a copy of the name: showing a layer records its name anew.
void RestoreBackground() {
  BgLayer.softImage = -1;
  const std::string name = BgLayer.name;
  ShowBackground(name, -1);
}

void RestoreOverlay() {
  const std::string name = OverlayLayer.name;
  ShowOverlay(name, -1);
}

void RestoreFace() {
  const std::string name = FaceLayer.name;
  ShowFace(name, -1);
}

void ClearBackground() {
  using layers::ReleaseImage;
  using layers::ReleaseSoftImage;
  // The colour image, zoom source and base copies are released here as the layer's own;
  // BgLayer.softImage is not among them.
  ReleaseImage(&BgLayer.image);
  ReleaseImage(&BgLayer.zoomImage);
  ReleaseSoftImage(&BgLayer.colourImage);
  ReleaseSoftImage(&BgLayer.zoomSource);
  for (BaseCopy& c : BgLayer.baseCopies) ReleaseSoftImage(&c.softImage);
  BgLayer = BgLayerRecord{};
  BgLayer.parts.fill(-1);
}

void ResetLayers() {
  using layers::ReleaseImage;
  ClearBackground();
  ReleaseImage(&OverlayLayer.image);
  OverlayLayer = OverlayLayerRecord{};
  for (ObjectSlot& o : ObjectSlots) {
    ReleaseImage(&o.image);
    o = ObjectSlot{};
  }
  ReleaseImage(&FaceLayer.image);
  ReleaseImage(&FaceLayer.partImage);
  FaceLayer = FaceLayerRecord{};
  ShakeState = ShakeStateRecord{};
  SceneOffsets = SceneOffsetsRecord{};
  LayerDebug = LayerDebugRecord{};
  SystemFlags[S::overlayDepth] = 0;
  // The loop relies on the flags from bgMode to bgStepZoom having consecutive numbers. These flags
  // and the object fields live outside the records, so resetting the records alone would leave old
  // values behind.
  for (int i = S::bgMode; i <= S::bgStepZoom; ++i) SystemFlags[i] = 0;
  for (int s = 0; s < kObjectSlotCount; ++s)
    for (int f = 0; f < ObjectField::count; ++f) SystemFlags[S::Object(s, f)] = 0;
  ClearBgPartCache();
}

}  // namespace orvo
