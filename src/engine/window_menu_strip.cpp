// The window menu's strip: its layout, its picture, and the pointer and keys
// over it. The strip is kMenuStripHeight rows above the game screen; an open
// drop-down hangs below it, over the top of the game screen.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/window_menu.h"
#include "platform/backends/backend.h"
#include "platform/backends/key_codes.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "platform/render/soft_ops.h"
#include "state/engine/global.h"
#include "text/system_text.h"

namespace orvo {

namespace {

namespace I = WindowMenuItem;

// The top byte is alpha, as DrawLabel's masks read it, so every colour here is opaque.
constexpr uint32_t kStripColour = 0xFFECECEC;
constexpr uint32_t kEdgeColour = 0xFFA8A8A8;
constexpr uint32_t kTextColour = 0xFF000000;
constexpr uint32_t kGreyedColour = 0xFF989898;
constexpr uint32_t kHighlightColour = 0xFF3030C0;
constexpr uint32_t kHighlightTextColour = 0xFFFFFFFF;
constexpr int kFirstItemX = 4;
constexpr int kItemPadding = 8;  // each side of a label
// Width of one CP932 byte on the strip: a half-width character is one byte and a full-width one
// two, so 8 and 16 pixels.
constexpr int kHalfWidthPixels = 8;

// Indexed by the WindowMenuItem values, so the order must follow that enum. An item added there
// without a label here would leave a null pointer for Label to convert.
const char* const kLabelsUtf8[I::Count] = {
    "ゲーム終了", "タイトルへ戻る", "セーブ", "ロード",   "設定",
    "最大化",     "標準サイズ",     "終了",   "回想終了",
};

// Converts all labels on the first call and keeps them, so the returned reference stays valid. A
// label that fails to convert becomes an empty string and keeps its place, so the later indices do
// not shift.
const std::string& Label(int item) {
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> v;
    for (const char* utf8 : kLabelsUtf8) v.push_back(platform::Utf8ToCp932(utf8).value_or(""));
    return v;
  }();
  return labels[static_cast<size_t>(item)];
}

// Counts bytes, not characters: "セーブ" is three full-width characters, 6 bytes, so 48 pixels.
int LabelWidth(int item) { return static_cast<int>(Label(item).size()) * kHalfWidthPixels; }

bool Present(int item) { return WindowMenu.items[static_cast<size_t>(item)].present; }

struct Slot {
  int item = -1;
  int x = 0, width = 0;
};

// The top-level items present, left to right.
std::vector<Slot> StripSlots() {
  // Worked out afresh from the present flags on each call, so drawing, hit testing and key
  // movement share one layout. With "ゲーム終了" first, its slot starts at 4 and is 80 + 16 = 96 wide,
  // so the next starts at 100.
  std::vector<Slot> slots;
  int x = kFirstItemX;
  for (int item = 0; item < I::Count; ++item) {
    if (item == I::EndReplay || !Present(item)) continue;
    const int width = LabelWidth(item) + 2 * kItemPadding;
    slots.push_back({item, x, width});
    x += width;
  }
  return slots;
}

// Zero rows means no drop-down is open. The height adds one pixel of outline above and below, so
// one row gives 22.
struct DropDown {
  int x = 0, width = 0, rows = 0;
  int height() const { return rows * kMenuDropDownRowHeight + 2; }
};

// The drop-down of "終了": its one entry "回想終了".
DropDown EndDropDown() {
  DropDown d;
  if (!WindowMenu.dropDownOpen || !Present(I::EndReplay)) return d;
  for (const Slot& s : StripSlots()) {
    if (s.item != I::End) continue;
    d.x = s.x;
    // Usually the entry decides: "回想終了" needs 64 + 24 = 88 pixels, while the slot of "終了" is only
    // 32 + 16 = 48.
    d.width = std::max(s.width, LabelWidth(I::EndReplay) + 3 * kItemPadding);
    d.rows = 1;
  }
  return d;
}

bool AnyItemPresent() {
  return std::any_of(WindowMenu.items.begin(), WindowMenu.items.end(),
                     [](const WindowMenuEntry& e) { return e.present; });
}

// Coverage of the system font, taken as alpha under one colour.
void DrawLabel(platform::SoftImage& image, int item, int x, int y, uint32_t colour) {
  const std::string& text = Label(item);
  platform::SoftImage glyphs;
  glyphs.width = LabelWidth(item) + 2 * kHalfWidthPixels;
  glyphs.height = kSystemGlyphSide;
  glyphs.pixels.assign(static_cast<size_t>(glyphs.width) * glyphs.height, 0u);
  if (!DrawSystemText(glyphs, text, 0, 0, 0xFFFFFFFF, glyphs.width)) return;
  // Keeps each pixel's alpha from the white text and swaps in the label's colour, so the glyph
  // edges blend smoothly.
  for (uint32_t& p : glyphs.pixels) p = (p & 0xFF000000u) | (colour & 0x00FFFFFFu);
  (void)platform::BlendOnto(image, glyphs, x, y);
}

void DrawItem(platform::SoftImage& image, int item, int x, int y, int width, int height) {
  const bool usable = WindowMenuItemUsable(item);
  // While the drop-down is open the highlight has moved to "回想終了", so "終了" needs its own condition
  // to stay lit.
  const bool lit =
      usable && (WindowMenu.hovered == item || (item == I::End && WindowMenu.dropDownOpen));
  if (lit) (void)platform::FillSoftImageRect(image, x, y, x + width, y + height, kHighlightColour);
  const uint32_t colour = !usable ? kGreyedColour : lit ? kHighlightTextColour : kTextColour;
  DrawLabel(image, item, x + kItemPadding, y + (height - kSystemGlyphSide) / 2, colour);
}

platform::SoftImage DrawStrip() {
  platform::SoftImage image;
  const DropDown drop = EndDropDown();
  // Falls back to the frame's width while the game width is not set, and never goes below one
  // pixel.
  image.width =
      std::max(1, ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : platform::Frame().width);
  image.height = kMenuStripHeight + (drop.rows > 0 ? drop.height() : 0);
  // Starts at alpha 0, so the area beside an open drop-down stays transparent.
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0u);
  (void)platform::FillSoftImageRect(image, 0, 0, image.width, kMenuStripHeight, kStripColour);
  (void)platform::FillSoftImageRect(image, 0, kMenuStripHeight - 1, image.width, kMenuStripHeight,
                                    kEdgeColour);
  // Items fill rows 1 to 19 of the 22, which keeps a highlight off the edge line in row 21.
  for (const Slot& s : StripSlots()) DrawItem(image, s.item, s.x, 1, s.width, kMenuStripHeight - 3);
  if (drop.rows > 0) {
    const int top = kMenuStripHeight;
    (void)platform::FillSoftImageRect(image, drop.x, top, drop.x + drop.width, top + drop.height(),
                                      kStripColour);
    (void)platform::OutlineSoftImageRect(image, drop.x, top, drop.x + drop.width,
                                         top + drop.height(), kEdgeColour);
    DrawItem(image, I::EndReplay, drop.x + 1, top + 1, drop.width - 2, kMenuDropDownRowHeight);
  }
  return image;
}

