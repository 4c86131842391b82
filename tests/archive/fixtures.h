/*
 * Lays out archives, script images and packed-image entries byte by byte, and draws pictures to
 * feed the image encoder. The byte builders reserve a zeroed header, append the payload and fill
 * in sizes through the little-endian helpers, which overwrite bytes that must already exist.
 * Optional fields and arguments replace a true size or offset with a false one, so a test can
 * build malformed input without a writer of its own. The pictures depend only on their arguments,
 * so a failing case can be repeated exactly.
 */
#pragma once
// Archives, script images and pictures built in code for the archive tests.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/soft_image.h"

namespace orvo::test {

inline void PutLe16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  PutLe16(v, at, x & 0xFFFF);
  PutLe16(v, at + 2, x >> 16);
}

struct FixtureEntry {
  std::string name;
  std::vector<uint8_t> data;
  // Stored only when the archive is built with a tail of 12 or more.
  int32_t readFlagBase = 0;
  // Overrides for malformed catalogs.
  std::optional<uint32_t> offset, length;
};

// "OV" archive with the given 4 header bytes; entry size = longest name + 1 +
// tail unless `entrySize` is given; data laid out after the catalog.
inline std::vector<uint8_t> MakeArchive(const std::string& magic4,
                                        const std::vector<FixtureEntry>& entries, size_t tail,
                                        std::optional<size_t> entrySize = std::nullopt) {
  size_t longest = 0;
  for (const auto& e : entries) longest = std::max(longest, e.name.size());
  // With the names OP and ED and a tail of 8, S is 2 + 1 + 8 = 11. Header and catalog then take 16
  // + 2 * 11 = 38 bytes, which is the offset of the first entry's data. The tail must be at least
  // 8 to hold length and offset.
  const size_t S = entrySize.value_or(longest + 1 + tail);
  std::vector<uint8_t> out(16 + S * entries.size(), 0);
  for (size_t i = 0; i < 4 && i < magic4.size(); ++i) out[i] = static_cast<uint8_t>(magic4[i]);
  PutLe16(out, 4, static_cast<uint32_t>(S));
  PutLe16(out, 6, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const FixtureEntry& e = entries[i];
    const size_t at = 16 + i * S;
    // A given entrySize may cut a long name or leave no zero after it; the computed size leaves at
    // least one zero.
    for (size_t k = 0; k < e.name.size() && k < S - tail; ++k)
      out[at + k] = static_cast<uint8_t>(e.name[k]);
    // Taken before this entry's data is appended, while the end of the buffer is still the place
    // where that data will start.
    const uint32_t offset = e.offset.value_or(static_cast<uint32_t>(out.size()));
    if (tail >= 12) PutLe32(out, at + S - 12, static_cast<uint32_t>(e.readFlagBase));
    PutLe32(out, at + S - 8, e.length.value_or(static_cast<uint32_t>(e.data.size())));
    PutLe32(out, at + S - 4, offset);
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

// A compiled script image (header, code, label table, strings) with the given code, strings and
// label names; label offsets 0.
inline std::vector<uint8_t> MakeScriptImage(const std::vector<uint8_t>& code,
                                            const std::vector<std::string>& strings,
                                            uint16_t sourceLines,
                                            const std::vector<std::string>& labels = {}) {
  std::vector<uint8_t> out(16, 0);
  out.insert(out.end(), code.begin(), code.end());
  for (size_t i = 0; i < labels.size(); ++i) out.insert(out.end(), {0, 0});
  for (const auto& s : strings) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  for (const auto& s : labels) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  // Written last, because the total counts everything after the 16 header bytes.
  PutLe32(out, 0, static_cast<uint32_t>(out.size() - 16));
  PutLe32(out, 4, static_cast<uint32_t>(code.size()));
  PutLe16(out, 8, static_cast<uint32_t>(strings.size()));
  PutLe16(out, 10, static_cast<uint32_t>(labels.size()));
  PutLe16(out, 12, sourceLines);
  return out;
}

// A packed-image entry from its header fields and packed data.
inline std::vector<uint8_t> MakePackedEntry(uint8_t flags, int width, int height,
                                            const std::vector<uint8_t>& packed,
                                            uint32_t stageOneSize = 0, uint8_t bytesPerPixel = 4,
                                            std::optional<uint32_t> packedSize = std::nullopt) {
  std::vector<uint8_t> out(16, 0);
  out[2] = flags;
  out[3] = bytesPerPixel;
  // A false size changes only the header, not the bytes appended below, so an entry can claim more
  // data than it holds.
  PutLe32(out, 4, packedSize.value_or(static_cast<uint32_t>(packed.size())));
  PutLe32(out, 8, stageOneSize);
  PutLe16(out, 12, static_cast<uint32_t>(width));
  PutLe16(out, 14, static_cast<uint32_t>(height));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

inline uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a & 255) << 24) | ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
}

