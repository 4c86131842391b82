// The one-shot scroll: a picture larger than the screen slides across it
// inside the command, and its end position becomes the background.
#include <algorithm>

#include "graphics/layers.h"
#include "graphics/layers_internal.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"
#include "state/engine/global.h"

namespace orvo {

using namespace layers;

namespace {

namespace ScrollDirection {
// Names the way the picture moves, not the part revealed: Down begins at its bottom edge and ends
// at its top.
enum : int { Down = 0, Right = 1, Up = 2, Left = 3 };
}

constexpr int kPixelsPerFrame[] = {1, 2, 4, 8, 16, 32};

}  // namespace

// Installs the end position as the background before the first scroll frame, so a mouse button can
// break off the scroll and still leave the right result.
void ScrollPicture(std::string_view name, int direction, int speed) {
  CallUp(GraphicsUpcalls.reportSeenImage, name);
  const StoreImage loaded = LoadFromStore(name);
  const int soft = loaded.softImage, pw = loaded.width, ph = loaded.height;
  if (soft < 0) return;
  const int picture = platform::MakeImageHandle(soft);
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  const int w = ScreenWidth(), h = ScreenHeight();
  direction = std::clamp(direction, 0, 3);
  const int step =
      kPixelsPerFrame[std::clamp(speed, 0, static_cast<int>(std::size(kPixelsPerFrame)) - 1)];

  // Start position of the picture's top-left corner, the way it moves, and
  // the rectangle of it the final background shows.
  const bool vertical = direction == ScrollDirection::Down || direction == ScrollDirection::Up;
  // An 800 x 1200 picture on an 800 x 600 screen travels 600: Down starts at y = -600, Up ends
  // showing rows from 600. A distance of 0 or less draws no scroll frames.
  const int distance = vertical ? ph - h : pw - w;
  int x = 0, y = 0, dx = 0, dy = 0, srcX = 0, srcY = 0;
  switch (direction) {
    case ScrollDirection::Down:
      y = -distance;
      dy = 1;
      break;
    case ScrollDirection::Right:
      x = -distance;
      dx = 1;
      break;
    case ScrollDirection::Up:
      dy = -1;
      srcY = distance;
      break;
    default:
      dx = -1;
      srcX = distance;
      break;
  }
  const int final = platform::CreateSoftImage(w, h, true);
  if (final >= 0) {
    platform::CopySoftImageRect(final, soft, srcX, srcY, w, h, 0, 0);
    ReleaseSoftImage(&BgLayer.colourImage);
    BgLayer.colourImage = final;
    BgLayer.partCount = 0;
    ReleaseImage(&BgLayer.image);
    // Both fields name the same soft image. Ownership lies with colourImage, which is released
    // when the next scroll replaces it.
    BgLayer.softImage = final;
    BgLayer.image = platform::MakeImageHandle(final);
  }

  // The end position is not drawn here: with distance 600 and step 32 the last frame stands at
  // 576, and the new background shows the end.
  for (int travelled = 0; travelled < distance; travelled += step) {
    CallUp(GraphicsUpcalls.pollInput);
    if (InputState.mouseButtons != 0) break;
    platform::ClearFrame();
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
    platform::DrawImage(ScreenInfo.originX + x + dx * travelled,
                        ScreenInfo.originY + y + dy * travelled, picture, false);
    CallUp(GraphicsUpcalls.presentInline);
  }
  // Only the handle made here is deleted; the soft image came from the store. A scroll broken off
  // also passes here, so the menu is enabled again.
  platform::DeleteImageHandle(picture);
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
}

}  // namespace orvo
