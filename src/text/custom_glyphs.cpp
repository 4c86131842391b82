// Glyphs that are pictures: the custom characters of the GAIJI setting and
// the heart drawn for ◆.
#include <array>
#include <cmath>
#include <utility>

#include "archive/file.h"
#include "graphics/image_store.h"
#include "platform/files/cp932.h"
#include "script/script_error.h"
#include "text/atlas_internal.h"

namespace orvo {
namespace {

struct CustomCharacter {
  uint16_t code = 0;
  platform::SoftImage picture;
};

std::vector<CustomCharacter>& Customs() {
  static std::vector<CustomCharacter> customs;
  return customs;
}

std::vector<uint16_t>& CustomCodes() {
  static std::vector<uint16_t> codes;
  return codes;
}

// A white heart on black, 4 x 4 samples a pixel: inside where
// (x² + y² - 1)³ - x² y³ <= 0, the curve spanning about x -1.14..1.14 and
// y -1..1.25 (y up), centred in the square with a small margin.
std::array<uint8_t, kHeartPictureSide * kHeartPictureSide> DrawHeart() {
  std::array<uint8_t, kHeartPictureSide * kHeartPictureSide> picture{};
  constexpr int kSamples = 4;
  constexpr double kScale = 2.7 / kHeartPictureSide;  // curve units a pixel
  for (int row = 0; row < kHeartPictureSide; ++row) {
    for (int column = 0; column < kHeartPictureSide; ++column) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (column + (sx + 0.5) / kSamples - kHeartPictureSide / 2.0) * kScale;
          const double y = 1.475 - (row + (sy + 0.5) / kSamples) * kScale;
          const double a = x * x + y * y - 1;
          if (a * a * a - x * x * y * y * y <= 0) ++inside;
        }
      }
      picture[row * kHeartPictureSide + column] =
          static_cast<uint8_t>((inside * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  }
  return picture;
}

}  // namespace

std::span<const uint8_t> HeartPicture() {
  static const auto picture = DrawHeart();
  return picture;
}

// Each character names its own picture. Only whole double-byte characters are
// names: a single byte (a separator, a dot) never reaches the resource lookup.
void SetCustomCharacters(std::string_view cp932) {
  ForgetCustomCharacters();
  for (size_t i = 0; i < cp932.size();) {
    const auto lead = static_cast<unsigned char>(cp932[i]);
    if (i + 1 >= cp932.size() || !IsCp932LeadByte(lead) ||
        !IsCp932TrailByte(static_cast<unsigned char>(cp932[i + 1]))) {
      ++i;
      continue;
    }
    const std::string name(cp932.substr(i, 2));
    const auto code = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(cp932[i + 1]));
    i += 2;
    if (IsCustomCharacter(code) || !IsAtlasDoubleByteCode(code)) continue;
    const int handle = LoadImage(name);
    const platform::SoftImage* picture = platform::GetSoftImage(handle);
    if (!picture || picture->paletted || picture->pixels.empty()) {
      platform::DeleteSoftImage(handle);
      ReportScriptError(MissingPictureMessage(name));
      continue;
    }
    AddCustomCharacter(code, *picture);
    platform::DeleteSoftImage(handle);
  }
  RenderAtlasOverrides();
}

void AddCustomCharacter(uint16_t code, platform::SoftImage picture) {
  Customs().push_back({code, std::move(picture)});
  CustomCodes().push_back(code);
}

bool IsCustomCharacter(uint16_t code) { return CustomCharacterPicture(code) != nullptr; }

const platform::SoftImage* CustomCharacterPicture(uint16_t code) {
  for (const CustomCharacter& c : Customs())
    if (c.code == code) return &c.picture;
  return nullptr;
}

const std::vector<uint16_t>& CustomCharacterCodes() { return CustomCodes(); }

void ForgetCustomCharacters() {
  Customs().clear();
  CustomCodes().clear();
}

}  // namespace orvo
