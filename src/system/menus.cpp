/*
 * Opens, draws and answers the right-button menu and the top bar, and hands the side menu's work
 * to its own functions. OpenMenu records the state in GameState.sideMenuState and fills Menu;
 * hover, press and drawing then branch on that state. The right-button menu and the bar are
 * painted whole into a soft image on opening and whenever the hovered item changes, and DrawMenu
 * only shows the result. Items count from 1, with 0 for none.
 */
#include "system/menus.h"

#include <algorithm>
#include <string_view>

#include "graphics/upcalls.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "system/confirm_panel.h"
#include "system/side_menu_internal.h"
#include "system/system_settings.h"
#include "text/message_window.h"
#include "text/system_text.h"
#include "text/upcalls.h"

namespace orvo {

MenuRecord Menu;
MenuUpcallTable MenuUpcalls;

namespace {

// The right-button menu's items; the last two only with a quick-save page.
namespace RightItem {
// Each number is the item's index in kRightItems plus one, and Menu.hovered and Menu.enabled are
// matched the same way, so the orders must agree.
enum : int { Hide = 1, Skip, Auto, Log, QuickSave, QuickLoad };
}
// The bar menu's items; the seventh only during scene replay.
namespace BarItem {
// Must stay contiguous up to kMaxMenuItems, because SetEnabling loops from Save to the last item.
enum : int { Quit = 1, Title, Save, Load, Config, Window, EndReplay };
}

constexpr const char* kRightItems[] = {"窓消", "スキップ", "オート",
                                       "ログ", "Ｑセーブ", "Ｑロード"};
constexpr const char* kBarItems[] = {"ゲーム終了", "タイトルヘ", "セーブ",    "ロード",
                                     "設定",       "ウィンドウ", "回想を終了"};

constexpr uint32_t kMenuFill = 0xC0C0C0C0u;  // (192, 192, 192) at alpha 192
constexpr uint32_t kBlack = 0xFF000000u, kGrey = 0xFF808080u, kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRightHoverFill = 0xFF3030FFu, kBarHoverFill = 0xFF3030C0u;
constexpr int kRightTextWidth = 118, kBarTextWidth = 90;
// The hover strip holds seven items of 120 pixels: 16 + 7 * 120 - 1 = 855.
constexpr int kBarFirstX = 16, kBarLastX = 855;

// The item tables are UTF-8 and are converted just before drawing. A text that cannot be converted
// becomes empty.
std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8).value_or(""); }

const char* ItemText(int state, int i) {
  return state == SideMenu::Bar ? kBarItems[i] : kRightItems[i];
}

bool HasQuickSavePage() { return Config.saveScreen.quickSavePage != 0; }

// Resetting the handles to -1 matters because DrawPicture releases on each repaint and must not
// delete the same handles again.
void ReleaseImages() {
  platform::DeleteImageHandle(Menu.image);
  platform::DeleteSoftImage(Menu.softImage);
  platform::DeleteImageHandle(Menu.onImage);
  platform::DeleteImageHandle(Menu.clickImage);
  Menu.image = Menu.softImage = Menu.onImage = Menu.clickImage = -1;
}

// Starts with every item on and switches off what the current state forbids. saveControl is
// cumulative: 1 blocks saving, 2 also loading, 3 also the configuration on the bar. This runs only
// when a menu opens, so later changes show at the next opening.
void SetEnabling(int state) {
  Menu.enabled.fill(true);
  const int32_t saveControl = SystemFlags[S::saveControl];
  const bool titleMode = GameState.titleMode == TitleModeValue::TitleScreen;
  auto disable = [](int item) { Menu.enabled[static_cast<size_t>(item - 1)] = false; };
  if (state == SideMenu::RightButton) {
    if (saveControl >= 1) disable(RightItem::QuickSave);
    if (saveControl >= 2) disable(RightItem::QuickLoad);
    const bool unreadLimited =
        SystemFlags[S::lastLineRead] == 0 && Variables.g[G::skipUnreadMode] < 2;
    if (unreadLimited || titleMode) disable(RightItem::Skip);
    return;
  }
  if (saveControl >= 1) disable(BarItem::Save);
  if (saveControl >= 2) disable(BarItem::Load);
  if (saveControl >= 3) disable(BarItem::Config);
  if (titleMode) disable(BarItem::Title);
  // Over the configuration or save screen only Quit and, outside title mode, Title remain
  // available.
  const int32_t o = GameState.overlayScreen;
  if (o == OverlayScreen::Config || o == OverlayScreen::SaveLoad)
    for (int item = BarItem::Save; item <= kMaxMenuItems; ++item) disable(item);
}

