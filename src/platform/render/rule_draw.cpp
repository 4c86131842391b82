// Rule images and drawing through them. Each drawn row of the picture is
// copied into a scratch row with the rule's coverage folded into its alpha;
// the span blender then draws that row as a transparent one, so the blend
// arithmetic stays in one place.
//
// Rules are mostly flat: blocks, bands and the settled parts of a wipe. The
// rule values of a row are looked at sixteen at a time, and stretches where
// the coverage is 0 are left alone, where it is 255 drawn straight from the
// picture, and where one mid coverage holds (and the picture's own alpha
// plays no part) drawn as an opaque picture at the strength it gives; only
// the rest is folded pixel by pixel. Each way gives the bytes the fold does.
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "platform/render/simd.h"

#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/handle_table.h"
#include "platform/render/picture.h"

namespace orvo::platform {
namespace {

struct RuleMap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;  // width * height, rows top to bottom
};

HandleTable<RuleMap>& Rules() {
  static HandleTable<RuleMap> table;
  return table;
}

uint8_t Luma(uint32_t p) {
  uint32_t b = p & 0xFF;
  uint32_t g = p >> 8 & 0xFF;
  uint32_t r = p >> 16 & 0xFF;
  return static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
}

struct RowScratch {
  std::vector<int> columns;     // per drawn pixel: the rule column it reads
  std::vector<uint8_t> values;  // the rule values of a row, read through columns
  std::vector<uint32_t> row;    // the picture row with coverage folded in
};

RowScratch& Scratch() {
  static RowScratch scratch;
  return scratch;
}

// Coverage per rule value for one threshold and edge range.
std::array<uint8_t, 256> CoverageTable(int threshold, int range) {
  std::array<uint8_t, 256> table{};
  for (int r = threshold + 1; r < 256; ++r) {
    table[r] = static_cast<uint8_t>(std::min(255, ((r - threshold) * 510 + range) / (2 * range)));
  }
  return table;
}

// The picture row with each pixel's coverage (its rule value values[i]
// through the table) folded into its alpha.
template <bool KeepAlpha>
void FoldRow(const uint32_t* src, const uint8_t* values, const uint8_t* coverage, int count,
             uint32_t* out) {
  for (int i = 0; i < count; ++i) {
    uint32_t c = coverage[values[i]];
    uint32_t a = KeepAlpha ? Div255((src[i] >> 24) * c) : c;
    out[i] = (src[i] & 0xFFFFFFu) | a << 24;
  }
}

#if ORVO_AVX2
// The same fold eight pixels at a time, the coverage computed rather than
// looked up: for r > threshold, n = (r - threshold) * 510 + range (below
// 2^17) over 2 * range, the quotient taken from a single-precision product
// with the reciprocal (within 1/100 of it) and put right by the remainder;
// every threshold, range and value gives the table's coverage.
template <bool KeepAlpha>
ORVO_TARGET_AVX2 void FoldRowAvx2(const uint32_t* src, const uint8_t* values, int threshold,
                                  int range, const uint8_t* coverage, int count, uint32_t* out) {
  const __m256i colour = _mm256_set1_epi32(0xFFFFFF);
  const __m256i round = _mm256_set1_epi32(128);
  const __m256i t = _mm256_set1_epi32(threshold);
  const __m256i half = _mm256_set1_epi32(range);
  const __m256i divisor = _mm256_set1_epi32(2 * range);
  const __m256i lastRest = _mm256_set1_epi32(2 * range - 1);
  const __m256 inverse = _mm256_set1_ps(1.0f / static_cast<float>(2 * range));
  const __m256i top = _mm256_set1_epi32(255);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i r =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + i)));
    const __m256i n =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(r, t), _mm256_set1_epi32(510)), half);
    __m256i c = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), inverse));
    // The product lies within 1/100 of the quotient: one short of it, or
    // one past it, at most.
    const __m256i rest = _mm256_sub_epi32(n, _mm256_mullo_epi32(c, divisor));
    c = _mm256_add_epi32(c, _mm256_cmpgt_epi32(_mm256_setzero_si256(), rest));
    c = _mm256_sub_epi32(c, _mm256_cmpgt_epi32(rest, lastRest));
    c = _mm256_min_epi32(c, top);
    c = _mm256_and_si256(c, _mm256_cmpgt_epi32(r, t));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    if constexpr (KeepAlpha) {
      // Div255 of alpha x coverage, as Div255 does it.
      __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(s, 24), c), round);
      c = _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_or_si256(_mm256_and_si256(s, colour), _mm256_slli_epi32(c, 24)));
  }
  FoldRow<KeepAlpha>(src + i, values + i, coverage, count - i, out + i);
}
#endif

