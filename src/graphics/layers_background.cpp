// The background: plain pictures, solid colours, sets, the zoom and pan, and
// its per-frame drawing.
#include <algorithm>
#include <limits>

#include "archive/file.h"
#include "fields/line_fields.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/layers_internal.h"
#include "graphics/sets.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"
#include "script/script_error.h"
#include "state/engine/global.h"

namespace orvo {

using namespace layers;

namespace {

// A background set: its base line and parts 2..10.
constexpr int kBgSetLines = 10;

int32_t& Flag(int index) { return SystemFlags[index]; }

// Zoom values are script-writable: arithmetic on them is done in 64 bits and
// brought back into range.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
// Screen coordinates kept far from overflow in the compositor's sums.
int ClampCoord(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 28), 1 << 28)); }

bool FilterInForce() { return Flag(S::colourFilter) != 0 || (Flag(S::colourNegative) & 1) != 0; }

bool SizeOf(int softImage, int* width, int* height) {
  const platform::SoftImage* s = platform::GetSoftImage(softImage);
  *width = s ? s->width : 0;
  *height = s ? s->height : 0;
  return s != nullptr;
}

// A copy of a soft image (ours to release), or -1.
int CopyOf(int softImage, bool hasAlpha) {
  int w = 0, h = 0;
  if (!SizeOf(softImage, &w, &h)) return -1;
  const int copy = platform::CreateSoftImage(w, h, hasAlpha);
  if (copy >= 0) platform::CopySoftImage(copy, softImage, 0, 0);
  return copy;
}

void ReplaceLayerImage(int softImage) {
  ReleaseImage(&BgLayer.image);
  BgLayer.softImage = softImage;
  if (softImage >= 0) BgLayer.image = platform::MakeImageHandle(softImage);
}

void ReleaseBaseCopies() {
  for (BaseCopy& c : BgLayer.baseCopies) {
    ReleaseSoftImage(&c.softImage);
    c = BaseCopy{};
  }
}

void EndZoom() {
  ReleaseSoftImage(&BgLayer.zoomSource);
  ReleaseImage(&BgLayer.zoomImage);
  ReleaseBaseCopies();
  for (int i : {S::bgMode, S::bgZoom, S::bgZoomSteps, S::bgCentreX, S::bgCentreY, S::bgTargetX,
                S::bgTargetY, S::bgStepX, S::bgStepY, S::bgStepZoom})
    Flag(i) = 0;
}

void SetSourceSize(int softImage) {
  int w = 0, h = 0;
  SizeOf(softImage, &w, &h);
  Flag(S::bgSourceWidth) = w;
  Flag(S::bgSourceHeight) = h;
}

void RemakeZoomImage() {
  ReleaseImage(&BgLayer.zoomImage);
  if (BgLayer.zoomSource >= 0) BgLayer.zoomImage = platform::MakeImageHandle(BgLayer.zoomSource);
}

// The background-part cache entry at `index`, or nullptr.
CacheEntry* BgPartAt(int index) {
  if (index < 0 || index >= kBgPartCacheSize) return nullptr;
  return &BgPartCache[static_cast<size_t>(index)];
}

// The member lines of a background set, or none (reported) when the list
// has no such set or it is empty.
std::vector<std::string_view> BgSetMembers(const std::string& name) {
  std::vector<std::string_view> lines =
      SetMembers(BgSetList, FindSet(BgSetList, name), kBgSetLines);
  if (lines.empty()) ReportMissing(name);
  return lines;
}

// A part line "file[,x,y]"; without a "," the whole line is the file.
void ReadPartLine(std::string_view line, std::string* file, int32_t* x, int32_t* y) {
  if (line.find(',') == std::string_view::npos) {
    *file = std::string(line);
    *x = *y = 0;
    return;
  }
  *file = FieldText(line, 0);
  *x = FieldNumber(line, 1);
  *y = FieldNumber(line, 2);
}

// Puts a base picture onto the zoom source: copied over it when the sizes
// agree, else the source becomes a copy of it.
void PutBaseOnZoomSource(int baseSoftImage) {
  int bw = 0, bh = 0, sw = 0, sh = 0;
  SizeOf(baseSoftImage, &bw, &bh);
  if (SizeOf(BgLayer.zoomSource, &sw, &sh) && sw == bw && sh == bh) {
    platform::CopySoftImage(BgLayer.zoomSource, baseSoftImage, 0, 0);
  } else {
    ReleaseSoftImage(&BgLayer.zoomSource);
    BgLayer.zoomSource = CopyOf(baseSoftImage, false);
  }
  SetSourceSize(BgLayer.zoomSource);
}

