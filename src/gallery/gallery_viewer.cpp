// The picture viewer of a CG entry: its pictures one by one, unseen ones
// skipped; a marked picture scrolls ("↑" "↓" "→" "←", steered by the
// pointer) or is zoomed ("□" at its own size, "◎" filling the width first).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gallery/gallery.h"
#include "gallery/gallery_internal.h"
#include "graphics/sets.h"
#include "platform/backends/backend.h"
#include "platform/files/cp932.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo {

using namespace gallery;

namespace {

// The last step of the opening: g.viewer starts at 1 and gains one per draw up to this.
// DrawPictureViewer divides by a literal 16, so both have to change together.
constexpr int kOpenLevel = 16;

// ↑ ↓ → ← □ ◎ in the order the viewer reads them.
constexpr std::string_view kScrollMarks[] = {"\x81\xaa", "\x81\xab", "\x81\xa8", "\x81\xa9"};
constexpr std::string_view kZoomMarks[] = {"\x81\xa0", "\x81\x9d"};

// Splits at "," or ":" and drops leading blanks and tabs; trailing ones stay. There is at least
// one field in the result: "" gives one empty field, and "A, B:" gives "A", "B" and "".
std::vector<std::string> EntryFields(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < text.size() && text[end] != ',' && text[end] != ':') ++end;
    size_t first = start;
    while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
    out.push_back(text.substr(first, end - first));
    if (end >= text.size()) break;
    start = end + 1;
  }
  return out;
}

// Steps by whole CP932 characters, because the second byte of one character and the first of the
// next could otherwise pass for the mark. Removes the first occurrence and leaves the name as it
// was when there is none.
bool TakeMark(std::string& name, std::string_view mark) {
  for (size_t i = 0; i + 1 < name.size(); i += cp932::CharBytes(name, i)) {
    if (name.compare(i, 2, mark) == 0) {
      name.erase(i, 2);
      return true;
    }
  }
  return false;
}

// A background set ("#" name): its first member the base, up to seven more
// pictures put onto it at their places.
GalleryImage LoadSet(const std::string& name) {
  const int at = FindSet(BgSetList, name);
  if (at < 0) return Load(name.substr(1));
  const std::vector<std::string_view> members = SetMembers(BgSetList, at, 8);
  if (members.empty()) return {};
  const auto field = [](std::string_view line, int n) {
    std::vector<std::string> f = EntryFields(std::string(line));
    return n < static_cast<int>(f.size()) ? f[n] : std::string();
  };
  GalleryImage base = Load(field(members[0], 0));
  for (size_t i = 1; i < members.size() && !members[i].empty(); ++i) {
    GalleryImage part = Load(field(members[i], 0));
    Put(base, part, std::atoi(field(members[i], 1).c_str()),
        std::atoi(field(members[i], 2).c_str()));
    Release(part);
  }
  return base;
}

// Only seen pictures are loaded.
bool LoadViewerPicture(const std::string& name) {
  GalleryScreenRecord& g = GalleryScreen;
  // The old picture goes before the seen check, so after a false return the viewer holds none.
  Release(g.picture);
  if (!IsPictureSeen(name)) return false;
  g.picture = !name.empty() && name[0] == '#' ? LoadSet(name) : Load(name);
  MakeHandle(g.picture);
  return true;
}

void StartScroll() {
  GalleryScreenRecord& g = GalleryScreen;
  const int w = ScreenInfo.gameWidth, h = ScreenInfo.gameHeight;
  int px = w / 2, py = h / 2;
  // The mode picks the end of the picture to start from, and the pointer goes 50 pixels off the
  // centre so that steering moves towards the other end. With h = 600 and a picture 1000 high,
  // mode 1 starts at scrollY -400 with py 250; Speed(50) is 4, so scrollY climbs towards 0.
  switch (g.scrollMode) {
    case 1:
      g.scrollX = 0, g.scrollY = h - g.picture.height, py -= 50;
      break;
    case 2:
      g.scrollX = 0, g.scrollY = 0, py += 50;
      break;
    case 3:
      g.scrollX = 0, g.scrollY = 0, px += 50;
      break;
    default:
      g.scrollX = w - g.picture.width, g.scrollY = 0, px -= 50;
      break;
  }
  g.speedX = g.speedY = 0;
  const auto& backend = platform::ActiveBackend();
  if (backend.warpMouse) backend.warpMouse(px, py);
  // Stored here as well, so that SteerGalleryScroll finds the new place even when the backend
  // cannot move the pointer.
  InputState.mouseX = px, InputState.mouseY = py;
}