// The menu's picture with the hovered item's band.
void DrawPicture() {
  const int state = GameState.sideMenuState;
  const bool bar = state == SideMenu::Bar;
  const int n = Menu.itemCount;
  const int w = bar ? std::max(ScreenInfo.gameWidth, 1) : kRightMenuWidth;
  // The 2 extra rows hold the top and bottom border lines: six items make a picture 122 high.
  const int h = bar ? kBarHeight : kMenuRowHeight * n + 2;
  ReleaseImages();
  Menu.softImage = platform::CreateSoftImage(w, h, true);
  platform::SoftImage* image = platform::GetSoftImage(Menu.softImage);
  // Without a soft image Menu.image stays -1, and DrawMenu then shows nothing.
  if (image == nullptr) return;
  std::fill(image->pixels.begin(), image->pixels.end(), kMenuFill);
  // The far edges are excluded and everything is clipped to the picture: on a bar 800 wide the
  // seventh item's band, 720 to 840, is cut at 800.
  auto fill = [&](int x1, int y1, int x2, int y2, uint32_t c) {
    for (int y = std::max(y1, 0); y < std::min(y2, h); ++y)
      for (int x = std::max(x1, 0); x < std::min(x2, w); ++x)
        image->pixels[static_cast<size_t>(y) * w + x] = c;
  };
  if (!bar) {
    fill(0, 0, w, 1, kBlack);
    fill(0, h - 1, w, h, kBlack);
    fill(0, 0, 1, h, kBlack);
    fill(w - 1, 0, w, h, kBlack);
  }
  for (int i = 0; i < n; ++i) {
    const bool hovered = Menu.hovered == i + 1;
    uint32_t colour = Menu.enabled[static_cast<size_t>(i)] ? kBlack : kGrey;
    // In the right-button menu the band stays inside the border, covering columns 1 to 78 and, for
    // the first item, rows 1 to 20.
    if (hovered) {
      colour = kWhite;
      if (bar)
        fill(kBarItemWidth * i, 0, kBarItemWidth * i + kBarItemWidth, kBarHeight, kBarHoverFill);
      else
        fill(1, kMenuRowHeight * i + 1, 79, kMenuRowHeight * i + 21, kRightHoverFill);
    }
    const std::string text = Cp932(ItemText(state, i));
    if (bar)
      (void)DrawSystemText(*image, text, kBarItemWidth * i + kBarFirstX, 4, colour, kBarTextWidth);
    else
      (void)DrawSystemText(*image, text, 8, kMenuRowHeight * i + 4, colour, kRightTextWidth);
  }
  Menu.image = platform::MakeImageHandle(Menu.softImage);
}

void SetHovered(int item) {
  if (item == Menu.hovered) return;
  Menu.hovered = item;
  DrawPicture();
}

// Relies on the order of the GameMode values: Script to Gallery counts as play, except Battle.
bool InPlayModes() {
  return GameState.gameMode >= GameMode::Script && GameState.gameMode <= GameMode::Gallery &&
         GameState.gameMode != GameMode::Battle;
}

// The right button with no menu open, during play.
int RightButtonInPlay() {
  if (GameState.effectBusy == EffectBusy::Uncuttable ||
      GameState.confirmKind != ConfirmKind::None || GameState.manpuHold != 0)
    return 0;
  // While skip or auto mode runs, the press is spent on stopping it; the configured action takes
  // another press.
  if (MessageState.skip != 0 || MessageState.autoMode != 0) {
    MessageState.skip = 0;
    SystemFlags[S::skipHeld] = 0;
    MessageState.autoMode = 0;
    UpdateButtonHover();
    return 1;
  }
  switch (Variables.g[G::rightButtonAction]) {
    case 0:
      if (SystemFlags[S::saveControl] == 3) return 0;
      OpenMenu(SideMenu::RightButton);
      return 1;
    case 1:
      QuickButtonAction(QuickAction::Hide);
      return 1;
    case 2:
      QuickButtonAction(QuickAction::Skip);
      return 1;
    case 3:
      switch (Config.rightButtonChoice) {
        case 0:
          QuickButtonAction(QuickAction::Config);
          return 1;
        case 1:
          QuickButtonAction(QuickAction::Panic);
          return 1;
        case 2:
          QuickButtonAction(QuickAction::Auto);
          return 1;
        default:
          return 0;
      }
    case 4:
      QuickButtonAction(QuickAction::Panic);
      return 1;
    default:
      return 0;
  }
}

