// Drawing the sprite layer into the frame.
#include <algorithm>

#include "graphics/image_store.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo {
namespace {

// Which slot is drawn at line-up position i (later positions lie in front),
// by draw pattern (S lineUpPattern) and count, for three to five sprites.
constexpr int kOrder3[5][3] = {{0, 2, 1}, {2, 1, 0}, {0, 1, 2}, {2, 1, 0}, {0, 1, 2}};
// With four sprites and pattern 0 the slots are drawn 0, 3, 1, 2, so the outer two lie behind and
// slot 2 ends up in front.
constexpr int kOrder4[5][4] = {
    {0, 3, 1, 2}, {0, 3, 2, 1}, {0, 3, 1, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}};
constexpr int kOrder5[5][5] = {
    {0, 4, 1, 3, 2}, {0, 4, 3, 2, 1}, {0, 4, 1, 2, 3}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}};

// A pattern outside 0..4 draws the slots in their own order. The default branch indexes the row
// for five, so count must be 1..5, which DrawSprites ensures.
int SlotAt(int pattern, int count, int i) {
  if (pattern < 0 || pattern > 4) return i;
  switch (count) {
    case 1:
      return 0;
    case 2:
      // With two sprites an odd pattern swaps them: slot 1 is drawn first and slot 0 lies in
      // front.
      return pattern % 2 != 0 ? 1 - i : i;
    case 3:
      return kOrder3[pattern][i];
    case 4:
      return kOrder4[pattern][i];
    default:
      return kOrder5[pattern][i];
  }
}

// The cache entry of a slot's layer, or -1. When the entry has let go of
// the picture the layer was filled with (aged out between two frames, or
// emptied by a rebuild), the layer's file is looked up again.
int LayerEntry(SpriteSlot& s, int layer) {
  const auto l = static_cast<size_t>(layer);
  const int index = s.layers[l];
  const bool body = layer == 0;
  const size_t size = body ? BodyCache.size() : PartCache.size();
  if (index < 0 || static_cast<size_t>(index) >= size) return -1;
  CacheEntry& e =
      body ? BodyCache[static_cast<size_t>(index)] : PartCache[static_cast<size_t>(index)];
  if (e.generation == s.layerGenerations[l]) return index;
  const int again = s.layerFiles[l].empty()
                        ? -1
                        : (body ? BodyLookup(s.layerFiles[l]) : PartLookup(s.layerFiles[l]));
  // A failed lookup is stored as -1 too, so the following frames stop at the range check above
  // instead of searching for the file each time.
  s.layers[l] = again;
  if (again < 0) return -1;
  CacheEntry& n =
      body ? BodyCache[static_cast<size_t>(again)] : PartCache[static_cast<size_t>(again)];
  s.layerGenerations[l] = n.generation;
  if (!body) {
    // The offsets are drawn from the cache entry, not from the slot, so a newly found entry needs
    // the slot's copy of them.
    n.partX = s.partX[l];
    n.partY = s.partY[l];
  }
  return again;
}

void DrawLineUpSlot(int i, int ox, int oy) {
  SpriteSlot& s = Sprites.slots[static_cast<size_t>(i)];
  if (s.layerCount == 0) return;
  // Motion offsets are kept in 1/256 pixel: a flag of 2560 moves the sprite 10 pixels. The alpha
  // below uses the same scale.
  const int x = ox + s.x + SystemFlags[static_cast<size_t>(S::MotionX(i))] / 256;
  const int y = oy + s.y + SystemFlags[static_cast<size_t>(S::MotionY(i))] / 256;
  platform::SetDrawBlend(platform::BlendMode::Alpha,
                         SystemFlags[static_cast<size_t>(S::MotionAlpha(i))] / 256);
  // During a motion the flattened picture replaces all layers, so body and parts fade as one.
  if (s.composite >= 0) {
    platform::DrawImage(x, y, s.composite, true);
    return;
  }
  const int body = LayerEntry(s, 0);
  if (body < 0) return;
  CacheEntry& b = BodyCache[static_cast<size_t>(body)];
  if (b.age != 0) b.age = kBodyDrawnAge;
  // Parts are placed relative to the body's top left corner and are left out when the body could
  // not be drawn.
  if (!platform::DrawImage(x, y, b.image, true)) return;
  const int layers = std::min(s.layerCount, kMaxSpriteLayers);
  for (int l = 1; l < layers; ++l) {
    const int part = LayerEntry(s, l);
    if (part < 0) continue;
    CacheEntry& p = PartCache[static_cast<size_t>(part)];
    if (p.age != 0) p.age = kPartDrawnAge;
    if (!platform::DrawImage(x + p.partX, y + p.partY, p.image, true) && ReloadCacheEntry(p))
      platform::DrawImage(x + p.partX, y + p.partY, p.image, true);
  }
}

// Only layer 0 is drawn and layerCount is not consulted, so a slot is emptied by setting layers[0]
// to -1.
void DrawCharacterSlot(int i, int ox, int oy) {
  SpriteSlot& s = Sprites.slots[static_cast<size_t>(i)];
  const int body = LayerEntry(s, 0);
  if (body < 0) return;
  CacheEntry& b = BodyCache[static_cast<size_t>(body)];
  platform::SetDrawBlend(platform::BlendMode::Alpha, s.alpha);
  if (b.age != 0) b.age = kBodyDrawnAge;
  // Zoom 0 means unscaled. Otherwise the picture is scaled about its centre: width 400 at zoom 50
  // gives w = 200, with the left edge 100 pixels left of centreX.
  if (s.zoom != 0) {
    const int w = s.width * s.zoom / 100;
    const int h = s.height * s.zoom / 100;
    const int x = ox + s.centreX - w / 2;
    const int y = oy + s.centreY - h / 2;
    platform::DrawImageStretched(x, y, x + w, y + h, b.image, true);
  } else {
    platform::DrawImage(ox + s.x + s.drawOffsetX, oy + s.y + s.drawOffsetY, b.image, true);
  }
}

}  // namespace

// The count also selects the mode: 1 to kLineUpMax draws a line-up, kCharacterMode draws every
// slot in ascending order with higher slots in front, and another value draws no sprites.
void DrawSprites(int shakeX, int shakeY) {
  const int ox = ScreenInfo.originX + shakeX;
  const int oy = ScreenInfo.originY + shakeY;
  const int count = Sprites.count;
  if (count >= 1 && count <= kLineUpMax) {
    const int pattern = SystemFlags[S::lineUpPattern];
    for (int i = 0; i < count; ++i) {
      const int slot = SlotAt(pattern, count, i);
      if (CallUp(GraphicsUpcalls.blinkHidesSlot, slot)) continue;
      DrawLineUpSlot(slot, ox, oy);
    }
  } else if (count == kCharacterMode) {
    for (int i = 0; i < kSpriteSlotCount; ++i) DrawCharacterSlot(i, ox, oy);
  }
  // Puts the blend back to opaque, so that later drawing does not inherit the last sprite's alpha.
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

}  // namespace orvo