// The set's base among the base copies (moved to the front), or loaded as
// a new first copy. False when it cannot be loaded.
bool BaseOntoZoomSource(std::string_view base) {
  auto& copies = BgLayer.baseCopies;
  for (size_t i = 0; i < copies.size(); ++i) {
    if (copies[i].softImage < 0 || copies[i].name != base) continue;
    PutBaseOnZoomSource(copies[i].softImage);
    std::rotate(copies.begin(), copies.begin() + static_cast<std::ptrdiff_t>(i),
                copies.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return true;
  }
  const int loaded = LoadImage(base);
  if (loaded < 0) return false;
  ReleaseSoftImage(&copies.back().softImage);
  std::rotate(copies.begin(), copies.end() - 1, copies.end());
  copies[0].name = std::string(base);
  copies[0].softImage = loaded;
  SizeOf(loaded, &copies[0].width, &copies[0].height);
  PutBaseOnZoomSource(loaded);
  return true;
}

// While zoomed, a new picture replaces the zoom source. A missing picture
// or set leaves the zoom as it was.
void ReplaceZoomSource(const std::string& name, int t) {
  if (name[0] == '#') {
    const std::vector<std::string_view> lines = BgSetMembers(name);
    if (lines.empty()) return;
    const std::string_view base = lines[0];
    if (BgLayer.zoomSource < 0) {
      const int loaded = LoadImage(base);
      if (loaded < 0) {
        ReportMissing(base);
        return;
      }
      BgLayer.zoomSource = loaded;
      SetSourceSize(loaded);
    } else if (!BaseOntoZoomSource(base)) {
      ReportMissing(base);
      return;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
      std::string file;
      int32_t x = 0, y = 0;
      ReadPartLine(lines[i], &file, &x, &y);
      const int part = LoadFromStore(file).softImage;
      if (part >= 0) platform::BlendOnto(BgLayer.zoomSource, part, x, y);
    }
  } else {
    const int loaded = LoadImage(name);
    if (loaded < 0) {
      ReportMissing(name);
      return;
    }
    ReleaseSoftImage(&BgLayer.zoomSource);
    BgLayer.zoomSource = loaded;
    SetSourceSize(loaded);
  }
  RemakeZoomImage();
  ApplyTransition(t);
}

// The shown picture becomes the zoom source (mode 1 or 2 after a new
// background).
void StartZoomFromShown(const std::string& baseName) {
  Flag(S::bgMode) = BgMode::Zoomed;
  int w = 0, h = 0;
  SizeOf(BgLayer.softImage, &w, &h);
  if (Flag(S::bgCentreX) == 0 && Flag(S::bgCentreY) == 0) {
    Flag(S::bgCentreX) = w / 2 * 256;
    Flag(S::bgCentreY) = h / 2 * 256;
  }
  Flag(S::bgSourceWidth) = w;
  Flag(S::bgSourceHeight) = h;
  Flag(S::bgZoomSteps) = 0;
  ReleaseSoftImage(&BgLayer.zoomSource);
  BgLayer.zoomSource = CopyOf(BgLayer.softImage, false);
  BaseCopy& first = BgLayer.baseCopies[0];
  ReleaseSoftImage(&first.softImage);
  first = BaseCopy{baseName, CopyOf(BgLayer.softImage, true), w, h};
  for (int k = 0; k < BgLayer.partCount; ++k) {
    const CacheEntry* p = BgPartAt(BgLayer.parts[static_cast<size_t>(k)]);
    if (p && p->softImage >= 0)
      platform::BlendOnto(BgLayer.zoomSource, p->softImage, p->partX, p->partY);
  }
  RemakeZoomImage();
}

// Shows a set; false (reported) when the set, its base or a part is missing.
bool ShowSet(const std::string& name, std::string* baseName) {
  const std::vector<std::string_view> lines = BgSetMembers(name);
  if (lines.empty()) return false;
  *baseName = std::string(lines[0]);
  const int base = LoadFromStore(lines[0]).softImage;
  if (base < 0) return false;
  if (base != BgLayer.softImage || FilterInForce()) ReplaceLayerImage(base);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string file;
    int32_t x = 0, y = 0;
    ReadPartLine(lines[i], &file, &x, &y);
    // An empty name would clear the cache rather than look anything up.
    if (file.empty()) {
      ReportMissing(file);
      return false;
    }
    const int index = BgPartLookup(file);
    CacheEntry* part = BgPartAt(index);
    if (!part) return false;
    BgLayer.parts[i - 1] = index;
    BgLayer.partCount = static_cast<int>(i);
    part->partX = x;
    part->partY = y;
  }
  return true;
}