// Item 0, from a press with no enabled row under the pointer, falls to the default and does
// nothing.
void RunRightItem(int item) {
  switch (item) {
    case RightItem::Hide:
      QuickButtonAction(QuickAction::Hide);
      break;
    case RightItem::Skip:
      QuickButtonAction(QuickAction::Skip);
      break;
    case RightItem::Auto:
      QuickButtonAction(QuickAction::Auto);
      break;
    case RightItem::Log:
      QuickButtonAction(QuickAction::Backlog);
      break;
    case RightItem::QuickSave:
      if (CallUp(TextUpcalls.quickSave)) OpenConfirmOfKind(ConfirmKind::QuickSaveNotice);
      break;
    case RightItem::QuickLoad:
      CallUp(TextUpcalls.quickLoad);
      break;
    default:
      break;
  }
}

// Quit, Title and EndReplay go through OpenConfirm, which asks first, or in title mode NoGame
// carries out the last two at once.
void RunBarItem(int item) {
  switch (item) {
    case BarItem::Quit:
      OpenConfirmOfKind(ConfirmKind::Quit);
      break;
    case BarItem::Title:
      OpenConfirmOfKind(ConfirmKind::Title);
      break;
    case BarItem::Save:
      CallUp(MenuUpcalls.openSaveScreen);
      break;
    case BarItem::Load:
      CallUp(MenuUpcalls.openLoadScreen);
      break;
    case BarItem::Config:
      CallUp(MenuUpcalls.openConfigScreen);
      break;
    case BarItem::Window:
      CallUp(MenuUpcalls.windowScreenMode);
      break;
    case BarItem::EndReplay:
      OpenConfirmOfKind(ConfirmKind::ReplayEnd);
      break;
    default:
      break;
  }
}

}  // namespace

void OpenMenu(int state) {
  if (state == SideMenu::Side) {
    CloseMenu();
    // When the side menu refuses to open, the second close puts the record and the state back to
    // empty.
    if (!OpenSideMenu()) CloseMenu();
    return;
  }
  if (state != SideMenu::RightButton && state != SideMenu::Bar) return;
  // Closing first releases the old pictures before Menu is filled anew. It may also switch the
  // window menu on, so it must precede the call that switches it off.
  CloseMenu();
  // Set before painting, since DrawPicture reads this state to choose the layout and texts.
  GameState.sideMenuState = state;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  if (state == SideMenu::RightButton) {
    // The quick-save items come last, so leaving them out shortens the menu without renumbering
    // the others.
    Menu.itemCount = HasQuickSavePage() ? 6 : 4;
    const int h = kMenuRowHeight * Menu.itemCount;
    // Keeps the menu from running past the right edge: in a game 800 wide it starts at 720 at
    // most.
    Menu.left = std::min(InputState.mouseX, ScreenInfo.gameWidth - kRightMenuWidth);
    Menu.top = std::min(InputState.mouseY, ScreenInfo.gameHeight + 2 - h);
  } else {
    Menu.itemCount = InReplay() ? 7 : 6;
  }
  SetEnabling(state);
  Menu.hovered = 0;
  DrawPicture();
}

// Can be called with nothing open. The old state is read before the reset so that the window menu
// is switched on only if a menu was open; otherwise a needless close would enable it under a
// confirmation panel.
void CloseMenu() {
  ReleaseImages();
  ReleaseSidePictures();
  const bool wasOpen = GameState.sideMenuState != SideMenu::None;
  Menu = MenuRecord{};
  GameState.sideMenuState = SideMenu::None;
  if (wasOpen) CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
}

void MenuHover() {
  const int x = InputState.mouseX, y = InputState.mouseY;
  switch (GameState.sideMenuState) {
    case SideMenu::RightButton: {
      const bool inside = x >= Menu.left && x < Menu.left + kRightMenuWidth && y >= Menu.top &&
                          y < Menu.top + kMenuRowHeight * Menu.itemCount + 2;
      int item = 0;
      if (inside) {
        // The two border rows let row reach itemCount: with four items, y - Menu.top = 81 gives
        // row 4, which the next test rejects. A disabled row counts as no item.
        const int row = (y - Menu.top) / kMenuRowHeight;
        if (row < Menu.itemCount && Menu.enabled[static_cast<size_t>(row)]) item = row + 1;
      }
      SetHovered(item);
      return;
    }
    case SideMenu::Bar: {
      // Leaving its 24 rows closes the bar, whereas the right-button menu stays open and only
      // loses its hover.
      if (y < 0 || y >= kBarHeight) {
        CloseMenu();
        return;
      }
      int item = 0;
      if (x >= kBarFirstX && x <= kBarLastX) {
        // x = 300 gives (300 - 16) / 120 = 2, so item 3. With six items, 736 to 855 gives index 6
        // and no item.
        const int i = (x - kBarFirstX) / kBarItemWidth;
        if (i < Menu.itemCount && Menu.enabled[static_cast<size_t>(i)]) item = i + 1;
      }
      SetHovered(item);
      return;
    }
    case SideMenu::Side:
      SideMenuHover();
      return;
    case SideMenu::None:
      if (SystemSettings.sideMenuOn && InsideSideTrigger(x, y) &&
          GameState.confirmKind == ConfirmKind::None) {
        OpenMenu(SideMenu::Side);
        return;
      }
      if ((Registry.screenMode == ScreenMode::FullScreen ||
           Registry.screenMode == ScreenMode::Maximised) &&
          y >= 0 && y < kBarHeight && GameState.confirmKind == ConfirmKind::None) {
        // The state is Bar after this, so the nested call takes the bar case and goes no deeper.
        OpenMenu(SideMenu::Bar);
        MenuHover();  // the item the pointer reached the bar on
      }
      return;
    default:
      return;
  }
}

