// Draws the demo game's pictures at build time, so the demo ships no media.
// Usage: orvo_demo_assets OUT_DIR   (writes OUT_DIR/gra/*.png)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/soft_image.h"

namespace {

using orvo::platform::SoftImage;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

uint32_t Argb(int a, int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

int Mix(int a, int b, double t) { return static_cast<int>(a + (b - a) * t); }

SoftImage Blank(int w, int h, uint32_t fill) {
  SoftImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, fill);
  return image;
}

void Disc(SoftImage& image, double cx, double cy, double radius, uint32_t colour) {
  for (int y = std::max(0, static_cast<int>(cy - radius - 1));
       y < std::min(image.height, static_cast<int>(cy + radius + 2)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - radius - 1));
         x < std::min(image.width, static_cast<int>(cx + radius + 2)); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (cover <= 0) continue;
      const uint32_t a = static_cast<uint32_t>((colour >> 24) * cover);
      uint32_t& p = image.at(x, y);
      const uint32_t old = p >> 24;
      // Keep the stronger coverage; colours are flat inside one shape.
      if (a >= old) p = (a << 24) | (colour & 0xFFFFFF);
    }
  }
}

void Box(SoftImage& image, int x1, int y1, int x2, int y2, uint32_t colour) {
  for (int y = std::max(0, y1); y < std::min(image.height, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(image.width, x2); ++x) image.at(x, y) = colour;
}

SoftImage Sky() {
  SoftImage image = Blank(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    const double t = static_cast<double>(y) / kHeight;
    for (int x = 0; x < kWidth; ++x)
      image.at(x, y) = Argb(255, Mix(70, 200, t), Mix(130, 225, t), Mix(220, 250, t));
  }
  Disc(image, 1000, 150, 70, Argb(255, 255, 240, 180));
  for (int x = 0; x < kWidth; ++x) {
    const int hill = static_cast<int>(520 + 40 * std::sin(x / 140.0) + 25 * std::sin(x / 53.0));
    for (int y = hill; y < kHeight; ++y)
      image.at(x, y) = Argb(255, 60 + (y - hill) / 6, 140 - (y - hill) / 5, 70);
  }
  return image;
}

SoftImage Room() {
  SoftImage image = Blank(kWidth, kHeight, Argb(255, 225, 205, 175));
  Box(image, 0, 520, kWidth, kHeight, Argb(255, 150, 105, 70));
  for (int x = 0; x < kWidth; x += 160) Box(image, x, 520, x + 4, kHeight, Argb(255, 120, 80, 50));
  Box(image, 380, 110, 900, 420, Argb(255, 250, 250, 250));
  Box(image, 395, 125, 885, 405, Argb(255, 140, 190, 240));
  Box(image, 636, 125, 644, 405, Argb(255, 250, 250, 250));
  Box(image, 395, 261, 885, 269, Argb(255, 250, 250, 250));
  return image;
}

SoftImage Night() {
  SoftImage image = Blank(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    const double t = static_cast<double>(y) / kHeight;
    for (int x = 0; x < kWidth; ++x)
      image.at(x, y) = Argb(255, Mix(10, 40, t), Mix(15, 30, t), Mix(40, 80, t));
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 160; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % kWidth);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % (kHeight * 2 / 3));
    Disc(image, x, y, 1.5 + (seed % 3) * 0.5, Argb(255, 255, 255, 220));
  }
  Disc(image, 220, 140, 55, Argb(255, 240, 240, 210));
  return image;
}

// A standing figure: body, head, hair, eyes; `expression` moves the mouth.
SoftImage Character(uint32_t hair, uint32_t dress, int expression) {
  SoftImage image = Blank(400, 640, 0);
  Box(image, 130, 300, 270, 640, dress);
  Disc(image, 200, 320, 80, dress);
  Disc(image, 200, 180, 95, Argb(255, 250, 222, 200));
  Disc(image, 200, 120, 100, hair);
  Box(image, 105, 110, 295, 150, hair);
  Disc(image, 165, 195, 10, Argb(255, 40, 40, 60));
  Disc(image, 235, 195, 10, Argb(255, 40, 40, 60));
  const int mouthWidth = expression == 1 ? 40 : 20;
  Box(image, 200 - mouthWidth / 2, 235 - (expression == 2 ? 6 : 0), 200 + mouthWidth / 2, 241,
      Argb(255, 180, 70, 80));
  return image;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const SoftImage& image) {
  const auto path = folder / (name + ".png");
  if (!orvo::platform::WritePng(image, path)) {
    std::fprintf(stderr, "orvo_demo_assets: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvo_demo_assets OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path gra = std::filesystem::path(argv[1]) / "gra";
  std::filesystem::create_directories(gra);
  bool ok = Write(gra, "BG_SKY", Sky()) && Write(gra, "BG_ROOM", Room()) &&
            Write(gra, "BG_NIGHT", Night());
  const uint32_t hairA = Argb(255, 90, 50, 30), dressA = Argb(255, 200, 80, 100);
  const uint32_t hairB = Argb(255, 40, 40, 70), dressB = Argb(255, 70, 110, 190);
  for (int e = 0; e < 3; ++e) {
    ok = ok && Write(gra, "CH_A_" + std::to_string(e), Character(hairA, dressA, e));
    ok = ok && Write(gra, "CH_B_" + std::to_string(e), Character(hairB, dressB, e));
  }
  return ok ? 0 : 1;
}