int Speed(int d) {
  const int a = std::abs(d);
  // Under 30 pixels from the centre the picture rests; beyond that the speed grows in steps: 75
  // gives 8, -120 gives -32.
  const int s = a < 30 ? 0 : a < 50 ? 2 : a < 70 ? 4 : a < 90 ? 8 : a < 110 ? 16 : 32;
  return d < 0 ? -s : s;
}

}  // namespace

void OpenPictureViewer(int32_t entry) {
  GalleryScreenRecord& g = GalleryScreen;
  g.viewer = 1;
  g.viewerEntry = entry;
  g.scrollMode = 0;
  g.zoom = g.centreX = g.centreY = 0;
  g.scrolling = g.scrollStarted = false;
  g.viewerField = GalleryView.loopPictures ? 0 : GalleryView.thumbnailField;
  NextGalleryPicture();
}

void NextGalleryPicture() {
  GalleryScreenRecord& g = GalleryScreen;
  const GalleryViewRecord& v = GalleryView;
  const std::vector<std::string> fields = EntryFields(v.sets[v.currentSet].text[g.viewerEntry]);
  if (v.thumbnailField == 1 && g.viewerField == 0) g.viewerField = 1;
  // Two wraps end the search; when looping, an entry with no seen picture would otherwise run for
  // ever.
  int wraps = 0;
  while (wraps < 2) {
    const size_t f = static_cast<size_t>(g.viewerField);
    std::string name = f < fields.size() && f <= kGalleryLastPictureField ? fields[f] : "";
    if (name.empty()) {
      if (!v.loopPictures) return ClosePictureViewer();
      g.viewerField = v.thumbnailField;
      ++wraps;
      continue;
    }
    g.scrollMode = 0, g.zoomKind = 0;
    for (int m = 0; m < 4; ++m)
      if (TakeMark(name, kScrollMarks[m])) g.scrollMode = m + 1;
    for (int m = 0; m < 2; ++m)
      if (TakeMark(name, kZoomMarks[m])) g.zoomKind = m + 1;
    if (g.scrollMode != 0) {
      if (!IsPictureSeen(name)) {
        ++g.viewerField;
        continue;
      }
      // A scrolled picture takes two calls. The first loads it and returns without advancing
      // viewerField; the next finds scrolling set, clears it and goes on. scrollStarted then stays
      // set, so a later scrolled picture carries on from the current offset instead of calling
      // StartScroll.
      if (!g.scrolling) {
        (void)LoadViewerPicture(name);
        g.scrolling = true;
        if (!g.scrollStarted) StartScroll();
        return;
      }
      g.scrolling = false;
      g.scrollStarted = true;
      ++g.viewerField;
      continue;
    }
    if (g.zoomKind != 0) {
      ++g.viewerField;
      if (!LoadViewerPicture(name)) continue;
      g.scrollMode = 6;
      // Zoom is in thousandths and stays 0 until the first zoomed picture, so later ones keep the
      // centre. With "◎", a picture 1600 wide on a game width of 800 gets 800 * 1000 / 1600 = 500.
      // The width test also prevents a division by zero.
      if (g.zoom == 0 && g.picture.width > 0) {
        g.centreX = g.picture.width / 2, g.centreY = g.picture.height / 2;
        g.zoom = g.zoomKind == 2 ? ScreenInfo.gameWidth * 1000 / g.picture.width : 1000;
      }
      if (g.zoomKind == 1) g.zoom = 1000;
      return;
    }
    ++g.viewerField;
    if (LoadViewerPicture(name)) return;
  }
  ClosePictureViewer();
}