int MenuPress(int buttons) {
  switch (GameState.sideMenuState) {
    case SideMenu::None:
      if ((buttons & 2) == 0 || !InPlayModes() ||
          SystemFlags[S::playContext] == PlayContext::NoGame ||
          GameState.overlayScreen != OverlayScreen::None)
        return 0;
      return RightButtonInPlay();
    case SideMenu::RightButton: {
      // Any press closes this menu, but only the left button runs the item. The number is copied
      // first because CloseMenu clears Menu.hovered.
      const int item = Menu.hovered;
      CloseMenu();
      if ((buttons & 1) != 0) RunRightItem(item);
      return 1;
    }
    case SideMenu::Bar: {
      const int item = Menu.hovered;
      if ((buttons & 1) == 0 || item == 0) return 0;
      // Must come before the action: closing switches the window menu on, and a confirmation panel
      // opened by the item then switches it off again.
      CloseMenu();
      RunBarItem(item);
      return 1;
    }
    case SideMenu::Side:
      // The press only remembers the button, and MenuRelease runs it. With nothing hovered 0 is
      // stored, and the release does nothing.
      if ((buttons & 1) != 0) Menu.pressed = Menu.hovered;
      return 1;
    default:
      return 0;
  }
}

void MenuRelease() {
  if (GameState.sideMenuState != SideMenu::Side || Menu.pressed == 0) return;
  // Copied because CloseMenu clears it before the action runs.
  const int button = Menu.pressed;
  CloseMenu();
  RunSideButton(button);
}

void DrawMenu() {
  if (GameState.sideMenuState == SideMenu::Side) {
    DrawSideMenu();  // slides in even without its pictures
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
    return;
  }
  if (Menu.image < 0) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (GameState.sideMenuState == SideMenu::RightButton)
    platform::DrawImage(ScreenInfo.originX + Menu.left, ScreenInfo.originY + Menu.top, Menu.image,
                        true);
  else if (GameState.sideMenuState == SideMenu::Bar)
    platform::DrawImage(ScreenInfo.originX, 0, Menu.image, true);
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

// The soft image still holds the painted menu, so a new handle needs no repaint.
void RebuildMenuImage() {
  platform::DeleteImageHandle(Menu.image);
  Menu.image = Menu.softImage >= 0 ? platform::MakeImageHandle(Menu.softImage) : -1;
  if (GameState.sideMenuState == SideMenu::Side) RemakeSidePictures();
}

std::vector<MenuItemView> MenuItems() {
  std::vector<MenuItemView> items;
  const int state = GameState.sideMenuState;
  if (state == SideMenu::Side) return SideMenuItems();
  if (state != SideMenu::RightButton && state != SideMenu::Bar) return items;
  for (int i = 0; i < Menu.itemCount; ++i) {
    MenuItemView v;
    v.textUtf8 = ItemText(state, i);
    v.enabled = Menu.enabled[static_cast<size_t>(i)];
    v.hovered = Menu.hovered == i + 1;
    if (state == SideMenu::Bar) {
      // Filled by position: text, enabled, hovered, x, y, w, h. Reordering the fields of
      // MenuItemView would mix these up.
      v = {v.textUtf8, v.enabled, v.hovered, kBarItemWidth * i, 0, kBarItemWidth, kBarHeight};
    } else {
      // Each rectangle is a whole row: with Menu.top at 100, the third item lies at y 140.
      v = {v.textUtf8,      v.enabled,     v.hovered, Menu.left, Menu.top + kMenuRowHeight * i,
           kRightMenuWidth, kMenuRowHeight};
    }
    items.push_back(v);
  }
  return items;
}

}  // namespace orvo
