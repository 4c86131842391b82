#pragma once
// The side menu's part of the menus (menus.cpp dispatches to it).
#include <vector>

#include "system/menus.h"

namespace orvo {

// The trigger rectangle of SIDE_MENU (x1, y1, x2, y2 in game pixels).
bool InsideSideTrigger(int x, int y);
// Availability, the composed panel and its pictures; false when refused.
bool OpenSideMenu();
void SideMenuHover();
// The loaded pictures let go (every close).
void ReleaseSidePictures();
void RunSideButton(int button);
void DrawSideMenu();
// The panel and its hover and pressed pictures made again.
void RemakeSidePictures();
std::vector<MenuItemView> SideMenuItems();

}  // namespace orvo
