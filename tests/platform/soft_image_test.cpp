// Soft-image handles and picture files.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/soft_image.h"
#include "support/test_support.h"

namespace orvo::platform {
namespace {

TEST(SoftImageTest, BadSizesGiveNoHandle) {
  const int sizes[][2] = {
      {0, 1}, {1, 0}, {-1, 5}, {5, -1}, {kMaxImageSide + 1, 1}, {1, kMaxImageSide + 1}};
  for (const auto& s : sizes) {
    EXPECT_EQ(CreateSoftImage(s[0], s[1]), -1) << s[0] << "x" << s[1];
    EXPECT_EQ(CreatePalettedSoftImage(s[0], s[1]), -1) << s[0] << "x" << s[1];
  }
  // The limit itself is allowed; a single row keeps the picture small.
  int edge = CreateSoftImage(kMaxImageSide, 1);
  EXPECT_GE(edge, 0);
  DeleteSoftImage(edge);
}

TEST(SoftImageTest, HandlesFindTheirImageUntilDeleted) {
  int a = CreateSoftImage(3, 2, false);
  int b = CreateSoftImage(4, 5);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_NE(a, b);
  SoftImage* image = GetSoftImage(a);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_FALSE(image->hasAlpha);
  // A new image starts as clear black: 3 x 2 pixels, all zero.
  EXPECT_EQ(image->pixels, std::vector<uint32_t>(6, 0));
  DeleteSoftImage(a);
  EXPECT_EQ(GetSoftImage(a), nullptr);
  DeleteSoftImage(a);  // twice is harmless
  // The freed slot comes back under a new handle; the old one stays dead.
  int c = CreateSoftImage(1, 1);
  EXPECT_NE(c, a);
  EXPECT_EQ(GetSoftImage(a), nullptr);
  EXPECT_NE(GetSoftImage(c), nullptr);
  EXPECT_EQ(GetSoftImage(b)->width, 4);
  // Handles that were never given out have to be looked up without harm: negative ones, the
  // largest int, and the neighbour of a live handle.
  for (int unknown : {-1, -12345, 0x7FFFFFFF, c + 1}) EXPECT_EQ(GetSoftImage(unknown), nullptr);
  DeleteSoftImage(b);
  DeleteSoftImage(c);
}

TEST(SoftImageTest, AdoptChecksThePixelCount) {
  SoftImage image;
  image.width = 2;
  image.height = 2;
  image.pixels.resize(3);
  EXPECT_EQ(AdoptSoftImage(image), -1);
  // The three pixels already there stay zero and only the added fourth is green. It is the one at
  // (1, 1), as 1 * 2 + 1 = 3 is the last index.
  image.pixels.resize(4, 0xFF00FF00u);
  int handle = AdoptSoftImage(image);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(GetSoftImage(handle)->at(1, 1), 0xFF00FF00u);
  DeleteSoftImage(handle);
  SoftImage paletted;
  paletted.width = 2;
  paletted.height = 1;
  paletted.paletted = true;
  // A paletted picture is measured by its indices: 2 x 1 needs two, so one is refused.
  paletted.indices.resize(1);
  EXPECT_EQ(AdoptSoftImage(paletted), -1);
}

TEST(SoftImageTest, PalettedImagesStartWithTheGreyRamp) {
  int handle = CreatePalettedSoftImage(4, 3);
  SoftImage* image = GetSoftImage(handle);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->paletted);
  EXPECT_EQ(image->indices.size(), 12u);
  // Entry i is the opaque grey of level i, so entry 128 is 0x80 in all three colours.
  EXPECT_EQ(image->palette[0], 0xFF000000u);
  EXPECT_EQ(image->palette[128], 0xFF808080u);
  EXPECT_EQ(image->palette[255], 0xFFFFFFFFu);
  DeleteSoftImage(handle);
}

// The fixed seed gives the same pixels on every run, and mt19937 gives the same sequence on every
// platform. Alpha bytes are random even when hasAlpha is false, which the opaque test below relies
// on.
SoftImage RandomImage(int width, int height, bool hasAlpha) {
  std::mt19937 rng(3);
  SoftImage image;
  image.width = width;
  image.height = height;
  image.hasAlpha = hasAlpha;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t& p : image.pixels) p = rng();
  image.pixels[0] &= 0x00FFFFFFu;  // a coloured pixel of alpha 0 keeps its colour too
  return image;
}

