// Rule images and drawing through them. Each drawn row of the picture is
// copied into a scratch row with the rule's coverage folded into its alpha;
// the span blender then draws that row as a transparent one, so the blend
// arithmetic stays in one place.
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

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
  std::vector<int> columns;   // per drawn pixel: the rule column it reads
  std::vector<uint32_t> row;  // the picture row with coverage folded in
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

// The picture row with each pixel's coverage folded into its alpha; the
// rule value of pixel i is values[i], or values[columns[i]] when Mapped.
template <bool Mapped, bool KeepAlpha>
void FoldRow(const uint32_t* src, const uint8_t* values, const int* columns,
             const uint8_t* coverage, int count, uint32_t* out) {
  for (int i = 0; i < count; ++i) {
    uint32_t c = coverage[Mapped ? values[columns[i]] : values[i]];
    uint32_t a = KeepAlpha ? Div255((src[i] >> 24) * c) : c;
    out[i] = (src[i] & 0xFFFFFFu) | a << 24;
  }
}

using FoldFn = void (*)(const uint32_t*, const uint8_t*, const int*, const uint8_t*, int,
                        uint32_t*);

FoldFn PickFold(bool mapped, bool keepAlpha) {
  if (mapped) return keepAlpha ? FoldRow<true, true> : FoldRow<true, false>;
  return keepAlpha ? FoldRow<false, true> : FoldRow<false, false>;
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

  SpanOp op = CurrentSpanOp(*pic, true);
  op.sourceOpaque = false;  // the coverage makes every row transparent
  SpanBlender blender = MakeSpanBlender(op);
  if (!blender.kernel) return true;
  const std::array<uint8_t, 256> coverage =
      CoverageTable(std::clamp(threshold, 0, 255), std::clamp(edgeRange, 1, 255));
  const bool keepAlpha = transparent && !pic->opaque;

  int count = static_cast<int>(right - left);
  RowScratch& s = Scratch();
  s.row.resize(count);
  // A rule of the picture's size is read in place; another is mapped by a
  // column table.
  const bool sameSize = rule->width == pic->width && rule->height == pic->height;
  if (!sameSize) {
    s.columns.resize(count);
    for (int i = 0; i < count; ++i) {
      s.columns[i] = static_cast<int>((left + i) * static_cast<int64_t>(rule->width) / pic->width);
    }
  }
  const FoldFn fold = PickFold(!sameSize, keepAlpha);
  const int* columns = s.columns.data();
  const uint8_t* table = coverage.data();
  uint32_t* out = s.row.data();
  for (int64_t py = top; py < bottom; ++py) {
    int ruleY = static_cast<int>(py * rule->height / pic->height);
    const uint8_t* ruleRow = &rule->values[static_cast<size_t>(ruleY) * rule->width];
    const uint32_t* src = &pic->pixels[static_cast<size_t>(py) * pic->width + left];
    fold(src, sameSize ? ruleRow + left : ruleRow, columns, table, count, out);
    BlendSpan(blender, &frame.at(static_cast<int>(x + left), static_cast<int>(y + py)), out, count);
  }
  return true;
}

}  // namespace orvo::platform
