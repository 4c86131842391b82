#pragma once
// What an image handle holds, shared by the draw shapes.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/pixel_buffer.h"

namespace orvo::platform {

// The class of a run of pixels along one row of a picture.
namespace AlphaClass {
enum : int32_t {
  Clear = 0,  // every alpha is 0
  Solid = 1,  // every alpha is 255
  Mixed = 2,  // anything (short clear or solid stretches fold in here)
};
}

// One run: it starts where the row's previous run ended (or at 0).
struct AlphaRun {
  int32_t end = 0;
  int32_t kind = AlphaClass::Mixed;
};

struct Picture {
  int width = 0;
  int height = 0;
  bool opaque = false;  // every alpha is 255
  PixelBuffer pixels;   // 0xAARRGGBB, straight alpha, width * height
  // Runs of row y are runs[rowRuns[y]] .. runs[rowRuns[y + 1] - 1]. Empty for
  // opaque pictures, which never need them.
  std::vector<AlphaRun> runs;
  std::vector<uint32_t> rowRuns;
  // The alpha every pixel has (255 for opaque pictures), or -1 when they
  // differ: panels and fades made of one alpha draw as opaque pictures at a
  // lower strength.
  int constantAlpha = -1;
};

// Rebuilds the runs and constantAlpha after the pixels or `opaque` changed.
void IndexAlphaRuns(Picture* picture);

// A draw's blend, resolved once: `any` for every pixel, `solid` (same bytes
// on alpha-255 pixels, often a plain copy) for Solid runs. With `useRuns`
// false the runs are not consulted (opaque draws, opaque pictures, and
// pictures of one alpha, whose draws blend at the strength it gives).
struct PictureBlender {
  SpanBlender any;
  SpanBlender solid;
  bool useRuns = false;
};

PictureBlender MakePictureBlender(const SpanOp& op, const Picture& picture, bool portable = false);

// Blends columns [x, x + width) of row y of `picture` onto dst; Clear runs
// are skipped, as the blend would leave those pixels as they are.
void BlendPictureRow(const PictureBlender& blender, const Picture& picture, int x, int y, int width,
                     uint32_t* dst);

const Picture* FindPicture(int handle);  // nullptr for an unknown handle
// For the few operations that refill a handle's pixels (screen captures).
Picture* FindMutablePicture(int handle);
// Adds a picture whose pixels match its size; -1 when the table is full.
[[nodiscard]] int AddPicture(Picture picture);

// False when the frame's pixel vector no longer matches its size (someone
// resized it by hand); draws then leave it alone.
bool FrameIntact();

// The current blend settings for a draw of `picture`.
SpanOp CurrentSpanOp(const Picture& picture, bool transparent);

}  // namespace orvo::platform