void ShowColour(const std::string& name) {
  const int w = ScreenWidth(), h = ScreenHeight();
  const int colour = platform::CreateSoftImage(w, h, false);
  platform::FillSoftImageRect(colour, 0, 0, w, h, ColourFromName(name, 3));
  BgLayer.colourImage = colour;
  ClearBgPartCache();
  ReplaceLayerImage(colour);
}

void AdvanceZoomSteps() {
  int32_t& steps = Flag(S::bgZoomSteps);
  if (steps <= 0) return;
  Flag(S::bgCentreX) = Clamp32(int64_t{Flag(S::bgCentreX)} + Flag(S::bgStepX));
  Flag(S::bgCentreY) = Clamp32(int64_t{Flag(S::bgCentreY)} + Flag(S::bgStepY));
  Flag(S::bgZoom) = Clamp32(int64_t{Flag(S::bgZoom)} + Flag(S::bgStepZoom));
  if (--steps == 0) {
    Flag(S::bgCentreX) = Flag(S::bgTargetX);
    Flag(S::bgCentreY) = Flag(S::bgTargetY);
  }
}

void DrawPlain(int ox, int oy);

void DrawZoomed(int ox, int oy) {
  AdvanceZoomSteps();
  // A zoom ended before any picture was zoomed (BGZOOM 0 right after a set
  // up, or a mode written by a script) has no zoom image: the picture is
  // shown as it is until the next background.
  if (BgLayer.zoomImage < 0) {
    DrawPlain(ox, oy);
    return;
  }
  const int64_t z = Flag(S::bgZoom) / 256;
  const int64_t cx = Flag(S::bgCentreX) / 256, cy = Flag(S::bgCentreY) / 256;
  const int64_t sw = Flag(S::bgSourceWidth), sh = Flag(S::bgSourceHeight);
  const int64_t halfW = ScreenWidth() / 2, halfH = ScreenHeight() / 2;
  platform::DrawImageStretched(
      ClampCoord(ox + -cx * z / 1000 + halfW), ClampCoord(oy + -cy * z / 1000 + halfH),
      ClampCoord(ox + (sw - cx) * z / 1000 + halfW), ClampCoord(oy + (sh - cy) * z / 1000 + halfH),
      BgLayer.zoomImage, false);
}

void DrawPlain(int ox, int oy) {
  // A named background whose picture did not load fails to draw each frame
  // like one whose image was lost; before any background nothing is drawn.
  const bool shown = BgLayer.image >= 0 || !BgLayer.name.empty();
  if (shown && !platform::DrawImage(ox, oy, BgLayer.image, false)) {
    ReportScriptError(std::string(PictureMessage::kDrawError) + BgLayer.name);
  }
  for (int k = 0; k < BgLayer.partCount && k < kBgPartMax; ++k) {
    const int index = BgLayer.parts[static_cast<size_t>(k)];
    CacheEntry* p = BgPartAt(index);
    if (!p) continue;
    if (platform::DrawImage(ox + p->partX, oy + p->partY, p->image, true)) continue;
    if (ReloadCacheEntry(*p)) platform::DrawImage(ox + p->partX, oy + p->partY, p->image, true);
  }
}

}  // namespace