TEST(SoftImageTest, PngRoundTripKeepsEveryByte) {
  SoftImage image = RandomImage(17, 9, true);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(image, &png));
  SoftImage back;
  ASSERT_TRUE(DecodeImageFile(png, &back));
  EXPECT_EQ(back.width, 17);
  EXPECT_EQ(back.height, 9);
  EXPECT_TRUE(back.hasAlpha);
  // Compares colours under partial and zero alpha as well, so premultiplying anywhere on the way
  // would fail here.
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(SoftImageTest, PngOfAnImageWithoutAlphaIsOpaque) {
  SoftImage image = RandomImage(5, 4, false);
  auto path = test::ScratchDir() / "opaque.png";
  ASSERT_TRUE(WritePng(image, path));
  SoftImage back;
  ASSERT_TRUE(DecodeImageFile(test::ReadFile(path), &back));
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // The source's alpha bytes are random but its flag says they mean nothing, so the file must
    // read back solid with the colours untouched.
    EXPECT_EQ(back.pixels[i], image.pixels[i] | 0xFF000000u) << i;
  }
  // The parent folder does not exist, and writing reports failure where it could have made the
  // folder.
  EXPECT_FALSE(WritePng(image, test::ScratchDir() / "missing" / "folder.png"));
  SoftImage malformed;
  std::vector<uint8_t> png;
  EXPECT_FALSE(EncodePng(malformed, &png));
}

// Appends the low byte first, the order BMP headers use. PNG fields go the other way round, which
// is what WithBigEndian is for.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 24-bit BMP 3 x 2, rows stored bottom-up, each padded to 4 bytes.
std::vector<uint8_t> SmallBmp(int32_t width = 3, int32_t height = 2) {
  std::vector<uint8_t> b = {'B', 'M'};
  // Three pixels of 3 bytes make 9, padded to 12. With the 54 header bytes the file comes to 54 +
  // 24 = 78. The width and height arguments change only the header, never this pixel data, so
  // other sizes give a header that disagrees with its file.
  const uint32_t rowBytes = 12;
  Put32(b, 54 + rowBytes * 2);
  Put32(b, 0);
  // The pixels start after the 14-byte file header and the 40-byte info header.
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, 24);
  // Six zero fields close the info header: no compression, an image size left open, no resolution
  // and no palette counts.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Each pixel is stored blue, green, red, so 0x10, 0x20, 0x30 reads back as 0xFF302010.
  const uint8_t bottom[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0, 0, 0};
  const uint8_t top[] = {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0, 0, 0};
  b.insert(b.end(), std::begin(bottom), std::end(bottom));
  b.insert(b.end(), std::begin(top), std::end(top));
  return b;
}

TEST(SoftImageTest, DecodesAHandMadeBmp) {
  SoftImage image;
  ASSERT_TRUE(DecodeImageFile(SmallBmp(), &image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_FALSE(image.hasAlpha);
  // The decoded rows run top-down, so the row stored last comes first here.
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF302010u,
                                                 0xFF605040u, 0xFF908070u}));
}

TEST(SoftImageTest, DecodesAJpg) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, 0xFF3080C0u);
  std::vector<uint8_t> jpg(64 * 1024);
  SDL_RWops* rw = SDL_RWFromMem(jpg.data(), static_cast<int>(jpg.size()));
  // The zero tells SDL_image to leave the stream open, since its position is still needed below to
  // learn how many bytes were written.
  ASSERT_EQ(IMG_SaveJPG_RW(surface, rw, 0, 95), 0) << IMG_GetError();
  jpg.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  SoftImage image;
  ASSERT_TRUE(DecodeImageFile(jpg, &image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 8);
  EXPECT_FALSE(image.hasAlpha);
  for (uint32_t p : image.pixels) {
    EXPECT_EQ(p >> 24, 0xFFu);
    // JPG is lossy, so a flat colour may come back a few steps off.
    EXPECT_NEAR(int(p >> 16 & 0xFF), 0x30, 4);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 0x80, 4);
    EXPECT_NEAR(int(p & 0xFF), 0xC0, 4);
  }
}

