#pragma once
// The gallery screens (game mode Gallery, opened by VIEWER n): one view of
// "_view" at a time, a page of entries over the set's page pictures, with
// buttons, the completion number, captions and music tracks. A click on a CG
// entry opens the picture viewer (zooming in from the entry, scrolling tall
// or wide pictures, zooming marked ones); a music-room entry plays its music.
// The page shows the current set; the page last shown is remembered per view
// number for the whole run.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "gallery/view_script.h"

namespace orvo {

struct GalleryImage {
  int soft = -1, image = -1;  // owned
  int32_t width = 0, height = 0;
};

struct GalleryScreenRecord {
  bool open = false;
  GalleryImage base, current, highlight;
  GalleryImage caption;  // 700 x 40
  GalleryImage digits;   // the digit strip
  GalleryImage plate, plate2;
  std::vector<GalleryImage> tracks;
  int32_t drawCount = 0;
  int32_t hoverId = 0, previousHoverId = 0;
  std::array<int32_t, kGalleryEntries> entryFade{};
  std::array<int32_t, kGallerySets> setFade{};
  std::array<int32_t, kGalleryViewButtons> viewFade{};
  std::array<int32_t, kGalleryButtons> buttonFade{};
  int32_t currentTrack = 0;
  // The picture viewer: 0 closed, 1..16 open (below 16 while it zooms in).
  int32_t viewer = 0;
  int32_t viewerEntry = 0, viewerField = 0;
  GalleryImage picture;
  int32_t scrollMode = 0;  // 1..4 "↑" "↓" "→" "←", 6 a zoomed picture
  bool scrolling = false, scrollStarted = false;
  int32_t scrollX = 0, scrollY = 0, speedX = 0, speedY = 0;
  int32_t zoomKind = 0;  // 1 "□", 2 "◎"
  int32_t zoom = 0, centreX = 0, centreY = 0;
  bool hidden = false;
  int32_t lastView = 0;  // 0: none opened yet
  std::array<int32_t, 1000> lastSetOfView{};
};
extern GalleryScreenRecord GalleryScreen;

// Where the gallery reads its pictures (a new soft image it then owns, or
// -1): resource loading unless a test puts its own source here.
extern std::function<int(std::string_view name)> GalleryPictureSource;

// Hover identifiers.
namespace HoverId {
enum : int32_t { FirstEntry = 1, FirstButton = 51, FirstViewButton = 70, FirstSetButton = 80 };
}

// VIEWER n (0: the last view opened, 1 before any). Nothing opens when
// "_view" or the view is missing; that is reported.
void OpenGallery(int32_t n);
void CloseGallery();
// Closes without the scene change (the common reset, a load).
void DiscardGallery();
void BuildGalleryPage();
int32_t GalleryHitTest(int32_t x, int32_t y);
int GalleryHover();
int GalleryPress(int buttons);
int GalleryRelease(int buttons);
int GalleryWheel();
void GalleryTick();
void DrawGallery();
void RemakeGalleryImages();

// The picture viewer.
void OpenPictureViewer(int32_t entry);
void NextGalleryPicture();
void ClosePictureViewer();
// The zoomed picture's rectangle on the screen after the centre walk.
struct GalleryZoomRect {
  int32_t left, top, right, bottom;
};
GalleryZoomRect SettleZoomedPicture();

// The start-up reset of the gallery and everything below it: the records,
// the remembered pages and the picture list forgotten.
void ResetGalleryAtStartup();

}  // namespace orvo
