// The _FONTSET.OVD reader. The input is a size selector byte and then the
// start of a file: checked as it is (its length almost never fits) and as the
// start of a file of exactly the right length, the rest zeros, against the
// font name in its own header half the time so that accepted files are
// reached. An accepted file's cells are drawn from, as the message text does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "text/atlas.h"
#include "text/fontset_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  if (size == 0) return 0;
  const AtlasGeometry g = GeometryForSize(kMinMessageFontSize + data[0] % 4);
  const std::span<const uint8_t> input(data + 1, size - 1);
  static const std::string kGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
  std::string why;
  if (FontsetCells(input, g, kGothic, &why) && input.size() != FontsetFileBytes(g)) std::abort();

  // One file image per size, cleared where the previous input wrote.
  static std::vector<uint8_t> files[4];
  static size_t dirty[4] = {};
  std::vector<uint8_t>& file = files[data[0] % 4];
  size_t& written = dirty[data[0] % 4];
  if (file.size() != FontsetFileBytes(g)) file.assign(FontsetFileBytes(g), 0);
  std::memset(file.data(), 0, written);
  written = std::min(input.size(), file.size());
  std::memcpy(file.data(), input.data(), written);

  std::string name = kGothic;
  if (data[0] & 4) {
    const auto* field = reinterpret_cast<const char*>(file.data() + 2);
    name.assign(field, strnlen(field, kFontsetNameBytes));
  }
  const uint8_t* cells = FontsetCells(file, g, name, &why);
  if (!cells) return 0;
  if (file[0] != g.cellWidth || file[1] != g.cellHeight) std::abort();
  platform::SoftImage image;
  image.width = 3 * g.cellWidth;
  image.height = g.cellHeight;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  const size_t plane = static_cast<size_t>(g.cellWidth) * g.cellHeight;
  for (int cell : {0, 1610, kAtlasCellCount - 1}) {
    const uint8_t* at = cells + static_cast<size_t>(cell) * g.cellBytes;
    if (!OrGlyphInto(image, {at, at + plane, g.cellWidth, g.cellHeight}, cell % 50, 0, 0xFFFFFFFFu))
      std::abort();
  }
  return 0;
}