void ShowBackground(std::string_view name, int t) {
  BgLayer.name = std::string(name);
  if (name.empty()) return;
  ReleaseSoftImage(&BgLayer.colourImage);
  CallUp(GraphicsUpcalls.reportSeenImage, name);
  int32_t& mode = Flag(S::bgMode);
  if (mode == BgMode::Animation) {
    CallUp(GraphicsUpcalls.stopBackgroundAnimation);
    if (mode == BgMode::Animation) mode = BgMode::Plain;
  }
  const std::string picture = SubstituteName(name);
  if (picture.empty()) return;
  // While zoomed, any "S" name (the colours) ends the zoom and is shown
  // plainly; other pictures replace the zoom source.
  if (mode == BgMode::Zoomed) {
    if (picture[0] != 'S') {
      ReplaceZoomSource(picture, t);
      return;
    }
    EndZoom();
  }

  BgLayer.partCount = 0;
  std::string baseName = picture;
  if (IsColourName(picture)) {
    ShowColour(picture);
  } else if (picture[0] == '#') {
    if (!ShowSet(picture, &baseName)) return;
  } else {
    const int loaded = LoadStoreImage(picture).softImage;
    if (loaded != BgLayer.softImage) {
      ClearBgPartCache();
      ReplaceLayerImage(loaded);
    }
    if (loaded < 0 && mode != BgMode::Plain) mode = BgMode::ZoomEnding;
  }

  if (mode == BgMode::ZoomSetUp || mode == BgMode::Zoomed)
    StartZoomFromShown(baseName);
  else if (mode == BgMode::ZoomEnding)
    EndZoom();
  ApplyTransition(t);
}

void AdoptBackgroundPicture(std::string_view name, int softImage) {
  if (softImage < 0) return;
  BgLayer.name = std::string(name);
  BgLayer.partCount = 0;
  ReleaseSoftImage(&BgLayer.colourImage);
  BgLayer.colourImage = softImage;
  ClearBgPartCache();
  ReplaceLayerImage(softImage);
}

void ZoomBackground(int32_t zoom, int32_t duration, int32_t cx, int32_t cy) {
  int32_t& mode = Flag(S::bgMode);
  if (zoom == 0) {
    if (mode != BgMode::Plain) mode = BgMode::ZoomEnding;
    ReleaseBaseCopies();
    // Without a duration it ends here: going on would set the zoom up again
    // with factor 0. With one, the picture shrinks away over the steps and
    // stays ended until the next background.
    if (duration == 0) return;
  }
  const bool active = mode == BgMode::Zoomed;
  const int32_t zoom88 = zoom * 256;
  if (duration == 0 && !active) {
    Flag(S::bgCentreX) = Flag(S::bgTargetX) = cx * 256;
    Flag(S::bgCentreY) = Flag(S::bgTargetY) = cy * 256;
    Flag(S::bgZoom) = zoom88;
    mode = BgMode::ZoomSetUp;
    return;
  }
  if (Flag(S::bgZoomSteps) > 0) {
    Flag(S::bgCentreX) = Flag(S::bgTargetX);
    Flag(S::bgCentreY) = Flag(S::bgTargetY);
  }
  int32_t tx = cx * 256, ty = cy * 256;
  if (cx == 0 && cy == 0 && active) {
    tx = Flag(S::bgCentreX);
    ty = Flag(S::bgCentreY);
  }
  const int32_t steps = duration / 16;
  Flag(S::bgTargetX) = tx;
  Flag(S::bgTargetY) = ty;
  if (!Skipping() && steps > 1) {
    Flag(S::bgStepX) = Clamp32((int64_t{tx} - Flag(S::bgCentreX)) / steps);
    Flag(S::bgStepY) = Clamp32((int64_t{ty} - Flag(S::bgCentreY)) / steps);
    Flag(S::bgStepZoom) = Clamp32((int64_t{zoom88} - Flag(S::bgZoom)) / steps);
    // Only a zoom that is drawn advances its steps; counting them otherwise
    // would hold a script waiting for them for ever.
    const bool drawn = mode == BgMode::Zoomed || mode == BgMode::ZoomEnding;
    Flag(S::bgZoomSteps) = drawn ? steps : 0;
  } else {
    Flag(S::bgCentreX) = tx;
    Flag(S::bgCentreY) = ty;
    Flag(S::bgZoom) = zoom88;
    Flag(S::bgZoomSteps) = 0;
  }
}

void DrawBackgroundLayer() {
  const int ox = ScreenInfo.originX + SceneOffsets.shakeX + SceneOffsets.jitterX;
  const int oy = ScreenInfo.originY + SceneOffsets.shakeY + SceneOffsets.jitterY;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  switch (Flag(S::bgMode)) {
    case BgMode::Zoomed:
    case BgMode::ZoomEnding:
      DrawZoomed(ox, oy);
      break;
    case BgMode::Animation:
      CallUp(GraphicsUpcalls.drawBackgroundAnimation);
      break;
    default:
      DrawPlain(ox, oy);
      break;
  }
  DrawOverlay(OverlayDepth::AfterBackground);
}

}  // namespace orvo