// Changes the record only; the caller must redraw. Chosen marks are kept, since the poll has yet
// to read them.
void CloseStrip() {
  WindowMenu.hovered = -1;
  WindowMenu.dropDownOpen = false;
  WindowMenu.focused = false;
}

void Choose(int item) {
  WindowMenu.items[static_cast<size_t>(item)].chosen = true;
  CloseStrip();
}

void OpenEndDropDown() {
  WindowMenu.dropDownOpen = true;
  // The focus is set too, so the strip stays modal when Esc or Up closes only the drop-down.
  WindowMenu.focused = true;
  WindowMenu.hovered = I::EndReplay;
}

// The next top-level item present, `step` 1 right or -1 left, wrapping.
int NextItem(int from, int step) {
  const std::vector<Slot> slots = StripSlots();
  if (slots.empty()) return -1;
  const int at = static_cast<int>(
      std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.item == from; }) -
      slots.begin());
  const int count = static_cast<int>(slots.size());
  // An item without a slot, such as -1, leads to the first slot. Otherwise adding the count keeps
  // the remainder from going negative: with five slots, left from 0 gives (0 - 1 + 5) % 5 = 4.
  const int next = at >= count ? 0 : (at + step + count) % count;
  return slots[static_cast<size_t>(next)].item;
}

}  // namespace