// Pictures of several characters for round trips and benchmarks.
enum class Picture { Solid, Gradient, Noise, Checker, AlphaEdges, Mixed };

inline platform::SoftImage MakePicture(Picture kind, int w, int h, uint32_t seed = 1) {
  platform::SoftImage img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<size_t>(w) * h);
  // The seed must not bring this to 0, because the xorshift steps below never leave a state of 0.
  uint32_t state = seed * 2654435761u + 12345;
  auto rnd = [&]() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t px = 0;
      switch (kind) {
        case Picture::Solid:
          px = Argb(255, 40, 90, 200);
          break;
        // max keeps a picture one pixel wide or high from dividing by 0.
        case Picture::Gradient:
          px = Argb(255, x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1),
                    (x + y) * 255 / std::max(1, w + h - 2));
          break;
        case Picture::Noise:
          px = rnd();
          break;
        case Picture::Checker:
          px = ((x / 8 + y / 8) % 2) ? Argb(255, 255, 255, 255) : Argb(255, 0, 0, 0);
          break;
        case Picture::AlphaEdges: {
          const int dx = x - w / 2, dy = y - h / 2;
          const int r2 = dx * dx + dy * dy, R = std::min(w, h) / 3;
          // With min(w, h) = 90, R is 30: r2 = 900 gives alpha 255, 1155 gives 0, and 1156 wraps
          // to 255 again, so the ring holds a hard jump from clear to opaque.
          const int a = r2 < R * R ? 255 : r2 < (R + 6) * (R + 6) ? 255 - (r2 - R * R) % 256 : 0;
          px = a ? Argb(a, 250, 200, 180) : 0;
          break;
        }
        case Picture::Mixed: {
          // Gradient sky, a solid box, a noisy patch and a soft-edged disc.
          px = Argb(255, 30 + y * 120 / h, 60 + y * 100 / h, 160 + x * 60 / w);
          if (x > w / 10 && x < w * 4 / 10 && y > h / 2 && y < h * 9 / 10)
            px = Argb(255, 120, 80, 40);
          if (x > w * 6 / 10 && x < w * 9 / 10 && y > h / 10 && y < h * 4 / 10) {
            const uint32_t n = rnd();
            px = Argb(255, 90 + (n & 31), 140 + ((n >> 5) & 31), 60 + ((n >> 10) & 31));
          }
          const int dx = x - w / 2, dy = y - h / 3, R = std::min(w, h) / 5;
          const int r2 = dx * dx + dy * dy;
          if (r2 < (R + 8) * (R + 8)) {
            // Fades without wrapping. With R = 30 the ring runs from 900 up to 1444, and r2 = 1172
            // gives 255 - 255 * 272 / 544 = 128. The divisor equals 16 * R + 64, so it is not 0
            // even in a tiny picture.
            const int a = r2 < R * R ? 255 : 255 - 255 * (r2 - R * R) / ((R + 8) * (R + 8) - R * R);
            px = Argb(a, 250, 230, 200);
          }
          break;
        }
      }
      img.pixels[static_cast<size_t>(y) * w + x] = px;
    }
  }
  return img;
}

}  // namespace orvo::test