// How a stretch of rule values covers the picture.
namespace Cover {
enum : int {
  None = 0,   // every coverage is 0
  Full = 1,   // every coverage is 255
  Flat = 2,   // one mid coverage throughout
  Mixed = 3,  // anything else
};
}

constexpr int kGroup = 16;
constexpr int kMinRun = 8;  // shorter stretches are folded with their neighbours
// A Flat stretch needs a loop of its own; below this length, changing loops
// (a call, its set-up and a mispredicted branch or two) costs more than
// folding the coverage in with its neighbours.
constexpr int kMinFlat = 64;

// Whether a value belongs to a stretch of this kind: hidden (at most
// lastClear), shown (at least firstFull) or equal to `value`.
template <int Kind>
bool InRun(uint8_t v, int lastClear, int firstFull, uint8_t value) {
  if constexpr (Kind == Cover::None) return v <= lastClear;
  if constexpr (Kind == Cover::Full) return v >= firstFull;
  return v == value;
}

// The end of the stretch of this kind that starts at v[0], within n values;
// sixteen values are tested at a time.
template <int Kind>
int RunEnd(const uint8_t* v, int n, int lastClear, int firstFull, uint8_t value) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i bound = _mm_set1_epi8(static_cast<char>(Kind == Cover::None   ? lastClear
                                                        : Kind == Cover::Full ? firstFull
                                                                              : value));
  for (; i + kGroup <= n; i += kGroup) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    __m128i in;
    if constexpr (Kind == Cover::None) in = _mm_cmpeq_epi8(_mm_max_epu8(x, bound), bound);
    if constexpr (Kind == Cover::Full) in = _mm_cmpeq_epi8(_mm_min_epu8(x, bound), bound);
    if constexpr (Kind == Cover::Flat) in = _mm_cmpeq_epi8(x, bound);
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(in));
    if (mask != 0xFFFF) return i + __builtin_ctz(~mask);
  }
#endif
  while (i < n && InRun<Kind>(v[i], lastClear, firstFull, value)) ++i;
  return i;
}

// One draw through a rule: the blenders each kind of stretch takes.
struct RuleDraw {
  SpanOp op;               // the per-pixel blend of a folded row
  SpanBlender perPixel;    // folded rows, and Full stretches when the alpha is kept
  SpanBlender full;        // Full stretches of an opaque draw: alpha 255
  bool keepAlpha = false;  // the picture's alpha is multiplied in
  std::array<uint8_t, 256> coverage{};
  int threshold = 0;  // what the coverage is made of
  int range = 1;
  bool wide = false;  // the AVX2 fold is in use
  int lastClear = 0;
  int firstFull = 256;
  // Flat stretches of an opaque draw, by coverage, made when first needed.
  std::array<SpanBlender, 256> flat{};
  std::array<bool, 256> flatMade{};
};

// The blender of a Flat stretch at coverage c; no kernel when the per-pixel
// fold must do it (a strength of 0, which leaves the frame's alpha bytes
// unlike the fold does).
const SpanBlender& FlatBlender(RuleDraw& d, int c) {
  if (!d.flatMade[c]) {
    d.flatMade[c] = true;
    SpanOp flat = d.op;
    flat.useAlpha = false;
    if (flat.mode != BlendMode::None) {
      flat.parameter = static_cast<int>(Div255(
          static_cast<uint32_t>(c) * static_cast<uint32_t>(std::clamp(d.op.parameter, 0, 255))));
    }
    if (flat.mode == BlendMode::None || flat.parameter > 0) d.flat[c] = MakeSpanBlender(flat);
  }
  return d.flat[c];
}

