// The save and load screens: opening, the page's slots read from their
// files, the pointer and the clicks, the answers of the confirmation panel,
// closing. Drawing is save_screen_draw.cpp.
#include "save/screen/save_screen.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "graphics/makescr.h"
#include "platform/files/cp932.h"
#include "platform/files/files.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "save/save.h"
#include "save/save_internal.h"
#include "save/screen/upcalls.h"
#include "sound/effects.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/engine/variable_map.h"
#include "state/save/save_state.h"
#include "system/system_settings.h"
#include "text/message_window.h"
#include "text/text_draw.h"

namespace orvo {

// Runs the save and load screens as one state machine over SaveScreen. OpenSaveLoad builds the
// layout, the pictures and the first page; HoverSaveLoad turns the pointer into an id, and
// PressSaveLoad acts on that id, so hovering must come before a press. Slot clicks depend on the
// mode, and those that need an answer pass through Ask to ConfirmedSaveLoad. After a slot
// operation Refresh rereads the disk and redraws the page. Pictures are held as a soft image plus
// a handle made from it, with -1 for none, and CloseSaveLoad releases them.
SaveScreenState SaveScreen;
SaveScreenUpcallTable SaveScreenUpcalls;

namespace {

constexpr int kOpenSound = 5, kCloseSound = 6, kHoverSound = 4;
constexpr uint32_t kCaptionColour = 0xFFFFFFFFu;
constexpr uint32_t kUnusableColour = 0xFFFF8080u;
// Byte offset in a slot file where ReadThumbnail starts reading pixels, four bytes each.
constexpr int kThumbnailOffset = 32768;

namespace Pic = SavePicture;

bool IsOpen() { return GameState.overlayScreen == OverlayScreen::SaveLoad; }

// Rounds up, and never gives less than 1, because TurnTo takes a remainder by it and
// MakeSaveLayout divides by it.
int PageCount() {
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  return std::max(
      1, (SaveRecords.totalSlots + SaveRecords.slotsPerPage - 1) / SaveRecords.slotsPerPage);
}

// The fallback also protects DrawCaption, which divides by the pitch to count characters a line.
int TextPitch() {
  const int pitch = Config.textWindow[0].charPitch;
  return pitch > 0 ? pitch : 24;
}

// Handles of 0 and up are live. Both are set to -1 afterwards, so releasing the same pair again
// does nothing.
void Release(int* soft, int* image) {
  if (*image >= 0) platform::DeleteImageHandle(*image);
  if (*soft >= 0) platform::DeleteSoftImage(*soft);
  *soft = *image = -1;
}

void ReleasePictures() {
  SaveScreenState& s = SaveScreen;
  for (int i = 0; i < Pic::Count; ++i) Release(&s.soft[i], &s.image[i]);
}

// Emptying the list is what makes ShowSavePage create new slot images the next time.
void ReleaseSlots() {
  for (ShownSlot& slot : SaveScreen.slots) Release(&slot.soft, &slot.image);
  SaveScreen.slots.clear();
}

// The built-in look's labels, drawn once into a sheet over the rectangles'
// bounding box (at *x, *y), each label centred in its rectangle.
int MakeLabelSheet(const std::vector<SlotRect>& rects, const std::vector<std::string>& names,
                   int* x, int* y) {
  // Starting from the opposite extremes lets the first real rectangle set all four edges.
  // Rectangles at (10,5) and (50,5), each 30 by 20, give a 70 by 20 sheet placed at (10,5).
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const SlotRect& r : rects) {
    if (r.w <= 0) continue;
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  // With no usable rectangle there is no sheet, and *x and *y keep their old values.
  if (x1 <= x0 || y1 <= y0) return -1;
  *x = x0;
  *y = y0;
  const int sheet = platform::CreateSoftImage(x1 - x0, y1 - y0, true);
  platform::SoftImage* image = platform::GetSoftImage(sheet);
  if (!image) return sheet;
  const int pitch = TextPitch();
  for (size_t i = 0; i < rects.size() && i < names.size(); ++i) {
    const SlotRect& r = rects[i];
    if (r.w <= 0) continue;
    // A unit is half a pitch wide: 4 units at pitch 24 make 48 pixels, which a rectangle 100 wide
    // indents by 26. A label too wide for its rectangle starts at the left edge.
    const int width = VisibleUnits(names[i]) * pitch / 2;
    (void)DrawTextInto(*image, names[i], r.x - x0 + std::max(0, (r.w - width) / 2),
                       r.y - y0 + std::max(0, (r.h - pitch) / 2), kCaptionColour, pitch);
  }
  return sheet;
}

void MakeLabelSheets(const SaveLayout& layout) {
  SaveScreenState& s = SaveScreen;
  // The names are code page 932 bytes and pair by position with layout.buttons, so the two orders
  // must change together.
  const std::vector<std::string> buttonNames = {"\x8d\xed\x8f\x9c",           // 削除
                                                "\x95\xc2\x82\xb6\x82\xe9",   // 閉じる
                                                "\x81\x83",                   // ＜
                                                "\x81\x84",                   // ＞
                                                "\x83\x52\x83\x73\x81\x5b",   // コピー
                                                "\x88\xda\x93\xae",           // 移動
                                                "\x83\x5a\x81\x5b\x83\x75",   // セーブ
                                                "\x83\x8d\x81\x5b\x83\x68"};  // ロード
  s.soft[Pic::Labels] = MakeLabelSheet(std::vector<SlotRect>(layout.buttons, layout.buttons + 8),
                                       buttonNames, &s.labelX[0], &s.labelY[0]);
  std::vector<std::string> pageNames;
  for (size_t p = 0; p < layout.pageButtons.size(); ++p) pageNames.push_back(std::to_string(p + 1));
  s.soft[Pic::PageLabels] =
      MakeLabelSheet(layout.pageButtons, pageNames, &s.labelX[1], &s.labelY[1]);
}

// Needs s.view and s.layout set beforehand: the view picks the file names, and the layout says
// whether to load pictures or draw labels. The old set is released first, as the view can change
// while the screen is open.
void LoadViewPictures() {
  SaveScreenState& s = SaveScreen;
  ReleasePictures();
  if (!s.layout.builtIn) {
    const bool save = s.view == SaveView::Save;
    auto load = [](std::string_view name, std::string_view fallback = {}) {
      int soft = LoadSystemPicture(name);
      // The load view's two frames fall back on the save view's files when they have none of their
      // own.
      if (soft < 0 && !fallback.empty()) soft = LoadSystemPicture(fallback);
      return soft;
    };
    s.soft[Pic::Background] = load(save ? "sys_sv1" : "sys_ld1");
    s.soft[Pic::Buttons] = load(save ? "sys_sv2" : "sys_ld2");
    s.soft[Pic::Highlight] = load(save ? "sys_sv_on" : "sys_ld_on");
    s.soft[Pic::Frame] = load(save ? "sys_sv3" : "sys_ld3", "sys_sv3");
    s.soft[Pic::HoverFrame] = load(save ? "sys_sv4" : "sys_ld4", "sys_sv4");
  }
  // The latest marker is loaded for both looks, the built-in one included.
  s.soft[Pic::Latest] = LoadSystemPicture("sys_sv_latest");
  if (s.layout.builtIn) MakeLabelSheets(s.layout);
  for (int i = 0; i < Pic::Count; ++i)
    s.image[i] = s.soft[i] >= 0 ? platform::MakeImageHandle(s.soft[i]) : -1;
}

// Slot n's thumbnail into `image` (its size), opaque; false when the file
// has none of that size to give.
bool ReadThumbnail(int slot, platform::SoftImage& image) {
  // 160 by 120 needs 76800 bytes. A size of zero has nothing to read and counts as a failure.
  const size_t bytes = static_cast<size_t>(image.width) * image.height * 4;
  if (bytes == 0) return false;
  std::vector<uint8_t> data;
  // A short read is refused too, since the loop below indexes the full count.
  if (!platform::ReadFileRange(SlotPath(slot), kThumbnailOffset, bytes, &data) ||
      data.size() != bytes)
    return false;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = &data[i * 4];
    // The file holds blue, green, red and a fourth byte that is ignored: 30 20 10 in hex becomes
    // 0xFF102030.
    image.pixels[i] =
        0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  return true;
}

// Draws onto an image that RenderSlot has already cleared, the thumbnail first so that the text
// lies over it.
void DrawCaption(ShownSlot& shown, platform::SoftImage& image) {
  const SaveLayout& l = SaveScreen.layout;
  const int pitch = TextPitch();
  if (l.thumbInSlot && shown.used && !shown.unusable && l.thumbWidth > 0 && l.thumbHeight > 0) {
    platform::SoftImage thumb;
    thumb.width = l.thumbWidth;
    thumb.height = l.thumbHeight;
    // ReadThumbnail fills as many pixels as it finds here, so the buffer must have its full size
    // before the call.
    thumb.pixels.assign(static_cast<size_t>(thumb.width) * thumb.height, 0u);
    if (ReadThumbnail(shown.slot, thumb)) {
      for (int y = 0; y < thumb.height; ++y) {
        const int ty = l.thumbY + y;
        // Rows and columns that fall outside the slot are skipped, so a thumbnail larger than its
        // slot is clipped.
        if (ty < 0 || ty >= image.height) continue;
        for (int x = 0; x < thumb.width; ++x) {
          const int tx = l.thumbX + x;
          if (tx >= 0 && tx < image.width) image.at(tx, ty) = thumb.at(x, y);
        }
      }
    }
  }
  if (shown.unusable) {
    // "使用できないセーブ" and the reason below it, in as many lines as the
    // slot holds, from the slot's top-left (no thumbnail is drawn).
    const int x = l.builtIn ? 10 : l.dateX, y = l.builtIn ? 6 : l.dateY;
    (void)DrawTextInto(image,
                       "\x8e\x67\x97\x70\x82\xc5\x82\xab\x82\xc8\x82\xa2\x83\x5a\x81\x5b\x83\x75",
                       x, y, kUnusableColour, pitch);
    std::string_view why = shown.reason;
    // Bytes a line, each half a pitch wide: a slot 300 wide with x = 10 and pitch 24 takes 580 /
    // 24 = 24. At least 1, or the loop below would not advance.
    const int perLine = std::max(1, (image.width - x) * 2 / pitch);
    for (int line = 1; !why.empty() && y + (line + 1) * l.titleStep <= image.height + 4; ++line) {
      const size_t take = std::min(why.size(), static_cast<size_t>(perLine));
      (void)DrawTextInto(image, why.substr(0, take), x, y + line * l.titleStep, kUnusableColour,
                         pitch);
      why.remove_prefix(take);
    }
    return;
  }
  // The caption has fixed columns: 10 bytes of date, a separator, 8 bytes of time from byte 11,
  // and the title from byte 20. The size tests below keep substr from starting past the end of a
  // short caption, which would throw.
  const std::string& c = shown.caption;
  if (c.empty() || c == "(null)") return;
  (void)DrawTextInto(image, std::string_view(c).substr(0, 10), l.dateX, l.dateY, kCaptionColour,
                     pitch);
  if (c.size() > 11)
    (void)DrawTextInto(image, std::string_view(c).substr(11, 8), l.timeX, l.timeY, kCaptionColour,
                       pitch);
  if (c.size() > 20) {
    // At least 2 bytes, the width of one double-byte character.
    const int perLine = std::max(2, (image.width - l.titleX) * 2 / pitch);
    const std::vector<std::string> lines = CaptionTitleLines(c.substr(20), perLine);
    for (size_t k = 0; k < lines.size(); ++k)
      (void)DrawTextInto(image, lines[k], l.titleX, l.titleY + static_cast<int>(k) * l.titleStep,
                         kCaptionColour, pitch);
  }
}

// The handle is made anew after drawing, since it is built from the soft image's pixels. Without a
// soft image the slot is left with no handle.
void RenderSlot(ShownSlot& shown) {
  if (shown.image >= 0) platform::DeleteImageHandle(shown.image);
  shown.image = -1;
  platform::SoftImage* image = platform::GetSoftImage(shown.soft);
  if (!image) return;
  std::fill(image->pixels.begin(), image->pixels.end(), 0u);
  DrawCaption(shown, *image);
  shown.image = platform::MakeImageHandle(shown.soft);
}

// Leaves a blank preview and not a missing one when the soft image exists. Slot numbers start at
// 1, so shownThumbnail = 0 means that none is shown.
void ClearPreview() {
  if (platform::SoftImage* image = platform::GetSoftImage(SaveScreen.previewSoft))
    std::fill(image->pixels.begin(), image->pixels.end(), 0u);
  if (SaveScreen.preview >= 0) platform::DeleteImageHandle(SaveScreen.preview);
  SaveScreen.preview =
      SaveScreen.previewSoft >= 0 ? platform::MakeImageHandle(SaveScreen.previewSoft) : -1;
  SaveScreen.shownThumbnail = 0;
}

void PreviewSlot(const ShownSlot& shown) {
  SaveScreenState& s = SaveScreen;
  // Hovering calls this again and again; the second test spares rereading the file while the
  // pointer stays on one slot.
  if (s.layout.thumbInSlot || s.shownThumbnail == shown.slot) return;
  platform::SoftImage* image = platform::GetSoftImage(s.previewSoft);
  if (!image) return;
  // The thumbnail is read straight into the preview's soft image, so the handle has to be remade
  // afterwards for it to appear.
  if (!shown.used || shown.unusable || !ReadThumbnail(shown.slot, *image)) {
    ClearPreview();
    return;
  }
  if (s.preview >= 0) platform::DeleteImageHandle(s.preview);
  s.preview = platform::MakeImageHandle(s.previewSoft);
  s.shownThumbnail = shown.slot;
}

// The screen's pages count from 0 and the settings from 1: page 9 here matches a setting of 10. A
// setting of 0 matches no page.
bool IsRotationPageIndex(int page) {
  const SaveScreenLayout& c = Config.saveScreen;
  return (c.quickSavePage > 0 && page + 1 == c.quickSavePage) ||
         (c.autoSavePage > 0 && page + 1 == c.autoSavePage);
}

// The question of `kind` with its text; answered yes at once when there is
// no panel to ask on.
void Ask(int kind, int text, int32_t slot) {
  // Stored before the call, because ConfirmedSaveLoad takes the slot from askedSlot and may run at
  // once on the last line.
  SaveScreen.askedKind = kind;
  SaveScreen.askedSlot = slot;
  const std::string& words = SystemSettings.confirmTexts[static_cast<size_t>(text)];
  if (!CallUp(SaveScreenUpcalls.askConfirm, std::string_view(words), kind)) ConfirmedSaveLoad(kind);
}

// The order matters: ShowSavePage copies captions and used marks out of the cache that
// ReadCaptions has just filled.
void Refresh() {
  ReadCaptions(SaveScreen.page);
  ShowSavePage(SaveScreen.page);
}

void SwitchView(int32_t view) {
  SaveScreenState& s = SaveScreen;
  // Choosing a view cancels a pending delete, copy or move, even when that view is already shown.
  s.mode = SaveMode::Normal;
  if (s.view == view) return;
  s.view = view;
  LoadViewPictures();
  s.page = view == SaveView::Save ? s.lastSavePage : s.lastLoadPage;
  // The remembered page may lie beyond the present page count.
  if (s.page >= PageCount()) s.page = 0;
  Refresh();
}

void TurnTo(int page) {
  SaveScreenState& s = SaveScreen;
  const int pages = PageCount();
  // Wraps both ways. C++ keeps the sign in a remainder, so with 10 pages -1 needs the added 10 to
  // become 9, while 10 becomes 0.
  s.page = ((page % pages) + pages) % pages;
  s.lastLoadPage = s.page;
  // A page for automatic or quick saves is not remembered for the save view, where its slots
  // cannot be saved to by hand.
  if (!IsRotationPageIndex(s.page)) s.lastSavePage = s.page;
  Refresh();
}

// What a click does depends on the mode. A pick as source moves on to the target mode; the
// questions leave the mode as it is until ConfirmedSaveLoad resets it.
void ClickSlot(const ShownSlot& shown) {
  SaveScreenState& s = SaveScreen;
  const int32_t n = shown.slot;
  switch (s.mode) {
    case SaveMode::Normal:
      if (s.view == SaveView::Save) {
        // This tells the player without offering a choice: ConfirmedSaveLoad has no case for
        // Notice and merely resets the mode.
        if (IsRotationPageIndex(s.page))
          Ask(ConfirmKind::Notice, ConfirmText::CantSave, n);
        else if (shown.used)
          Ask(ConfirmKind::Overwrite, ConfirmText::OverSave, n);
        else {
          s.askedSlot = n;  // an empty slot is saved without a question
          ConfirmedSaveLoad(ConfirmKind::Overwrite);
        }
      } else if (shown.used && !shown.unusable) {
        Ask(ConfirmKind::Load, ConfirmText::Load, n);
      }
      return;
    case SaveMode::Delete:
      // An unusable file can still be deleted, as only `used` is tested.
      if (shown.used) Ask(ConfirmKind::Delete, ConfirmText::Delete, n);
      return;
    case SaveMode::CopySource:
    case SaveMode::MoveSource:
      if (shown.used) {
        // The source is kept by number, so the player can turn pages before choosing the target.
        // Clicking an empty slot cancels instead.
        s.picked = n;
        s.mode = s.mode == SaveMode::CopySource ? SaveMode::CopyTarget : SaveMode::MoveTarget;
      } else {
        s.mode = SaveMode::Normal;
      }
      return;
    case SaveMode::CopyTarget:
      // Clicking the source again is ignored and the mode goes on waiting for a target.
      if (n == s.picked) return;
      if (shown.used) {
        Ask(ConfirmKind::CopyOver, ConfirmText::OverCopy, n);
        return;
      }
      (void)CopySlot(s.picked, n);  // a failure leaves the disk as it was; the page shows it
      s.mode = SaveMode::Normal;
      Refresh();
      return;
    case SaveMode::MoveTarget: {
      if (n == s.picked) return;
      (void)MoveSlot(s.picked, n);
      // A swap takes the latest mark with the file it was on, both ways.
      if (SaveRecords.latestSave == s.picked)
        SaveRecords.latestSave = n;
      else if (SaveRecords.latestSave == n && shown.used)
        SaveRecords.latestSave = s.picked;
      StoreLatest();
      s.mode = SaveMode::Normal;
      Refresh();
      return;
    }
    default:
      s.mode = SaveMode::Normal;
  }
}

// The right and bottom edges are outside: x = 10 with w = 20 covers 10 to 29. A width of 0 marks a
// button that is not there, so nothing hits it.
bool Inside(const SlotRect& r, int x, int y) {
  return r.w > 0 && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

}  // namespace

// Breaks at the two characters \N and wherever the next character would pass maxBytes, and drops
// what lies beyond ten lines. With 4 bytes, "abcdef\Ngh" gives "abcd", "ef" and "gh".
std::vector<std::string> CaptionTitleLines(const std::string& title, int maxBytes) {
  std::vector<std::string> lines;
  // Two bytes at least, so that a double-byte character fits on an empty line; otherwise the wrap
  // below would add empty lines without advancing.
  const size_t width = static_cast<size_t>(std::max(maxBytes, 2));
  size_t at = 0, start = 0;
  while (at < title.size() && lines.size() < 10) {
    // Tested before the width, so a break right after a full line does not add an empty one.
    if (title[at] == '\\' && at + 1 < title.size() && title[at + 1] == 'N') {
      lines.push_back(title.substr(start, at - start));
      at += 2;
      start = at;
      continue;
    }
    // Stepping by whole characters also matters for the test above: in code page 932 the second
    // byte of a character can equal a backslash.
    const size_t bytes = cp932::CharBytes(title, at);
    if (at + bytes - start > width) {
      lines.push_back(title.substr(start, at - start));
      start = at;
      continue;
    }
    at += bytes;
  }
  // The remainder becomes the last line; a title that ends in \N gets no empty line after it.
  if (start < title.size() && lines.size() < 10) lines.push_back(title.substr(start));
  return lines;
}

// Uses the configured positions when the slot size is given, and otherwise works out a grid from
// the game's size. Slot positions are screen coordinates, while thumbnail, text and marker
// positions are relative to a slot.
SaveLayout MakeSaveLayout() {
  const SaveScreenLayout& c = Config.saveScreen;
  SaveLayout l;
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  const int perPage = SaveRecords.slotsPerPage;
  const int columns = std::max(1, c.columns), rows = std::max(1, c.rows);
  const int pages = PageCount();
  l.thumbWidth = save::ThumbWidth();
  l.thumbHeight = save::ThumbHeight();
  if (c.slotWidth > 0 && c.slotHeight > 0) {
    l.slotWidth = c.slotWidth;
    l.slotHeight = c.slotHeight;
    for (int i = 0; i < perPage; ++i) {
      // With 3 columns and 4 rows, i = 5 lands in column 2, row 1 when counting along rows, and in
      // column 1, row 1 when counting down columns.
      const int col = c.columnMajor ? i / rows : i % columns;
      const int row = c.columnMajor ? i % rows : i / columns;
      l.slots.push_back({c.firstSlotX + col * c.slotStepX, c.firstSlotY + row * c.slotStepY,
                         l.slotWidth, l.slotHeight});
    }
    for (int p = 0; p < pages; ++p)
      l.pageButtons.push_back({c.firstPageButtonX + p * c.pageButtonStepX,
                               c.firstPageButtonY + p * c.pageButtonStepY, c.pageButtonWidth,
                               c.pageButtonHeight});
    for (int b = 0; b < 8; ++b) {
      const ScreenElement& e = c.buttons[static_cast<size_t>(b)];
      // The settings give two corners, turned here into a position and a size: (10,20) to (110,60)
      // becomes 100 by 40. An x1 of 0 leaves the button at its default.
      if (e.x1 > 0) l.buttons[b] = {e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1};
    }
    l.thumbInSlot = c.thumbnailInSlot != 0;
    l.thumbX = c.thumbnailX;
    l.thumbY = c.thumbnailY;
    const int cx = c.captionX, cy = c.captionY;
    const auto& p = c.captionPositions;
    // A pair counts as given when either number is nonzero. Otherwise the position comes from the
    // caption point: title on it, date 21 below, time 42 below.
    auto pick = [](int x, int y, int dx, int dy, int* ox, int* oy) {
      const bool given = x != 0 || y != 0;
      *ox = given ? x : dx;
      *oy = given ? y : dy;
    };
    pick(p[0], p[1], cx, cy + 21, &l.dateX, &l.dateY);
    pick(p[2], p[3], cx, cy + 42, &l.timeX, &l.timeY);
    pick(p[4], p[5], cx, cy, &l.titleX, &l.titleY);
    l.markerX = c.latestMarkerX;
    l.markerY = c.latestMarkerY;
    return l;
  }
  // The built-in grid: buttons along the top, page buttons along the
  // bottom, the slots between them with the thumbnail at each slot's left.
  l.builtIn = true;
  // The lower limits keep the divisions below from giving useless sizes. At 640 by 480, margin is
  // 16 and gap is 6.
  const int w = std::max(ScreenInfo.gameWidth, 320), h = std::max(ScreenInfo.gameHeight, 240);
  const int margin = std::max(8, w / 40), gap = std::max(4, h / 80);
  const int top = h / 10, bottom = h / 10;
  // At 640 wide, 4 columns leave (640 - 80) / 4 = 140, with a margin on both outer sides and
  // between columns.
  l.slotWidth = std::max(16, (w - margin * (columns + 1)) / columns);
  // At 480 high, 5 rows leave (480 - 96 - 24) / 5 = 72, with gaps between rows alone.
  l.slotHeight = std::max(16, (h - top - bottom - gap * (rows - 1)) / rows);
  for (int i = 0; i < perPage; ++i) {
    const int col = c.columnMajor ? i / rows : i % columns;
    const int row = c.columnMajor ? i % rows : i / columns;
    l.slots.push_back({margin + col * (l.slotWidth + margin), top + row * (l.slotHeight + gap),
                       l.slotWidth, l.slotHeight});
  }
  const int buttonH = std::max(16, top - 2 * gap);
  // The eight buttons share the width, each at most three times as wide as high: 608 / 8 - 6 = 70
  // at 640 wide.
  const int buttonW = std::min((w - 2 * margin) / 8 - gap, buttonH * 3);
  for (int b = 0; b < 8; ++b) l.buttons[b] = {margin + b * (buttonW + gap), gap, buttonW, buttonH};
  // Page buttons shrink as pages are added: ten of them at 640 wide get 60 - 6 = 54 each.
  const int pageW = std::min((w - 2 * margin) / pages - gap, buttonH * 2);
  for (int p = 0; p < pages; ++p)
    l.pageButtons.push_back({margin + p * (pageW + gap), h - bottom + gap, pageW, buttonH});
  l.thumbInSlot = true;
  l.thumbX = 6;
  l.thumbY = std::max(0, (l.slotHeight - l.thumbHeight) / 2);
  // The thumbnail starts at 6, so the added 16 leaves 10 pixels between it and the text.
  const int textX = l.thumbWidth > 0 ? l.thumbWidth + 16 : 10;
  // At pitch 24 the step is 30, which puts the date at 6, the time at 36 and the title at 66.
  const int step = TextPitch() + 6;
  l.titleX = l.dateX = l.timeX = textX;
  l.dateY = 6;
  l.timeY = 6 + step;
  l.titleY = 6 + 2 * step;
  l.titleStep = step;
  l.markerX = l.slotWidth - 12;
  l.markerY = 0;
  return l;
}

// Expects the cache to be fresh from ReadCaptions. Each used slot on the page is then checked in
// full and drawn again.
void ShowSavePage(int page) {
  SaveScreenState& s = SaveScreen;
  s.page = page;
  const int perPage = static_cast<int>(s.layout.slots.size());
  // The images are reused from page to page and made anew when the number of slots changes or
  // after ReleaseSlots.
  if (s.slots.size() != static_cast<size_t>(perPage)) {
    ReleaseSlots();
    s.slots.resize(static_cast<size_t>(perPage));
    for (ShownSlot& slot : s.slots)
      slot.soft = platform::CreateSoftImage(std::max(s.layout.slotWidth, 1),
                                            std::max(s.layout.slotHeight, 1), true);
  }
  for (int i = 0; i < perPage; ++i) {
    ShownSlot& shown = s.slots[static_cast<size_t>(i)];
    shown.slot = page * SaveRecords.slotsPerPage + i + 1;
    // The last page can run past the cache: at 12 a page, page 16 holds 193 to 204. Slots from 201
    // on are shown as empty, and `known` is tested first so that the arrays are not read there.
    const bool known = shown.slot >= 1 && shown.slot <= kCaptionSlots;
    const size_t at = static_cast<size_t>(shown.slot - 1);
    shown.used = known && SaveRecords.used[at];
    shown.caption = shown.used ? SaveRecords.captions[at] : std::string();
    shown.unusable = false;
    shown.reason.clear();
    if (shown.used) {
      // The whole file is read and checked as a load would: damage, another
      // game's save and another size are told before the player picks it.
      save::CheckedSlot checked;
      if (!save::ReadAndCheckSlot(shown.slot, &checked, &shown.reason))
        shown.unusable = true;
      else
        shown.reason.clear();
      // Replaces the verdict ReadCaptions drew from the file size alone.
      SaveRecords.unusable[at] = shown.unusable;
    }
    RenderSlot(shown);
  }
  // The slots have changed under the pointer, so a press does nothing until the next hover finds
  // an id.
  s.hovered = 0;
  ClearPreview();
}

// Does nothing when saving is barred and the save view is asked for, when another overlay or this
// screen is up, or during an effect that cannot be cut.
void OpenSaveLoad(int how) {
  const int32_t view = how == ScreenOpen::Load ? SaveView::Load : SaveView::Save;
  if (SystemFlags[S::saveControl] != 0 && view != SaveView::Load) return;
  if (GameState.overlayScreen != OverlayScreen::None &&
      GameState.overlayScreen != OverlayScreen::WindowHidden)
    return;
  if (GameState.effectBusy == EffectBusy::Uncuttable) return;
  SaveScreenState& s = SaveScreen;
  PlaySystemSound(kOpenSound);
  CaptureScreen();  // the thumbnail of a save made here is the game as it was
  // Computed again at each opening, so that ReadLatest and the layout work with the present
  // settings.
  ComputeSlotGeometry();
  ReadLatest();
  // The first opening starts both views on the stored page; later ones return to the pages last
  // visited.
  if (!s.lastPagesRead) {
    s.lastSavePage = s.lastLoadPage = SaveRecords.latestPage;
    s.lastPagesRead = true;
  }
  GameState.overlayScreen = OverlayScreen::SaveLoad;
  CallUp(SaveScreenUpcalls.windowMenuForScreen, true);
  s.view = view;
  // The layout comes before the pictures, which depend on its builtIn flag and button rectangles.
  s.layout = MakeSaveLayout();
  LoadViewPictures();
  Release(&s.previewSoft, &s.preview);
  if (s.layout.thumbWidth > 0 && s.layout.thumbHeight > 0)
    s.previewSoft = platform::CreateSoftImage(s.layout.thumbWidth, s.layout.thumbHeight, true);
  int page = view == SaveView::Save ? s.lastSavePage : s.lastLoadPage;
  if (page >= PageCount() || page < 0) page = 0;
  ReadCaptions(page);
  // If the latest save's file has gone, the mark is dropped in memory; the stored setting is left
  // as it is.
  if (SaveRecords.latestSave >= 1 && SaveRecords.latestSave <= kCaptionSlots &&
      !SaveRecords.used[static_cast<size_t>(SaveRecords.latestSave - 1)])
    SaveRecords.latestSave = 0;
  ShowSavePage(page);
  s.mode = SaveMode::Normal;
  s.picked = 0;
  s.hovered = 0;
  s.askedKind = s.askedSlot = 0;
}

// Returns 0 when the screen is closed and 1 otherwise. The id is settled in three passes, and a
// later one overrides an earlier: slots, then page buttons, then the eight buttons.
int HoverSaveLoad() {
  SaveScreenState& s = SaveScreen;
  if (!IsOpen()) return 0;
  const int x = InputState.mouseX, y = InputState.mouseY;
  const int32_t before = s.hovered;
  int32_t id = 0;
  for (size_t i = 0; i < s.slots.size() && i < s.layout.slots.size(); ++i) {
    if (!Inside(s.layout.slots[i], x, y)) continue;
    const ShownSlot& shown = s.slots[i];
    const bool choosingTarget = s.mode == SaveMode::CopyTarget || s.mode == SaveMode::MoveTarget;
    // In the load view an empty slot cannot be hovered, and so not clicked, except as the target
    // of a copy or move.
    if (s.view == SaveView::Load && !shown.used && !choosingTarget) break;
    id = kFirstSlotId + static_cast<int32_t>(i);
    PreviewSlot(shown);
    break;
  }
  if (id == 0 && s.shownThumbnail != 0) ClearPreview();
  for (size_t p = 0; p < s.layout.pageButtons.size(); ++p)
    if (Inside(s.layout.pageButtons[p], x, y)) id = static_cast<int32_t>(p) + 1;
  for (int b = 0; b < 8; ++b) {
    // While saving is barred the button to the save view gets no id, so a press cannot reach it.
    if (b == SaveButton::SaveView && SystemFlags[S::saveControl] != 0) continue;
    if (Inside(s.layout.buttons[b], x, y)) id = kFirstButtonId + b;
  }
  s.hovered = id;
  // Sounds when the pointer enters something new, not on every call while it rests there.
  if (id != 0 && id != before) PlaySystemSound(kHoverSound);
  return 1;
}

int PressSaveLoad(int buttons) {
  SaveScreenState& s = SaveScreen;
  if (!IsOpen()) return 0;
  // Backs out one step: a pending delete, copy or move is cancelled first, and a further press
  // closes the screen.
  if (buttons & 2) {
    if (s.mode != SaveMode::Normal)
      s.mode = SaveMode::Normal;
    else
      CloseSaveLoad();
    return 1;
  }
  if (!(buttons & 1)) return 1;
  // The press takes the id from the last hover and does not look at the pointer. Page ids run from
  // 1 and are tested first, so they must stay below kFirstButtonId.
  const int32_t id = s.hovered;
  const int pages = static_cast<int>(s.layout.pageButtons.size());
  if (id >= 1 && id <= pages) {
    TurnTo(id - 1);
  } else if (id >= kFirstButtonId && id < kFirstButtonId + 8) {
    switch (id - kFirstButtonId) {
      case SaveButton::Delete:
        s.mode = SaveMode::Delete;
        break;
      case SaveButton::Close:
        CloseSaveLoad();
        break;
      case SaveButton::PreviousPage:
        TurnTo(s.page - 1);
        break;
      case SaveButton::NextPage:
        TurnTo(s.page + 1);
        break;
      case SaveButton::Copy:
        s.mode = SaveMode::CopySource;
        break;
      case SaveButton::Move:
        s.mode = SaveMode::MoveSource;
        break;
      case SaveButton::SaveView:
        SwitchView(SaveView::Save);
        break;
      case SaveButton::LoadView:
        SwitchView(SaveView::Load);
        break;
    }
  } else if (id >= kFirstSlotId && static_cast<size_t>(id - kFirstSlotId) < s.slots.size()) {
    // A copy, because the click may refresh the page or close the screen, which rewrites or
    // destroys the entries of s.slots.
    const ShownSlot shown = s.slots[static_cast<size_t>(id - kFirstSlotId)];
    ClickSlot(shown);
  }
  return 1;
}

// Carries out what was asked and ends the mode, so each delete or copy has to be started from its
// button again. An answer that arrives after the screen has closed is ignored.
void ConfirmedSaveLoad(int kind) {
  SaveScreenState& s = SaveScreen;
  if (!IsOpen()) return;
  const int32_t slot = s.askedSlot;
  // Cleared before acting, so the question no longer counts as pending while the action runs.
  s.askedKind = s.askedSlot = 0;
  switch (kind) {
    case ConfirmKind::Overwrite:
      if (slot == 0) break;
      (void)SaveGame(slot);  // a failure is reported and told; the page shows the disk
      Refresh();
      break;
    case ConfirmKind::Delete:
      (void)DeleteSlot(slot);
      if (SaveRecords.latestSave == slot) {
        SaveRecords.latestSave = 0;
        StoreLatest();
      }
      Refresh();
      break;
    case ConfirmKind::Load:
      // A refused slot leaves the game as it was: the screen stays, the
      // slot shown as unusable.
      if (LoadGame(slot)) {
        // Closing has already reset the mode and the pending question, hence the direct return.
        CloseSaveLoad();
        return;
      }
      // The screen may have been closed during the failed load; its slots are then gone and must
      // not be built again.
      if (!IsOpen()) return;
      Refresh();
      break;
    case ConfirmKind::CopyOver:
      (void)CopySlot(s.picked, slot);
      Refresh();
      break;
    default:
      break;
  }
  s.mode = SaveMode::Normal;
}

// Can be called when the screen is not open: the images and the pending state are cleared
// regardless, while the sound, the capture and the window menu are left alone. The remembered
// pages are kept for the next opening.
void CloseSaveLoad() {
  SaveScreenState& s = SaveScreen;
  const bool open = IsOpen();
  ReleasePictures();
  ReleaseSlots();
  Release(&s.previewSoft, &s.preview);
  s.hovered = 0;
  s.mode = SaveMode::Normal;
  s.picked = 0;
  s.askedKind = s.askedSlot = 0;
  s.shownThumbnail = 0;
  if (!open) return;
  PlaySystemSound(kCloseSound);
  ReleaseScreenCapture();
  GameState.overlayScreen = OverlayScreen::None;
  CallUp(SaveScreenUpcalls.windowMenuForScreen, false);
}

// Choosing a source for a copy or move still counts as still; choosing its target, or a slot to
// delete, does not.
bool SaveLoadStill() {
  const int32_t m = SaveScreen.mode;
  return m != SaveMode::Delete && m != SaveMode::CopyTarget && m != SaveMode::MoveTarget;
}

// Makes every image handle again from the soft images, which keep their pixels, so no file is read
// and the page, mode and pending question stay as they are.
void RebuildSaveLoad() {
  SaveScreenState& s = SaveScreen;
  if (!IsOpen()) return;
  for (int i = 0; i < Pic::Count; ++i) {
    if (s.image[i] >= 0) platform::DeleteImageHandle(s.image[i]);
    s.image[i] = s.soft[i] >= 0 ? platform::MakeImageHandle(s.soft[i]) : -1;
  }
  for (ShownSlot& slot : s.slots) {
    if (slot.image >= 0) platform::DeleteImageHandle(slot.image);
    slot.image = slot.soft >= 0 ? platform::MakeImageHandle(slot.soft) : -1;
  }
  if (s.preview >= 0) platform::DeleteImageHandle(s.preview);
  s.preview = s.previewSoft >= 0 ? platform::MakeImageHandle(s.previewSoft) : -1;
}

}  // namespace orvo
