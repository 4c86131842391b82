// The gallery's definitions ("_view"), as a game's definition file delivers
// them: any bytes, split at line breaks. Every view the bytes name is read
// and opened; besides not crashing, the derived counts must agree with the
// entries, the states stay within 0..3 and the walk's picture list is the
// same on a second walk. The open page is hovered, clicked and drawn.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gallery/gallery.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "script/upcalls.h"
#include "state/engine/global.h"

namespace {

std::vector<std::string> Lines;

bool Serve(std::string_view, int slot) {
  orvo::ScriptSlots[static_cast<size_t>(slot)].strings = Lines;
  return true;
}

int Picture(std::string_view name) {
  if (name.size() % 3 == 0) return -1;  // some pictures are missing
  return orvo::platform::CreateSoftImage(static_cast<int>(name.size() % 7) * 40 + 8, 30);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  static const bool ready = [] {
    AllocateScriptSlots();
    platform::SetFrameSize(64, 48);
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    return true;
  }();
  (void)ready;
  Lines.assign(1, std::string());
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      Lines.emplace_back();
    else
      Lines.back() += static_cast<char>(data[i]);
  }
  const std::vector<std::string> pictures = WalkGalleryPictures(Lines);
  if (WalkGalleryPictures(Lines) != pictures) std::abort();
  SetGalleryPictures(pictures);
  for (size_t i = 0; i < pictures.size(); i += 2) RecordSeenPicture(pictures[i]);
  ScriptUpcalls.loadScript = &Serve;
  GalleryPictureSource = &Picture;
  for (int n = 1; n <= 4; ++n) {
    GalleryViewRecord view;
    if (!ParseView(Lines, n, view, {})) continue;
    if (view.seenItems > view.totalItems || view.seenItems < 0) std::abort();
    for (const GallerySet& s : view.sets)
      for (int e = 0; e < kGalleryEntries; ++e)
        if (s.state[e] < 0 || s.state[e] > 3 || s.seen[e] > s.pictureCount[e]) std::abort();
    OpenGallery(n);
    for (int k = 0; k < 6; ++k) {
      InputState.mouseX = (k * 13) % 64, InputState.mouseY = (k * 7) % 48;
      (void)GalleryHover();
      (void)GalleryPress(k == 5 ? 2 : 1);
      InputState.wheelDelta = k % 2 ? 1 : -1;
      (void)GalleryWheel();
      DrawGallery();
    }
    DiscardGallery();
  }
  GameState.gameMode = GameMode::Script;
  return 0;
}