void ClosePictureViewer() {
  GalleryScreenRecord& g = GalleryScreen;
  Release(g.picture);
  g.viewerField = GalleryView.thumbnailField;
  g.viewer = 0;
  g.scrolling = false;
  g.previousHoverId = -1;  // the caption and hover are found again
  (void)GalleryHover();
}

void SteerGalleryScroll() {
  GalleryScreenRecord& g = GalleryScreen;
  g.speedY = Speed(ScreenInfo.gameHeight / 2 - InputState.mouseY);
  g.speedX = Speed(ScreenInfo.gameWidth / 2 - InputState.mouseX);
}

GalleryZoomRect SettleZoomedPicture() {
  GalleryScreenRecord& g = GalleryScreen;
  const int w = ScreenInfo.gameWidth, h = ScreenInfo.gameHeight;
  GalleryZoomRect r{};
  // A pass moves the centre by one picture pixel to close one gap at the screen's edge. With w =
  // 800, zoom 1000 and centreX 300, left is 100, and 100 passes bring it to 0. A picture too small
  // to cover the screen would move back and forth without end, hence the limit.
  for (int i = 0; i < 500; ++i) {
    r.left = w / 2 - g.centreX * g.zoom / 1000;
    r.top = h / 2 - g.centreY * g.zoom / 1000;
    r.right = w / 2 + (g.picture.width - g.centreX) * g.zoom / 1000;
    r.bottom = h / 2 + (g.picture.height - g.centreY) * g.zoom / 1000;
    if (r.left >= 1)
      ++g.centreX;
    else if (r.top >= 1)
      ++g.centreY;
    else if (r.right < w)
      --g.centreX;
    else if (r.bottom < h)
      --g.centreY;
    else
      break;
  }
  return r;
}

void DrawPictureViewer() {
  GalleryScreenRecord& g = GalleryScreen;
  const GalleryViewRecord& v = GalleryView;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  const int w = ScreenInfo.gameWidth, h = ScreenInfo.gameHeight;
  if (g.picture.image < 0) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (g.scrollMode == 0) {
    if (g.viewer < kOpenLevel) ++g.viewer;
    const int t = g.viewer;
    const int ex = v.entryX[g.viewerEntry], ey = v.entryY[g.viewerEntry];
    // The rectangle grows from the entry's place on the page to the whole game screen at 16. With
    // w = 800, ex = 100 and entryW = 160, t = 8 gives left 50 and right 270 + 260 = 530.
    const int left = (16 - t) * ex / 16, top = (16 - t) * ey / 16;
    const int right = (w - ex - v.entryW) * t / 16 + ex + v.entryW;
    const int bottom = (h - ey - v.entryH) * t / 16 + ey + v.entryH;
    (void)platform::DrawImageStretched(ox + left, oy + top, ox + right, oy + bottom,
                                       g.picture.image, false);
  } else if (g.scrollMode == 6 && g.zoomKind != 0) {
    const GalleryZoomRect r = SettleZoomedPicture();
    (void)platform::DrawImageStretched(ox + r.left, oy + r.top, ox + r.right, oy + r.bottom,
                                       g.picture.image, false);
  } else {
    // The lower bound is capped at 0, since std::clamp needs low <= high; a picture shorter than
    // the screen stays at 0.
    g.scrollY = std::clamp(g.scrollY + g.speedY, std::min(h - g.picture.height, 0), 0);
    g.scrollX = std::clamp(g.scrollX + g.speedX, std::min(w - g.picture.width, 0), 0);
    (void)platform::DrawImage(ox + g.scrollX, oy + g.scrollY, g.picture.image, false);
  }
}

}  // namespace orvo
