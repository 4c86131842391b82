#include "graphics/rule_patterns.h"

#include <algorithm>
#include <cstdint>

#include "state/engine/global.h"

namespace orvo {

namespace {

struct Target {
  platform::SoftImage& image;
  void Fill(int x1, int y1, int x2, int y2, int value) {
    x2 = std::min(x2, image.width);
    y2 = std::min(y2, image.height);
    const auto v = static_cast<uint8_t>(value);
    for (int y = y1; y < y2; ++y) {
      uint8_t* row = image.indices.data() + static_cast<size_t>(y) * image.width;
      std::fill(row + x1, row + x2, v);
    }
  }
  void Row(int y, int value) { Fill(0, y, image.width, y + 1, value); }
  void Column(int x, int value) { Fill(x, 0, x + 1, image.height, value); }
};

int RandomByte() { return NextRandom() & 0xFF; }

}  // namespace

bool FillRulePattern(platform::SoftImage& image, int k) {
  if (k < 0 || k >= kRulePatternCount || !image.paletted || image.width < 1 || image.height < 1 ||
      image.indices.size() != static_cast<size_t>(image.width) * image.height)
    return false;
  Target t{image};
  const int w = image.width;
  const int h = image.height;
  switch (k) {
    case 0:
      // Each even row and its mirror row take the same value, so on an even
      // height the even rows run light downwards and the odd rows light
      // upwards, interleaved; the first and last rows are the darkest.
      for (int y = 0; y < h; y += 2) {
        const int v = y * 255 / h;
        t.Row(y, v);
        t.Row(h - 1 - y, v);
      }
      break;
    case 1:
      for (int x = 0; x < w; x += 2) {
        const int v = x * 255 / w;
        t.Column(x, v);
        t.Column(w - 1 - x, v);
      }
      break;
    case 2:
      for (uint8_t& p : image.indices) p = static_cast<uint8_t>(RandomByte());
      break;
    case 3:
    case 4:
    case 5: {
      const int side = k == 3 ? 4 : k == 4 ? 16 : 64;
      for (int y = 0; y < h; y += side)
        for (int x = 0; x < w; x += side) t.Fill(x, y, x + side, y + side, RandomByte());
      break;
    }
    case 6:
    case 7:
      for (int y = 0; y < h; ++y) t.Row(y, RandomByte());
      break;
    case 8: {
      // Only whole block rows are filled; the last column of blocks is cut
      // at the right edge.
      const int n = std::max(1, (w + h) / 40);
      for (int j = 0; j < h / 40; ++j)
        for (int c = 0; c * 40 < w; ++c)
          t.Fill(c * 40, j * 40, c * 40 + 40, j * 40 + 40, std::min(255, (c + j) * 255 / n));
      break;
    }
    case 9: {
      // Screens narrower than 255 pixels get one-pixel groups.
      const int group = std::max(1, w / 255);
      for (int x = 0; x < w; x += group) t.Fill(x, 0, x + group, h, x * 255 / w);
      break;
    }
  }
  return true;
}

}  // namespace orvo
