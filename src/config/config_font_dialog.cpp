// The configuration screen's font list (element 30): the installed fonts in
// a panel centred on the screen; a click chooses one, "適用終了" makes it the
// message font and builds the glyph atlas again, a right click closes the
// list and leaves the font as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config_screen.h"
#include "platform/fonts/fonts.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "state/engine/global.h"
#include "text/atlas.h"

namespace orvo {

// One dialog at a time. The saved fields hold the font at opening, chosen and bold the selection
// so far; Registry keeps the old font until Apply.
FontDialogState FontDialog;

namespace {

constexpr int kColumnWidth = 200, kRowHeight = 20, kListTop = 32, kTextSize = 16;
constexpr int kMinWidth = 400;
constexpr uint32_t kPanel = 0xD0404040;  // (64, 64, 64) at alpha 208
constexpr uint32_t kHoverColour = 0xFFFFFF00, kChosenColour = 0xFF00FF00, kPlainColour = 0xFFD0D0D0;

// The hit codes share the hovered field with the row numbers of the list, so they must stay
// outside 0 to kFontsPerPage - 1.
struct TopItem {
  int32_t hit;
  int x, width;
  const char* utf8;
};
constexpr TopItem kTopItems[] = {{FontDialogHit::Bold, 250, 36, "太字"},
                                 {FontDialogHit::Apply, 290, 64, "適用終了"},
                                 {FontDialogHit::Previous, 356, 16, "←"},
                                 {FontDialogHit::Next, 374, 16, "→"}};
constexpr int kTopY = 4;

// Rounds up, so one name more than a full page gives 2 pages. An empty list still counts as 1,
// which keeps the page steps in ClickFontDialog from dividing by zero.
int PageCount() {
  const int n = static_cast<int>(FontDialog.names.size());
  return std::max(1, (n + kFontsPerPage - 1) / kFontsPerPage);
}
bool HasArrows() { return FontDialog.names.size() > static_cast<size_t>(kFontsPerPage); }

// The name at index i of the current page, or nullptr.
const std::string* NameOnPage(int i) {
  // A negative i wraps to a huge number here, so the range of i is tested before the index is
  // used.
  const size_t at = static_cast<size_t>(FontDialog.page * kFontsPerPage + i);
  return i >= 0 && i < kFontsPerPage && at < FontDialog.names.size() ? &FontDialog.names[at]
                                                                     : nullptr;
}

// Paints the whole panel into the soft image and then makes a new drawing handle from it. It has
// to run after each change of page, hover or choice, since DrawFontDialog only shows the finished
// handle.
void Redraw() {
  FontDialogState& d = FontDialog;
  platform::SoftImage* image = platform::GetSoftImage(d.soft);
  if (!image) return;
  std::fill(image->pixels.begin(), image->pixels.end(), kPanel);
  // The panel is lettered in the font saved at opening, so picking another name does not change
  // how the list looks.
  const platform::FontChoice font = platform::OpenFont(d.savedName, false);
  platform::TextStyle style;
  style.font = font.font;
  style.size = kTextSize;
  for (const TopItem& item : kTopItems) {
    if (!HasArrows() && (item.hit == FontDialogHit::Previous || item.hit == FontDialogHit::Next))
      continue;
    // The labels are UTF-8 literals while the font names are CP932, so the encoding is switched
    // between the two loops and set again for each label.
    style.encoding = platform::kTextUtf8;
    style.colour = d.hovered == item.hit                         ? kHoverColour
                   : (item.hit == FontDialogHit::Bold && d.bold) ? kChosenColour
                                                                 : kPlainColour;
    (void)platform::DrawText(*image, item.x, kTopY, item.utf8, style);
  }
  style.encoding = platform::kTextCp932;
  for (int i = 0; i < kFontsPerPage; ++i) {
    const std::string* name = NameOnPage(i);
    // The names fill a page without gaps, so the first missing one ends the list.
    if (!name) break;
    style.colour = d.hovered == i ? kHoverColour : *name == d.chosen ? kChosenColour : kPlainColour;
    (void)platform::DrawText(*image, (i / kFontRows) * kColumnWidth + 8,
                             kListTop + (i % kFontRows) * kRowHeight, *name, style);
  }
  // The old handle is deleted first, or each redraw would leave one behind.
  if (d.image >= 0) platform::DeleteImageHandle(d.image);
  d.image = platform::MakeImageHandle(d.soft);
}

void Apply() {
  FontDialogState& d = FontDialog;
  // Compared with the font at opening, so choosing another font and then the old one again does
  // not rebuild the atlas.
  const bool changed = d.chosen != d.savedName || (d.bold ? 1 : 0) != d.savedBold;
  Registry.fontName = d.chosen;
  Registry.fontBold = d.bold ? 1 : 0;
  // Must pass false: true would put the saved font back over the choice just written.
  CloseFontDialog(false);
  if (changed) (void)BuildGlyphAtlas();
}

}  // namespace

// The count is that of the whole list, not of the current page, so the panel keeps its width while
// paging.
int FontDialogColumns(size_t names) {
  if (names <= static_cast<size_t>(kFontRows)) return 1;
  return names < static_cast<size_t>(kFontsPerPage) ? 2 : 3;
}

void OpenFontDialog(std::vector<std::string> names) {
  // Frees the images of a list that is still open, without touching the font in Registry.
  CloseFontDialog(false);
  FontDialogState& d = FontDialog;
  d.names = std::move(names);
  d.open = true;
  d.page = 0;
  d.hovered = FontDialogHit::None;
  d.savedName = Registry.fontName;
  d.savedBold = Registry.fontBold;
  d.chosen = Registry.fontName;
  d.bold = Registry.fontBold != 0;
  // One or two columns give a panel 400 wide, three give 600.
  d.width = std::max(kMinWidth, FontDialogColumns(d.names.size()) * kColumnWidth);
  d.height = kListTop + kFontRows * kRowHeight + 8;
  d.x = (ScreenInfo.gameWidth - d.width) / 2;
  d.y = (ScreenInfo.gameHeight - d.height) / 2;
  d.soft = platform::CreateSoftImage(d.width, d.height, true);
  Redraw();
}

// May be called when nothing is open: handles of -1 are skipped, and the font is restored only if
// the list was open.
void CloseFontDialog(bool restore) {
  FontDialogState& d = FontDialog;
  if (d.image >= 0) platform::DeleteImageHandle(d.image);
  if (d.soft >= 0) platform::DeleteSoftImage(d.soft);
  d.image = d.soft = -1;
  if (d.open && restore) {
    Registry.fontName = d.savedName;
    Registry.fontBold = d.savedBold;
  }
  d.open = false;
}

void HoverFontDialog(int x, int y) {
  // The position is made relative to the panel. The hit stays None in the gap between the labels,
  // which end at 24, and the list, which begins at 32.
  FontDialogState& d = FontDialog;
  if (!d.open) return;
  const int px = x - d.x, py = y - d.y;
  int32_t hit = FontDialogHit::None;
  if (py >= kTopY && py < kTopY + kRowHeight) {
    for (const TopItem& item : kTopItems) {
      const bool arrow = item.hit == FontDialogHit::Previous || item.hit == FontDialogHit::Next;
      if ((!arrow || HasArrows()) && px >= item.x && px < item.x + item.width) hit = item.hit;
    }
  } else if (px >= 0 && py >= kListTop && py < kListTop + kFontRows * kRowHeight) {
    // The list fills column by column: at px 250 and py 75 the pointer is in column 1, row 2,
    // which is index kFontRows + 2.
    const int i = (px / kColumnWidth) * kFontRows + (py - kListTop) / kRowHeight;
    if (px / kColumnWidth < FontDialogColumns(d.names.size()) && NameOnPage(i)) hit = i;
  }
  // Redrawing only on a change spares repainting the panel while the pointer rests on one item.
  if (hit != d.hovered) {
    d.hovered = hit;
    Redraw();
  }
}

void ClickFontDialog(int buttons) {
  FontDialogState& d = FontDialog;
  if (!d.open) return;
  if (buttons & 2) {
    CloseFontDialog(true);
    return;
  }
  if (!(buttons & 1)) return;
  // Brings the hover up to date, so the click acts on what is under the pointer now.
  HoverFontDialog(InputState.mouseX, InputState.mouseY);
  const int pages = PageCount();
  switch (d.hovered) {
    case FontDialogHit::None:
      return;
    case FontDialogHit::Bold:
      d.bold = !d.bold;
      break;
    case FontDialogHit::Apply:
      Apply();
      // The images are gone after Apply, so the redraw below is skipped.
      return;
    case FontDialogHit::Previous:
      // Adding pages first avoids a negative remainder: page 0 of 3 goes to (0 + 3 - 1) % 3 = 2.
      d.page = (d.page + pages - 1) % pages;
      break;
    case FontDialogHit::Next:
      d.page = (d.page + 1) % pages;
      break;
    default:
      if (const std::string* name = NameOnPage(d.hovered)) d.chosen = *name;
      break;
  }
  Redraw();
}

void DrawFontDialog() {
  if (FontDialog.image >= 0)
    platform::DrawImage(ScreenInfo.originX + FontDialog.x, ScreenInfo.originY + FontDialog.y,
                        FontDialog.image, true);
}

}  // namespace orvo
