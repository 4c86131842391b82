// Runs of clear, solid and mixed pixels per picture row, so that draws skip
// what they would leave unchanged and copy what is fully opaque.
#include <algorithm>

#include "platform/render/picture.h"
#include "platform/render/simd.h"

namespace orvo::platform {
namespace {

// Clear or solid stretches shorter than this join the mixed run around
// them: switching loops costs more than blending a few pixels.
constexpr int32_t kMinRun = 16;

int32_t ClassOf(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  return alpha == 0 ? AlphaClass::Clear : alpha == 255 ? AlphaClass::Solid : AlphaClass::Mixed;
}

// The row's pixels as two bit sets, 64 pixels a word (pixel x is bit x % 64
// of word x / 64): alpha 0, and alpha 255. Bits past the row's end are 0.
void ClassBits(const uint32_t* row, int32_t width, uint64_t* clear, uint64_t* solid) {
  const int32_t words = (width + 63) / 64;
  std::fill(clear, clear + words, 0);
  std::fill(solid, solid + words, 0);
  int32_t x = 0;
#if ORVO_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi8(static_cast<char>(0xFF));
  for (; x + 16 <= width; x += 16) {
    const auto* p = reinterpret_cast<const __m128i*>(row + x);
    // The alpha bytes of 16 pixels, in order.
    const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(p), 24);
    const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(p + 1), 24);
    const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(p + 2), 24);
    const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(p + 3), 24);
    const __m128i alpha = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    const auto c = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, zero)));
    const auto f = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(alpha, full)));
    clear[x / 64] |= static_cast<uint64_t>(c) << (x % 64);
    solid[x / 64] |= static_cast<uint64_t>(f) << (x % 64);
  }
#endif
  for (; x < width; ++x) {
    const uint32_t alpha = row[x] >> 24;
    clear[x / 64] |= static_cast<uint64_t>(alpha == 0) << (x % 64);
    solid[x / 64] |= static_cast<uint64_t>(alpha == 255) << (x % 64);
  }
}

// Where the run of `kind` that starts at `from` ends: the first pixel after
// it of another class, or `width`.
int32_t RunEnd(const uint64_t* clear, const uint64_t* solid, int32_t kind, int32_t from,
               int32_t width) {
  for (int32_t word = from / 64; word * 64 < width; ++word) {
    uint64_t same = kind == AlphaClass::Clear   ? clear[word]
                    : kind == AlphaClass::Solid ? solid[word]
                                                : ~(clear[word] | solid[word]);
    const int32_t skipped = from - word * 64;
    if (skipped > 0) same |= (uint64_t{1} << skipped) - 1;  // pixels before `from`
    if (same != ~uint64_t{0}) return std::min(word * 64 + __builtin_ctzll(~same), width);
  }
  return width;
}

// Appends the runs of one row to `out`; `bits` is scratch.
void IndexRow(const uint32_t* row, int32_t width, std::vector<AlphaRun>* out,
              std::vector<uint64_t>* bits) {
  const size_t words = (static_cast<size_t>(width) + 63) / 64;
  bits->resize(2 * words);
  uint64_t* clear = bits->data();
  uint64_t* solid = clear + words;
  ClassBits(row, width, clear, solid);
  const size_t first = out->size();
  int32_t start = 0;
  while (start < width) {
    const int32_t kind = ClassOf(row[start]);
    const int32_t end = RunEnd(clear, solid, kind, start, width);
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
  // Blocks of 256 without a way out inside run in vector steps; most
  // pictures of many alphas (sprites) are told after the first block.
  constexpr size_t kBlock = 256;
  for (size_t at = 0; at < pixels.size(); at += kBlock) {
    const size_t end = std::min(pixels.size(), at + kBlock);
    uint32_t differs = 0;
    for (size_t i = at; i < end; ++i) differs |= (pixels[i] & 0xFF000000u) ^ alpha;
    if (differs) return -1;
  }
  return static_cast<int>(alpha >> 24);
}

}  // namespace

void IndexAlphaRuns(Picture* picture) {
  picture->runs.clear();
  picture->rowRuns.clear();
  picture->constantAlpha = picture->opaque ? 255 : ConstantAlpha(picture->pixels);
  if (picture->opaque) return;
  picture->rowRuns.reserve(static_cast<size_t>(picture->height) + 1);
  std::vector<uint64_t> bits;
  for (int y = 0; y < picture->height; ++y) {
    picture->rowRuns.push_back(static_cast<uint32_t>(picture->runs.size()));
    IndexRow(&picture->pixels[static_cast<size_t>(y) * picture->width], picture->width,
             &picture->runs, &bits);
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
