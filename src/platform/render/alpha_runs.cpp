// Runs of clear, solid and mixed pixels per picture row, so that draws skip
// what they would leave unchanged and copy what is fully opaque.
#include <algorithm>

#include "platform/render/picture.h"

namespace orvo::platform {
namespace {

// Clear or solid stretches shorter than this join the mixed run around
// them: switching loops costs more than blending a few pixels.
constexpr int32_t kMinRun = 16;

int32_t ClassOf(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  return alpha == 0 ? AlphaClass::Clear : alpha == 255 ? AlphaClass::Solid : AlphaClass::Mixed;
}

// Whether the 8 pixels from p are all clear or all solid, as `kind` says.
// Without branches per pixel the compiler makes it a few vector steps.
bool BlockOfEight(const uint32_t* p, int32_t kind) {
  uint32_t any = 0;
  uint32_t all = ~0u;
  for (int i = 0; i < 8; ++i) {
    any |= p[i];
    all &= p[i];
  }
  return kind == AlphaClass::Clear ? (any >> 24) == 0 : (all >> 24) == 0xFF;
}

// Appends the runs of one row to `out`.
void IndexRow(const uint32_t* row, int32_t width, std::vector<AlphaRun>* out) {
  const size_t first = out->size();
  int32_t start = 0;
  while (start < width) {
    const int32_t kind = ClassOf(row[start]);
    int32_t end = start + 1;
    if (kind != AlphaClass::Mixed)
      while (end + 8 <= width && BlockOfEight(row + end, kind)) end += 8;
    while (end < width && ClassOf(row[end]) == kind) ++end;
    const int32_t folded = end - start < kMinRun ? AlphaClass::Mixed : kind;
    if (out->size() > first && out->back().kind == folded) {
      out->back().end = end;
    } else {
      out->push_back({end, folded});
    }
    start = end;
  }
}

// The alpha all pixels share, or -1.
int ConstantAlpha(const PixelBuffer& pixels) {
  if (pixels.empty()) return -1;
  const uint32_t alpha = pixels[0] & 0xFF000000u;
  uint32_t differs = 0;
  for (uint32_t p : pixels) differs |= (p & 0xFF000000u) ^ alpha;
  return differs ? -1 : static_cast<int>(alpha >> 24);
}

}  // namespace

void IndexAlphaRuns(Picture* picture) {
  picture->runs.clear();
  picture->rowRuns.clear();
  picture->constantAlpha = picture->opaque ? 255 : ConstantAlpha(picture->pixels);
  if (picture->opaque) return;
  picture->rowRuns.reserve(static_cast<size_t>(picture->height) + 1);
  for (int y = 0; y < picture->height; ++y) {
    picture->rowRuns.push_back(static_cast<uint32_t>(picture->runs.size()));
    IndexRow(&picture->pixels[static_cast<size_t>(y) * picture->width], picture->width,
             &picture->runs);
  }
  picture->rowRuns.push_back(static_cast<uint32_t>(picture->runs.size()));
}

namespace {

// A transparent draw of a picture whose pixels all have alpha A (0 < A < 255)
// blends every pixel at Div255(A * parameter): it is the opaque draw at that
// parameter, and None draws every pixel. A strength of 0 stays with the
// per-pixel loop, which leaves the frame's alpha bytes as they are there.
SpanOp WithConstantAlpha(const SpanOp& op, const Picture& picture) {
  const int alpha = picture.constantAlpha;
  if (!op.useAlpha || op.sourceOpaque || alpha <= 0 || alpha >= 255) return op;
  SpanOp resolved = op;
  if (op.mode == BlendMode::None) {
    resolved.useAlpha = false;
    return resolved;
  }
  const auto strength = static_cast<int>(Div255(
      static_cast<uint32_t>(alpha) * static_cast<uint32_t>(std::clamp(op.parameter, 0, 255))));
  if (strength == 0) return op;
  resolved.useAlpha = false;
  resolved.parameter = strength;
  return resolved;
}

}  // namespace

PictureBlender MakePictureBlender(const SpanOp& requested, const Picture& picture, bool portable) {
  const SpanOp op = WithConstantAlpha(requested, picture);
  PictureBlender b;
  b.any = MakeSpanBlender(op, portable);
  b.useRuns = op.useAlpha && !op.sourceOpaque && !picture.rowRuns.empty();
  if (b.useRuns) {
    SpanOp solid = op;
    solid.sourceOpaque = true;
    b.solid = MakeSpanBlender(solid, portable);
  }
  return b;
}

void BlendPictureRow(const PictureBlender& blender, const Picture& picture, int x, int y, int width,
                     uint32_t* dst) {
  const uint32_t* src = &picture.pixels[static_cast<size_t>(y) * picture.width];
  if (!blender.useRuns) {
    BlendSpan(blender.any, dst, src + x, width);
    return;
  }
  const AlphaRun* run = picture.runs.data() + picture.rowRuns[y];
  const AlphaRun* last = picture.runs.data() + picture.rowRuns[y + 1];
  while (run != last && run->end <= x) ++run;
  const int32_t stop = x + width;
  for (int32_t from = x; from < stop && run != last; ++run) {
    const int32_t to = std::min(run->end, stop);
    if (run->kind != AlphaClass::Clear) {
      const SpanBlender& span = run->kind == AlphaClass::Solid ? blender.solid : blender.any;
      BlendSpan(span, dst + (from - x), src + from, to - from);
    }
    from = to;
  }
}

}  // namespace orvo::platform
