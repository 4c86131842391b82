// Objects, the overlay and the shake.
#include <algorithm>

#include "graphics/layers.h"
#include "graphics/layers_internal.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"
#include "state/engine/global.h"

namespace orvo {

using namespace layers;

namespace {

// Like -1, this number makes DeleteObject clear every slot, so both are tested before the range
// check, which -1 would fail.
constexpr int kDeleteAll = 255;
// OBJ_SET puts every object in front of the sprites; its layer operand is
// not kept.
constexpr int32_t kSetObjectLayer = 2;

namespace MoveKind {
// The order matches kNames in MoveObject, which is indexed by these values.
enum : int { In = 0, Out = 1, Move = 2 };
}

// Gives a reference straight into SystemFlags, so a write changes the object's live state. It does
// no range check; the slot must be valid already.
int32_t& Field(int slot, int field) { return SystemFlags[S::Object(slot, field)]; }

bool ValidSlot(int slot) { return slot >= 0 && slot < kObjectSlotCount; }

// Of the flag fields only the layer is zeroed. That is enough to hide the slot, because
// DrawObjects never draws layer 0. The soft image came from the store, so its number is dropped
// here, not released.
void ClearObject(int slot) {
  ObjectSlot& o = ObjectSlots[static_cast<size_t>(slot)];
  ReleaseImage(&o.image);
  o.softImage = -1;
  o.name.clear();
  Field(slot, ObjectField::layer) = 0;
}

int32_t StepFrame() { return CallUp(GraphicsUpcalls.stepFrameInline); }

}  // namespace

void SetObject(int slot, std::string_view name, int32_t x, int32_t y) {
  if (!ValidSlot(slot)) {
    ReportSlotRange("OBJ_SET", slot);
    return;
  }
  Field(slot, ObjectField::layer) = kSetObjectLayer;
  Field(slot, ObjectField::x) = x;
  Field(slot, ObjectField::y) = y;
  Field(slot, ObjectField::alpha) = 255;
  // Both ends are included, so nothing in this range carries over from the slot's previous object.
  for (int f = ObjectField::firstCleared; f <= ObjectField::lastCleared; ++f) Field(slot, f) = 0;
  ObjectSlot& o = ObjectSlots[static_cast<size_t>(slot)];
  o.name = std::string(name);
  ReleaseImage(&o.image);
  o.softImage = LoadFromStore(o.name).softImage;
  // A failed load makes no new handle, though the name and the fields stay set.
  if (o.softImage >= 0) o.image = platform::MakeImageHandle(o.softImage);
}

void DeleteObject(int slot) {
  if (slot == kDeleteAll || slot == -1) {
    for (int s = 0; s < kObjectSlotCount; ++s) ClearObject(s);
    return;
  }
  if (!ValidSlot(slot)) {
    ReportSlotRange("OBJ_DEL", slot);
    return;
  }
  ClearObject(slot);
}

// Runs the whole move before returning, with one StepFrame for each pass. In slides from the given
// point to the stored position while fading in; Out and Move go from the stored position to the
// given point, Out fading away. Out keeps the slot's image and layer.
void MoveObject(int kind, int slot, int32_t duration, int32_t x, int32_t y) {
  if (!ValidSlot(slot)) {
    static constexpr std::string_view kNames[] = {"OBJ_IN", "OBJ_OUT", "OBJ_MOV"};
    ReportSlotRange(kNames[std::clamp(kind, 0, 2)], slot);
    return;
  }
  int32_t targetX = x, targetY = y;
  // For In the operands are the starting point, so the stored position is saved as the target
  // before it is overwritten.
  if (kind == MoveKind::In) {
    targetX = Field(slot, ObjectField::x);
    targetY = Field(slot, ObjectField::y);
    Field(slot, ObjectField::x) = x;
    Field(slot, ObjectField::y) = y;
  }
  // A duration of 800 gives 50 steps, or 12 when skipping or with fast effects. One too short for
  // a single step gives 0, and the object jumps to its target.
  const int32_t steps = duration / (Skipping() || FastEffects() ? 64 : 16);
  if (steps > 0) {
    FrameTiming.framesToSkip = 0;
    const int64_t startX = Field(slot, ObjectField::x), startY = Field(slot, ObjectField::y);
    // The division drops the remainder: 100 pixels in 30 steps moves 3 a step, which reaches 87 at
    // step 29. The assignments after the loop supply the rest.
    const int64_t perStepX = (targetX - startX) / steps, perStepY = (targetY - startY) / steps;
    for (int64_t s = 0; s < steps;) {
      Field(slot, ObjectField::x) = static_cast<int32_t>(startX + s * perStepX);
      Field(slot, ObjectField::y) = static_cast<int32_t>(startY + s * perStepY);
      int64_t alpha = 255;
      // With 50 steps In runs from 5 at step 0 to 255 at step 49, and Out from 255 down to 5.
      // Skipped frames can miss the last step, so the final alpha is set after the loop.
      if (kind == MoveKind::In) alpha = (s * 255 + 255) / steps;
      if (kind == MoveKind::Out) alpha = (int64_t{steps} * 255 - s * 255) / steps;
      Field(slot, ObjectField::alpha) = static_cast<int32_t>(alpha);
      // A frame always counts as one, whatever the pacing reports.
      s += std::max<int64_t>(1, int64_t{StepFrame()} + 1);
    }
    Field(slot, ObjectField::alpha) = kind == MoveKind::Out ? 0 : 255;
  }
  Field(slot, ObjectField::x) = targetX;
  Field(slot, ObjectField::y) = targetY;
}

// Draws in slot order, so a higher slot covers a lower one in the same layer. The shake offsets
// are added, so StepShake must already have run for this frame.
void DrawObjects(int layer) {
  if (layer <= 0) return;
  const int ox = ScreenInfo.originX + SceneOffsets.shakeX;
  const int oy = ScreenInfo.originY + SceneOffsets.shakeY;
  for (int s = 0; s < kObjectSlotCount; ++s) {
    const ObjectSlot& o = ObjectSlots[static_cast<size_t>(s)];
    if (Field(s, ObjectField::layer) != layer || o.image < 0) continue;
    platform::SetDrawBlend(platform::BlendMode::Alpha, Field(s, ObjectField::alpha));
    platform::DrawImage(ox + Field(s, ObjectField::x), oy + Field(s, ObjectField::y), o.image,
                        true);
  }
  // Keeps the last object's alpha from carrying over into the next draw.
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

void ShowOverlay(std::string_view name, int t) {
  OverlayLayer.name = std::string(name);
  if (name.empty() || name == "OFF") {
    ReleaseImage(&OverlayLayer.image);
    ApplyTransition(t);
    return;
  }
  if (IsColourName(name)) {
    const int w = ScreenWidth(), h = ScreenHeight();
    int soft = platform::CreateSoftImage(w, h, true);
    platform::FillSoftImageRect(soft, 0, 0, w, h, ColourFromName(name, 4));
    ReleaseImage(&OverlayLayer.image);
    OverlayLayer.image = platform::MakeImageHandle(soft);
    // The fill was created here, so it is released once the handle exists. The picture further
    // down comes from the store and is not released.
    ReleaseSoftImage(&soft);
    ApplyTransition(t);
    return;
  }
  const int soft = LoadStoreImage(name).softImage;
  // A picture that cannot be loaded leaves the present overlay image in place and starts no
  // transition.
  if (soft < 0) return;
  ReleaseImage(&OverlayLayer.image);
  OverlayLayer.image = platform::MakeImageHandle(soft);
  ApplyTransition(t);
}

// The composition calls this at depth 0, behind the message window, and at depth 2, in front of
// it; the flag decides which call draws.
void DrawOverlay(int depth) {
  if (OverlayLayer.image < 0 || SystemFlags[S::overlayDepth] != depth) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  platform::DrawImage(ScreenInfo.originX + SceneOffsets.shakeX,
                      ScreenInfo.originY + SceneOffsets.shakeY, OverlayLayer.image, true);
}

void StartShake(int kind, int32_t amplitude, int32_t duration) {
  // A negative duration would count away from zero for ever, holding the
  // script (effectBusy 1 is not cut by a click); it reads as the default.
  if (duration <= 0) duration = 80;
  // Counts steps of three frames each, as StepShake's divider sets. The default 80 gives 8 steps,
  // or 24 frames, and 4 steps when skipping.
  int32_t total = duration / 10;
  if (Skipping()) total /= 2;
  if (total == 0) total = 2;
  ShakeState.kind = kind + 1;
  ShakeState.amplitude = amplitude != 0 ? amplitude : 10;
  ShakeState.total = ShakeState.remaining = total;
  ShakeState.divider = 0;
  GameState.effectBusy = EffectBusy::Uncuttable;
}

// Must run once a frame. The offsets are cleared first, so the scene stands at its normal place
// once the shake has ended.
void StepShake() {
  SceneOffsets = SceneOffsetsRecord{};
  ShakeStateRecord& s = ShakeState;
  if (s.total <= 0 || s.remaining <= 0) return;
  // StartShake turns an amplitude of 0 into 10, so the remainders below do not divide by zero.
  const int32_t range = 2 * s.amplitude;
  switch (s.kind) {
    case ShakeKind::Horizontal:
    case ShakeKind::Vertical: {
      // Swings from side to side and dies down: amplitude 10 with 8 steps gives 10, -8, 7 and so
      // on to -1.
      int32_t offset = s.amplitude * s.remaining / s.total;
      if (s.remaining & 1) offset = -offset;
      (s.kind == ShakeKind::Horizontal ? SceneOffsets.shakeX : SceneOffsets.shakeY) = offset;
      break;
    }
    case ShakeKind::Random: {
      const int32_t rx = NextRandom(), ry = NextRandom();
      SceneOffsets.shakeX = (rx % range - s.amplitude) * s.remaining / s.total;
      SceneOffsets.shakeY = (ry % range - s.amplitude) * s.remaining / s.total;
      break;
    }
    case ShakeKind::Jitter: {
      const int32_t rx = NextRandom(), ry = NextRandom();
      // Jitter keeps its full strength to the end and uses its own offsets, so objects and the
      // overlay, which add only the shake offsets, stay still.
      SceneOffsets.jitterX = rx % range - s.amplitude;
      SceneOffsets.jitterY = ry % range - s.amplitude;
      break;
    }
    default:
      break;
  }
  if (s.divider == 2) {
    s.divider = 0;
    if (--s.remaining == 0) {
      s.kind = ShakeKind::None;
      GameState.effectBusy = EffectBusy::None;
    }
  } else {
    ++s.divider;
  }
}

}  // namespace orvo