// Draws pixels [from, to) of a row: src and values start at the row's first
// drawn pixel.
void DrawStretch(RuleDraw& d, int kind, const uint32_t* src, const uint8_t* values, int from,
                 int to, uint32_t* dst, uint32_t* scratch) {
  const int count = to - from;
  if (count <= 0 || kind == Cover::None) return;
  if (kind == Cover::Full) {
    BlendSpan(d.keepAlpha ? d.perPixel : d.full, dst + from, src + from, count);
    return;
  }
  if (kind == Cover::Flat && !d.keepAlpha) {
    const SpanBlender& flat = FlatBlender(d, d.coverage[values[from]]);
    if (flat.kernel) {
      BlendSpan(flat, dst + from, src + from, count);
      return;
    }
  }
#if ORVO_AVX2
  if (d.wide) {
    if (d.keepAlpha) {
      FoldRowAvx2<true>(src + from, values + from, d.threshold, d.range, d.coverage.data(), count,
                        scratch);
    } else {
      FoldRowAvx2<false>(src + from, values + from, d.threshold, d.range, d.coverage.data(), count,
                         scratch);
    }
    BlendSpan(d.perPixel, dst + from, scratch, count);
    return;
  }
#endif
  if (d.keepAlpha) {
    FoldRow<true>(src + from, values + from, d.coverage.data(), count, scratch);
  } else {
    FoldRow<false>(src + from, values + from, d.coverage.data(), count, scratch);
  }
  BlendSpan(d.perPixel, dst + from, scratch, count);
}

// A row of `count` pixels, as stretches: from each pixel, the stretch of
// its kind (hidden, shown, or the same mid value) runs as far as it goes;
// one shorter than kMinRun is folded with the rest of its group of sixteen
// instead. Neighbours of the same kind (and, when Flat, the same coverage)
// are drawn together.
void DrawRow(RuleDraw& d, const uint32_t* src, const uint8_t* values, int count, uint32_t* dst,
             uint32_t* scratch) {
  int start = 0;
  int kind = -1;
  int level = -1;  // the coverage of a Flat stretch
  int i = 0;
  while (i < count) {
    const uint8_t value = values[i];
    const int c = d.coverage[value];
    int next = c == 0 ? Cover::None : c == 255 ? Cover::Full : Cover::Flat;
    const int left = count - i;
    int end;
    if (next == Cover::None) {
      end = i + RunEnd<Cover::None>(values + i, left, d.lastClear, d.firstFull, value);
    } else if (next == Cover::Full) {
      end = i + RunEnd<Cover::Full>(values + i, left, d.lastClear, d.firstFull, value);
    } else {
      end = i + RunEnd<Cover::Flat>(values + i, left, d.lastClear, d.firstFull, value);
    }
    if (end - i < kMinRun) {
      next = Cover::Mixed;
      end = std::min(count, i + kGroup);
    } else if (next == Cover::Flat && end - i < kMinFlat) {
      next = Cover::Mixed;
    }
    if (next != kind || (kind == Cover::Flat && c != level)) {
      DrawStretch(d, kind, src, values, start, i, dst, scratch);
      start = i;
      kind = next;
      level = c;
    }
    i = end;
  }
  DrawStretch(d, kind, src, values, start, count, dst, scratch);
}

}  // namespace

int MakeRuleHandle(int softImageHandle) {
  const SoftImage* image = GetSoftImage(softImageHandle);
  return image ? MakeRuleHandleFrom(*image) : -1;
}