int WindowMenuItemAt(int x, int y) {
  if (y >= -kMenuStripHeight && y < 0) {
    for (const Slot& s : StripSlots())
      if (x >= s.x && x < s.x + s.width) return s.item;
    return -1;
  }
  // Row 22 of the strip picture, where the drop-down begins, is y 0 of the game screen.
  const DropDown drop = EndDropDown();
  if (drop.rows > 0 && y >= 0 && y < drop.height() && x >= drop.x && x < drop.x + drop.width)
    return I::EndReplay;
  return -1;
}

void RefreshWindowMenuStrip() {
  const platform::Backend& backend = platform::ActiveBackend();
  if (!AnyItemPresent()) {
    // Without this a focus left over from the old items would keep WindowMenuModal true and
    // swallow keys with nothing on show.
    CloseStrip();
    WindowMenu.strip = {};
    if (backend.setMenuStrip) backend.setMenuStrip(nullptr, 0);
    return;
  }
  WindowMenu.strip = DrawStrip();
  if (backend.setMenuStrip) backend.setMenuStrip(&WindowMenu.strip, kMenuStripHeight);
}

bool WindowMenuModal() { return WindowMenu.focused || WindowMenu.dropDownOpen; }

void PressOnWindowMenu(int buttons) {
  const int item = WindowMenuItemAt(InputState.mouseX, InputState.mouseY);
  // Any button toggles the drop-down of "終了"; the other items need bit 0 of the buttons. A press
  // on a greyed item changes nothing, and one outside all items closes the strip.
  if (item == I::End && WindowMenuItemUsable(I::End)) {
    if (WindowMenu.dropDownOpen) {
      CloseStrip();
    } else {
      OpenEndDropDown();
    }
  } else if (item >= 0 && (buttons & 1) != 0 && WindowMenuItemUsable(item)) {
    Choose(item);
  } else if (item < 0) {
    CloseStrip();
  }
  RefreshWindowMenuStrip();
}

void HoverOnWindowMenu() {
  int item = WindowMenuItemAt(InputState.mouseX, InputState.mouseY);
  // Also asked with -1 when nothing lies under the pointer, so WindowMenuItemUsable has to answer
  // for that value.
  if (!WindowMenuItemUsable(item)) item = -1;
  // Away from the strip the keyboard's item keeps its highlight.
  if (item < 0 && WindowMenuModal()) return;
  // Pointer moves within one item skip the redraw.
  if (item == WindowMenu.hovered) return;
  WindowMenu.hovered = item;
  RefreshWindowMenuStrip();
}

int KeyOnWindowMenu(int code) {
  using namespace platform;
  if (!WindowMenuModal()) {
    if (code != kKeyF10 || !AnyItemPresent()) return 0;
    WindowMenu.focused = true;
    WindowMenu.hovered = NextItem(-1, 1);
    RefreshWindowMenuStrip();
    return 1;
  }
  const int hovered = WindowMenu.hovered;
  switch (code) {
    case kKeyF10:
      CloseStrip();
      break;
    case kKeyEscape:
      if (WindowMenu.dropDownOpen) {
        WindowMenu.dropDownOpen = false;
        WindowMenu.hovered = I::End;
      } else {
        CloseStrip();
      }
      break;
    case kKeyLeft:
    case kKeyRight:
      WindowMenu.dropDownOpen = false;
      // "回想終了" has no slot of its own, so movement counts from "終了"; otherwise NextItem would jump
      // to the first item.
      WindowMenu.hovered =
          NextItem(hovered == I::EndReplay ? I::End : hovered, code == kKeyLeft ? -1 : 1);
      break;
    case kKeyUp:
      if (WindowMenu.dropDownOpen) {
        WindowMenu.dropDownOpen = false;
        WindowMenu.hovered = I::End;
      }
      break;
    case kKeyDown:
    case kKeyReturn:
    case kKeyNumpadEnter:
      if (hovered == I::End && WindowMenuItemUsable(I::End)) {
        OpenEndDropDown();
      } else if (code != kKeyDown && WindowMenuItemUsable(hovered)) {
        Choose(hovered);
      }
      break;
    default:
      break;
  }
  RefreshWindowMenuStrip();
  return 1;
}

}  // namespace orvo
