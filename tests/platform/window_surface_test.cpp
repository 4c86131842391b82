// The window backend presenting through the window surface (SDL's offscreen
// driver, so no display is needed): the frame scaled into the letterbox
// with black bars, as the scaler makes it, and the mouse mapped back through
// the inverse letterbox.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/backend_fixtures.h"
#include "platform/backends/backend.h"
#include "platform/compose_reference.h"
#include "platform/render/scale.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

constexpr int kGameW = 64;
constexpr int kGameH = 36;

class WindowSurfaceTest : public OffscreenWindow<kGameW, kGameH> {
 protected:
  void SetUp() override {
    OffscreenWindow::SetUp();
    frame.width = kGameW;
    frame.height = kGameH;
    frame.hasAlpha = false;
    AssignPixels(&frame.pixels, reference::RandomFrame(kGameW, kGameH, 8));
  }

  // The window made `width` x `height`, the frame shown, and the surface read.
  std::vector<uint32_t> ShowAt(int width, int height) {
    SDL_SetWindowSize(window, width, height);
    backend.processMessages();
    backend.present(frame);
    return ReadSurface(width, height);
  }

  std::vector<uint32_t> ReadSurface(int width, int height) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    EXPECT_NE(surface, nullptr);
    std::vector<uint32_t> pixels;
    if (!surface) return pixels;
    EXPECT_EQ(surface->w, width);
    EXPECT_EQ(surface->h, height);
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
      pixels.insert(pixels.end(), row, row + surface->w);
    }
    return pixels;
  }

  SoftImage frame;
};

struct Box {
  int x, y, w, h;
};

// The letterbox pixels of a window: the frame scaled in, black around.
void ExpectLetterbox(const std::vector<uint32_t>& shown, int width, int height, Box box,
                     const SoftImage& frame) {
  std::vector<uint32_t> scaled(static_cast<size_t>(box.w) * box.h);
  ScalePixels(frame.pixels.data(), frame.width, frame.height, frame.width, scaled.data(), box.w,
              box.h, box.w);
  ASSERT_EQ(shown.size(), static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      const uint32_t want =
          inside ? scaled[static_cast<size_t>(y - box.y) * box.w + (x - box.x)] : 0;
      ASSERT_EQ(shown[static_cast<size_t>(y) * width + x] & 0xFFFFFFu, want & 0xFFFFFFu)
          << "pixel " << x << "," << y << " of " << width << "x" << height;
    }
  }
}

TEST_F(WindowSurfaceTest, FrameIsScaledIntoTheLetterbox) {
  ExpectLetterbox(ShowAt(kGameW, kGameH), kGameW, kGameH, {0, 0, kGameW, kGameH}, frame);
  ExpectLetterbox(ShowAt(160, 90), 160, 90, {0, 0, 160, 90}, frame);
  ExpectLetterbox(ShowAt(200, 90), 200, 90, {20, 0, 160, 90}, frame);    // bars left and right
  ExpectLetterbox(ShowAt(100, 120), 100, 120, {0, 32, 100, 56}, frame);  // bars above and below
  ExpectLetterbox(ShowAt(41, 17), 41, 17, {5, 0, 30, 17}, frame);        // smaller than the game
}

// An area present shows what a whole present of the same frame would, with
// and without the menu strip (its bar above the frame, a drop-down over the
// frame's top rows), at the game's size and scaled.
TEST_F(WindowSurfaceTest, AnAreaPresentShowsWhatAWholePresentWould) {
  SoftImage strip;
  strip.width = kGameW;
  strip.height = 6;  // a bar of 4 rows, then 2 rows over the game screen
  strip.pixels.assign(static_cast<size_t>(kGameW) * 6, 0xFFC0C0C0u);
  for (int y = 4; y < 6; ++y)
    for (int x = 0; x < kGameW; ++x) strip.at(x, y) = x >= 12 && x < 20 ? 0xFF2040E0u : 0;
  struct Case {
    bool withStrip;
    int width, height;
  } cases[] = {{false, kGameW, kGameH}, {true, kGameW, kGameH + 4}, {true, 160, 100}};
  for (const Case& c : cases) {
    backend.setMenuStrip(c.withStrip ? &strip : nullptr, 4);
    AssignPixels(&frame.pixels, reference::RandomFrame(kGameW, kGameH, 8));
    ShowAt(c.width, c.height);
    for (int y = 0; y < 6; ++y)
      for (int x = 10; x < 18; ++x) frame.at(x, y) = 0xFF00FF00u;
    backend.presentArea(frame, 10, 0, 8, 6);
    const std::vector<uint32_t> area = ReadSurface(c.width, c.height);
    backend.present(frame);
    EXPECT_EQ(area, ReadSurface(c.width, c.height)) << c.width << "x" << c.height;
  }
}

TEST_F(WindowSurfaceTest, MouseMapsThroughTheInverseLetterbox) {
  ShowAt(200, 90);  // the game at 2.5x from x = 20
  struct Case {
    int windowX, windowY, gameX, gameY;
  };
  const Case cases[] = {
      {20, 0, 0, 0},      // the box's first pixel
      {179, 89, 63, 35},  // its last
      {100, 45, 32, 18},  // the middle
      {5, 10, -6, 4},     // the left bar: left of the game screen
      {195, 10, 70, 4},   // the right bar: past its right edge
      {22, 2, 1, 1},      // pixel centres: (22.5 - 20) / 2.5 = 1.0 is column 1
  };
  for (const Case& c : cases) {
    SDL_WarpMouseInWindow(window, c.windowX, c.windowY);
    backend.processMessages();
    int x = 0, y = 0;
    backend.mousePosition(&x, &y);
    EXPECT_EQ(x, c.gameX) << "window " << c.windowX << "," << c.windowY;
    EXPECT_EQ(y, c.gameY) << "window " << c.windowX << "," << c.windowY;
  }
}

}  // namespace
}  // namespace orvo::platform