int MakeRuleHandleFrom(const SoftImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxImageSide ||
      image.height > kMaxImageSide) {
    return -1;
  }
  size_t count = static_cast<size_t>(image.width) * image.height;
  if (image.paletted ? image.indices.size() != count : image.pixels.size() != count) return -1;
  auto rule = std::make_unique<RuleMap>();
  rule->width = image.width;
  rule->height = image.height;
  try {
    rule->values.resize(count);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (image.paletted) {
    std::array<uint8_t, 256> grey;
    for (int i = 0; i < 256; ++i) grey[i] = Luma(image.palette[i]);
    for (size_t i = 0; i < count; ++i) rule->values[i] = grey[image.indices[i]];
  } else {
    for (size_t i = 0; i < count; ++i) rule->values[i] = Luma(image.pixels[i]);
  }
  return Rules().Add(std::move(rule));
}

void DeleteRuleHandle(int handle) { Rules().Remove(handle); }

bool RuleHandleSize(int handle, int* width, int* height) {
  const RuleMap* rule = Rules().Get(handle);
  if (!rule) return false;
  if (width) *width = rule->width;
  if (height) *height = rule->height;
  return true;
}

bool DrawImageThroughRule(int x, int y, int imageHandle, int ruleHandle, int threshold,
                          int edgeRange, bool transparent) {
  const Picture* pic = FindPicture(imageHandle);
  const RuleMap* rule = Rules().Get(ruleHandle);
  if (!pic || !rule) return false;
  if (!FrameIntact()) return true;
  SoftImage& frame = Frame();
  // The picture's columns and rows that land inside the frame, in 64 bits.
  int64_t left = std::max<int64_t>(0, -static_cast<int64_t>(x));
  int64_t right = std::min<int64_t>(pic->width, static_cast<int64_t>(frame.width) - x);
  int64_t top = std::max<int64_t>(0, -static_cast<int64_t>(y));
  int64_t bottom = std::min<int64_t>(pic->height, static_cast<int64_t>(frame.height) - y);
  if (left >= right || top >= bottom) return true;

  static RuleDraw d;
  d.op = CurrentSpanOp(*pic, true);
  d.op.sourceOpaque = false;  // the coverage makes every row transparent
  d.op.dense = true;          // folded stretches are mostly of coverage above 0
  d.perPixel = MakeSpanBlender(d.op);
  if (!d.perPixel.kernel) return true;
  SpanOp full = d.op;
  full.useAlpha = false;
  full.sourceOpaque = pic->opaque;  // then a shown stretch may be a plain copy
  d.full = MakeSpanBlender(full);
  d.keepAlpha = transparent && !pic->opaque;
  const int t = std::clamp(threshold, 0, 255);
  d.threshold = t;
  d.range = std::clamp(edgeRange, 1, 255);
  d.coverage = CoverageTable(d.threshold, d.range);
  d.wide = ActiveSimdLevel() >= SimdLevel::Avx2 && CpuHasAvx2();
  d.lastClear = t;
  d.firstFull =
      static_cast<int>(std::find(d.coverage.begin(), d.coverage.end(), 255) - d.coverage.begin());
  d.flatMade.fill(false);

  int count = static_cast<int>(right - left);
  RowScratch& s = Scratch();
  s.row.resize(count);
  // A rule of the picture's size is read in place; another is mapped by a
  // column table.
  const bool sameSize = rule->width == pic->width && rule->height == pic->height;
  if (!sameSize) {
    s.columns.resize(count);
    s.values.resize(count);
    for (int i = 0; i < count; ++i) {
      s.columns[i] = static_cast<int>((left + i) * static_cast<int64_t>(rule->width) / pic->width);
    }
  }
  for (int64_t py = top; py < bottom; ++py) {
    int ruleY = static_cast<int>(py * rule->height / pic->height);
    const uint8_t* ruleRow = &rule->values[static_cast<size_t>(ruleY) * rule->width];
    const uint8_t* values = ruleRow + left;
    if (!sameSize) {
      for (int i = 0; i < count; ++i) s.values[i] = ruleRow[s.columns[i]];
      values = s.values.data();
    }
    const uint32_t* src = &pic->pixels[static_cast<size_t>(py) * pic->width + left];
    DrawRow(d, src, values, count, &frame.at(static_cast<int>(x + left), static_cast<int>(y + py)),
            s.row.data());
  }
  return true;
}

}  // namespace orvo::platform
