// The save and load screens drawn each frame: the background, the current
// page's mark, the slots with their captions and the latest marker, the
// hovered button, the active view's tab, the preview, the mode marks.
// Buttons are copied from their sheet onto the same rectangle. A game
// without the screen's pictures gets the built-in look: plain panels and
// labels over the same rectangles.
#include <algorithm>

#include "platform/render/draw.h"
#include "save/screen/save_screen.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "system/system_settings.h"

namespace orvo {

namespace {

namespace Pic = SavePicture;

constexpr uint32_t kBackdrop = 0xFF18202Cu, kPanel = 0xFF2C3A4Eu, kPanelLit = 0xFF48648Au;
constexpr uint32_t kButton = 0xFF34465Eu, kButtonLit = 0xFF5A7CA8u, kActive = 0xFF8A6A2Eu;
constexpr uint32_t kMarker = 0xFFE8B040u, kModeMark = 0xFFB04040u;

// Bit 3 of the frame counter changes every 8 counts: off for 0 to 7, on for 8 to 15, so a mark
// shows for half of each 16-count cycle.
bool Blinking() { return (FrameTiming.frameCounter & 8) != 0; }

// The same x and y serve as source and destination, and only the destination gets the screen
// origin, so a sheet must place its buttons where the screen does. An absent button (w 0) or a
// missing picture (-1) draws nothing, which lets callers pass either unchecked.
void CopyRect(const SlotRect& r, int handle) {
  if (r.w <= 0 || handle < 0) return;
  platform::DrawImageRect(ScreenInfo.originX + r.x, ScreenInfo.originY + r.y, r.x, r.y, r.w, r.h,
                          handle, true);
}

void Fill(const SlotRect& r, uint32_t colour) {
  if (r.w <= 0) return;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  platform::DrawFilledRect(ox + r.x, oy + r.y, ox + r.x + r.w, oy + r.y + r.h, colour);
}

// The index is not checked: b must be 0 to 7, in SaveButton's order.
const SlotRect& Button(int b) { return SaveScreen.layout.buttons[b]; }

// Later fills cover earlier ones, so the backdrop comes first and the label sheets last.
void DrawBuiltIn() {
  const SaveScreenState& s = SaveScreen;
  const SaveLayout& l = s.layout;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  platform::DrawFilledRect(ox, oy, ox + ScreenInfo.gameWidth, oy + ScreenInfo.gameHeight,
                           kBackdrop);
  for (size_t p = 0; p < l.pageButtons.size(); ++p) {
    const bool current = static_cast<int>(p) == s.page;
    const bool lit = s.hovered == static_cast<int32_t>(p) + 1;
    // The current page's colour wins over the hover colour. The page is 0-based while hovered ids
    // start at 1, hence the + 1 above.
    Fill(l.pageButtons[p], current ? kActive : lit ? kButtonLit : kButton);
  }
  for (int b = 0; b < 8; ++b) {
    // The colour is settled by overwriting, weakest first: plain or hovered, then the active
    // view's tab, then the mode mark.
    uint32_t colour = s.hovered == kFirstButtonId + b ? kButtonLit : kButton;
    if (s.mode == SaveMode::Normal && ((b == SaveButton::SaveView && s.view == SaveView::Save) ||
                                       (b == SaveButton::LoadView && s.view == SaveView::Load)))
      colour = kActive;
    // Choosing a source (or a slot to delete) marks the button steadily; choosing a target makes
    // it blink.
    const bool steady = (b == SaveButton::Delete && s.mode == SaveMode::Delete) ||
                        (b == SaveButton::Copy && s.mode == SaveMode::CopySource) ||
                        (b == SaveButton::Move && s.mode == SaveMode::MoveSource);
    const bool blink = (b == SaveButton::Copy && s.mode == SaveMode::CopyTarget) ||
                       (b == SaveButton::Move && s.mode == SaveMode::MoveTarget);
    if (steady || (blink && Blinking())) colour = kModeMark;
    // A nonzero save control leaves the save view's button unfilled.
    if (b == SaveButton::SaveView && SystemFlags[S::saveControl] != 0) continue;
    Fill(Button(b), colour);
  }
  // Slots and rectangles are separate lists, so the loop stops at the shorter one.
  for (size_t i = 0; i < s.slots.size() && i < l.slots.size(); ++i) {
    const ShownSlot& shown = s.slots[i];
    const SlotRect& r = l.slots[i];
    const bool lit = s.hovered == kFirstSlotId + static_cast<int32_t>(i);
    Fill(r, lit ? kPanelLit : kPanel);
    if (s.mode == SaveMode::CopyTarget || s.mode == SaveMode::MoveTarget) {
      // The comparison is by slot number, not position, so the source's strip shows only on the
      // page that holds it.
      if (shown.slot == s.picked) Fill({r.x, r.y, 4, r.h}, kModeMark);
    }
    if (shown.image >= 0) platform::DrawImage(ox + r.x, oy + r.y, shown.image, true);
    if (shown.slot == SaveRecords.latestSave) {
      // Without a marker picture, a bar 12 pixels wide stands at the slot's right edge: x 100 and
      // w 200 put it at 288 to 300.
      if (s.image[Pic::Latest] >= 0)
        platform::DrawImage(ox + r.x + l.markerX, oy + r.y + l.markerY, s.image[Pic::Latest], true);
      else
        Fill({r.x + r.w - 12, r.y, 12, r.h}, kMarker);
    }
  }
  if (!l.thumbInSlot && s.preview >= 0)
    platform::DrawImage(ox + l.thumbX, oy + l.thumbY, s.preview, true);
  for (int k = 0; k < 2; ++k) {
    const int labels = s.image[k == 0 ? Pic::Labels : Pic::PageLabels];
    if (labels >= 0) platform::DrawImage(ox + s.labelX[k], oy + s.labelY[k], labels, true);
  }
}

}  // namespace

void DrawSaveLoad() {
  const SaveScreenState& s = SaveScreen;
  if (GameState.overlayScreen != OverlayScreen::SaveLoad) return;
  if (s.layout.builtIn) {
    DrawBuiltIn();
    return;
  }
  const SaveLayout& l = s.layout;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  const int sheet = s.image[Pic::Buttons];
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (s.image[Pic::Background] >= 0) platform::DrawImage(ox, oy, s.image[Pic::Background], false);
  if (s.page >= 0 && static_cast<size_t>(s.page) < l.pageButtons.size())
    CopyRect(l.pageButtons[static_cast<size_t>(s.page)], sheet);
  for (size_t i = 0; i < s.slots.size() && i < l.slots.size(); ++i) {
    const ShownSlot& shown = s.slots[i];
    const SlotRect& r = l.slots[i];
    const bool lit = s.hovered == kFirstSlotId + static_cast<int32_t>(i);
    // A missing hover frame does not fall back to the plain one; the hovered slot then has no
    // frame.
    const int frame = s.image[lit ? Pic::HoverFrame : Pic::Frame];
    if (frame >= 0) platform::DrawImage(ox + r.x, oy + r.y, frame, true);
    if (shown.used && shown.image >= 0) platform::DrawImage(ox + r.x, oy + r.y, shown.image, true);
    if (shown.slot == SaveRecords.latestSave && s.image[Pic::Latest] >= 0)
      platform::DrawImage(ox + r.x + l.markerX, oy + r.y + l.markerY, s.image[Pic::Latest], true);
  }
  // Without a highlight sheet the button sheet doubles as one, drawn at alpha 200 here and 150 for
  // the page buttons below.
  const bool ownHighlight = s.image[Pic::Highlight] >= 0;
  const int highlight = ownHighlight ? s.image[Pic::Highlight] : sheet;
  platform::SetDrawBlend(platform::BlendMode::Alpha, ownHighlight ? 255 : 200);
  // Ids 21 to 28 map to buttons 0 to 7.
  if (s.hovered >= kFirstButtonId && s.hovered < kFirstButtonId + 8)
    CopyRect(Button(s.hovered - kFirstButtonId), highlight);
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  // The active tab is marked only in normal mode, and only when the layout has both view buttons.
  if (s.mode == SaveMode::Normal && Button(SaveButton::SaveView).w > 0 &&
      Button(SaveButton::LoadView).w > 0)
    CopyRect(Button(s.view == SaveView::Save ? SaveButton::SaveView : SaveButton::LoadView), sheet);
  if (!l.thumbInSlot && s.preview >= 0)
    platform::DrawImage(ox + l.thumbX, oy + l.thumbY, s.preview, true);
  if (!ownHighlight) platform::SetDrawBlend(platform::BlendMode::Alpha, 150);
  const int pages = static_cast<int>(l.pageButtons.size());
  // The current page is skipped because its button was already copied at the start. Hovered id 3
  // means index 2.
  if (s.hovered >= 1 && s.hovered <= pages && s.hovered - 1 != s.page)
    CopyRect(l.pageButtons[static_cast<size_t>(s.hovered - 1)], highlight);
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  // The mode marks come last, at full alpha, so they cover a hover highlight on the same button.
  switch (s.mode) {
    case SaveMode::Delete: {
      // A configured delete rectangle is shown steadily, its corners turned into a size (x1 40 and
      // x2 100 give w 60); otherwise the Delete button itself blinks.
      const ScreenElement& d = SystemSettings.saveDeleteRect;
      if (d.present && d.x1 > 0)
        CopyRect({d.x1, d.y1, d.x2 - d.x1, d.y2 - d.y1}, sheet);
      else if (Blinking())
        CopyRect(Button(SaveButton::Delete), sheet);
      break;
    }
    case SaveMode::CopySource:
      CopyRect(Button(SaveButton::Copy), sheet);
      break;
    case SaveMode::MoveSource:
      CopyRect(Button(SaveButton::Move), sheet);
      break;
    case SaveMode::CopyTarget:
      if (Blinking()) CopyRect(Button(SaveButton::Copy), sheet);
      break;
    case SaveMode::MoveTarget:
      if (Blinking()) CopyRect(Button(SaveButton::Move), sheet);
      break;
    default:
      break;
  }
}

}  // namespace orvo
