#pragma once
// The game's own menus drawn into the game screen: the right-button menu at
// the pointer and the bar menu along the top edge in the full-screen modes.
// GameState.sideMenuState names the open one (SideMenu). The right button's
// action during play follows the setting G rightButtonAction: 0 this menu,
// 1 hide the window, 2 skip, 3 the configuration's choice, 4 panic.
// Positions are game-screen pixels; drawing adds the screen origin.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/engine/call_up.h"

namespace orvo {

inline constexpr int kMaxMenuItems = 7;
inline constexpr int kRightMenuWidth = 80;
inline constexpr int kMenuRowHeight = 20;
inline constexpr int kBarHeight = 24;
inline constexpr int kBarItemWidth = 120;

inline constexpr int kSideButtonCount = 17;
inline constexpr int kSideSlideFrames = 8;

struct MenuRecord {
  std::array<bool, kMaxMenuItems> enabled{};
  // The side menu: each button's availability, the button pressed and not
  // yet released (1-based, 0 none), the slide-in frames left, the hover and
  // pressed pictures (owned).
  std::array<bool, kSideButtonCount> available{};
  int32_t pressed = 0;
  int32_t slide = 0;
  int32_t onImage = -1, clickImage = -1;
  int32_t panelWidth = 0, panelHeight = 0;
  int32_t itemCount = 0;
  int32_t softImage = -1, image = -1;  // owned
  int32_t hovered = 0;                 // 1-based item under the pointer, 0 none
  int32_t left = 0, top = 0;           // the right-button menu's place
};
extern MenuRecord Menu;

// One item as the state file shows it (text UTF-8, rectangle in game pixels).
struct MenuItemView {
  std::string textUtf8;
  bool enabled = false, hovered = false;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// What the menus do in the layers above: the save, load and configuration
// screens opened, the window screen mode taken.
struct MenuUpcallTable {
  void (*openSaveScreen)() = nullptr;
  void (*openLoadScreen)() = nullptr;
  void (*openConfigScreen)() = nullptr;
  void (*windowScreenMode)() = nullptr;
  // The side menu's: a screen mode switch, the window back to its standard
  // size, one frame composed (before the save screen takes its picture).
  void (*switchScreenMode)(int mode) = nullptr;
  void (*standardWindowSize)() = nullptr;
  void (*composeFrame)() = nullptr;
};
extern MenuUpcallTable MenuUpcalls;

// The menus' part of the press router: 1 when the press was taken.
int MenuPress(int buttons);
void MenuRelease();
// The pointer moved: the open menu's hover; with none open, the bar menu
// opened when the pointer reaches the top rows in a full-screen mode.
void MenuHover();
// Opens menu state 1 (at the pointer), 2 or 3 (the side menu of the system
// settings, refused over the backlog, configuration and save screens, in
// title mode 1 and while an effect runs); CloseMenu closes any.
void OpenMenu(int state);
void CloseMenu();
// Called by the frame composition every frame.
void DrawMenu();
// Image handle made again after a loss.
void RebuildMenuImage();
// The open menu's items (empty with none open).
std::vector<MenuItemView> MenuItems();

}  // namespace orvo