// Works on its own copy, so one good file can serve many cases. In a PNG the width stands at byte
// 16 and the height at 20, after the 8-byte signature and the length and type of the first chunk.
// That chunk's checksum is not recomputed.
std::vector<uint8_t> WithBigEndian(std::vector<uint8_t> b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  return b;
}

TEST(SoftImageTest, BadFilesAreRefused) {
  SoftImage source = RandomImage(6, 5, true);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(source, &png));
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
  std::vector<uint8_t> jpgNoFrame = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
  // A baseline frame header with height 0 and width 16, whereas the file above it goes straight to
  // the scan with no frame header at all.
  std::vector<uint8_t> jpgZeroHeight = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8,    0,   0,
                                        0,    16,   1,    1,    0x11, 0,    0xFF, 0xD9};
  std::vector<uint8_t> bmpShort = SmallBmp();
  // Leaves 6 of the 24 pixel bytes behind an intact header.
  bmpShort.resize(60);
  const std::vector<uint8_t> cases[] = {
      {},
      {0x89, 'P', 'N', 'G'},
      gif,
      jpgNoFrame,
      jpgZeroHeight,
      {0xFF, 0xD8},
      WithBigEndian(png, 16, 100000),  // width beyond the limit
      WithBigEndian(png, 20, 0),       // no rows
      std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),
      SmallBmp(0, 2),
      SmallBmp(3, 1 << 20),
      bmpShort,
      std::vector<uint8_t>(300, 0xAB),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SoftImage out;
    EXPECT_FALSE(DecodeImageFile(cases[i], &out)) << "case " << i;
  }
  // Every truncation of a good file before its closing chunk (IEND, the last
  // 12 bytes, which the decoder does not need) fails cleanly.
  for (size_t cut = 0; cut < png.size() - 12; cut += 7) {
    SoftImage out;
    EXPECT_FALSE(DecodeImageFile(std::span(png.data(), cut), &out)) << "cut at " << cut;
  }
}

// A header that claims more pixels than a picture may have is refused with
// its size before the decoder runs (a 16384 x 16384 PNG is a 1 MB file that
// would take gigabytes to decode).
TEST(SoftImageTest, OversizedPicturesAreRefusedFromTheirHeaderWithTheReason) {
  SoftImage source = RandomImage(6, 5, true);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(source, &png));
  const struct {
    uint32_t width, height;
    const char* reason;  // "" when the size is fine
  } cases[] = {
      {16384, 16384, "16384 x 16384 pixels: larger than a picture can be (256 MiB of pixels"},
      {30000, 30000, "30000 x 30000 pixels: larger than a picture can be (16384 pixels a side"},
      {16384, 4096, ""},  // exactly 256 MiB
      {16384, 4097, "256 MiB of pixels at most"},
      {0, 5, "a picture needs at least one pixel a side"},
  };
  for (const auto& c : cases) {
    // Both edits leave the chunk's checksum stale, so the peek below has to read the size without
    // insisting on it.
    const std::vector<uint8_t> file = WithBigEndian(WithBigEndian(png, 16, c.width), 20, c.height);
    int64_t width = 0, height = 0;
    ASSERT_TRUE(PeekImageSize(file, &width, &height));
    EXPECT_EQ(width, c.width);
    const std::string problem = ImageSizeProblem(width, height);
    // 16384 x 4096 at 4 bytes a pixel is exactly 256 MiB, and one more row is too many. The
    // accepted size stops here, as the small file behind the header does not hold that many pixels
    // to decode.
    if (*c.reason == 0) {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    SoftImage out;
    std::string why;
    EXPECT_FALSE(DecodeImageFile(file, &out, &why));
    // The decoder must pass on the size check's own wording, so a caller sees the same reason from
    // either function.
    EXPECT_EQ(why, problem);
  }
  std::string why;
  SoftImage out;
  EXPECT_FALSE(DecodeImageFile(std::vector<uint8_t>(300, 0xAB), &out, &why));
  EXPECT_EQ(why, "not a PNG, JPG or BMP picture");
}

}  // namespace
}  // namespace orvo::platform
