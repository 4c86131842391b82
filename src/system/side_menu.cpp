// The side menu: a panel of 17 picture buttons placed by the system
// settings (SIDE_MENU, SIDE_POS, SDB_*), opened when the pointer reaches its
// trigger rectangle and sliding in from the right over 8 frames. Its
// pictures "SIDEM_BASE" (the panel), "SIDEM_OFF" (an available button),
// "SIDEM_NONE" (an unavailable one), "SIDEM_ON" (hovered) and "SIDEM_CLICK"
// (pressed) are all of the panel's size; each button is its rectangle of
// them. A button acts on its release, after the menu has closed.
#include <algorithm>
#include <array>

#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "system/confirm_panel.h"
#include "system/side_menu_internal.h"
#include "system/system_settings.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo {

namespace {

namespace Button {
// Numbered from 1 so that 0 can stand for no button. The order is a rule: it matches kButtonNames
// and the rectangles in SystemSettings, both read at button - 1, and the ranges in SetAvailability
// run over it.
enum : int {
  Close = 1,
  End,
  Title,
  ViewerExit,
  PictureExit,
  Save,
  Load,
  QuickSave,
  QuickLoad,
  Backlog,
  Auto,
  Skip,
  Config,
  Window,
  FullScreen,
  Maximised,
  StandardSize
};
}

constexpr const char* kButtonNames[kSideButtonCount] = {
    "SDB_CLOSE", "SDB_END", "SDB_TITLE", "SDB_VW_EXIT", "SDB_CG_EXIT", "SDB_SAVE",
    "SDB_LOAD",  "SDB_QSV", "SDB_QLD",   "SDB_BLOG",    "SDB_AUTO",    "SDB_SKIP",
    "SDB_CFG",   "SDB_WIN", "SDB_FULL",  "SDB_VFULL",   "SDB_EXPAND"};

// The pictures as loaded, kept while the menu is open (soft images).
struct SidePictures {
  // -1 marks a picture that is not loaded.
  int base = -1, off = -1, none = -1, on = -1, click = -1;
} Loaded;

// Takes 1 to kSideButtonCount; the 0 that means no button must be caught by the caller.
const ScreenElement& Rect(int button) {
  return SystemSettings.sideMenuButtons[static_cast<size_t>(button - 1)];
}

int PanelX() { return SystemSettings.sidePosition[0]; }
int PanelY() { return SystemSettings.sidePosition[1]; }

void ReleaseLoaded() {
  // Each handle is set to -1 after its deletion, so the call OpenSideMenu makes after an earlier
  // close does not delete the same handle again.
  for (int* h : {&Loaded.base, &Loaded.off, &Loaded.none, &Loaded.on, &Loaded.click}) {
    platform::DeleteSoftImage(*h);
    *h = -1;
  }
}

int LoadOne(const char* name) { return LoadSystemPicture ? LoadSystemPicture(name) : -1; }

// Begins with everything available and takes buttons away. The order of the rules matters, since
// later ones override earlier ones.
void SetAvailability() {
  std::array<bool, kSideButtonCount>& a = Menu.available;
  a.fill(true);
  auto off = [&](int b) { a[static_cast<size_t>(b - 1)] = false; };
  off(Button::ViewerExit);
  off(Button::PictureExit);
  const int32_t saveControl = SystemFlags[S::saveControl];
  if (GameState.inGame == 0) off(Button::End);
  if (GameState.titleMode == TitleModeValue::TitleScreen) off(Button::Title);
  // The levels add up: 1 takes away saving, 2 loading as well, and 3 the settings screen too.
  if (saveControl >= 1) {
    off(Button::Save);
    off(Button::QuickSave);
  }
  if (saveControl >= 2) {
    off(Button::Load);
    off(Button::QuickLoad);
  }
  if (saveControl >= 3) off(Button::Config);
  // Takes away buttons 1 to 4, from Close to ViewerExit.
  if (GameState.gameMode == GameMode::Battle || SystemFlags[S::playContext] == PlayContext::NoGame)
    for (int b = Button::Close; b <= Button::ViewerExit; ++b) off(b);
  // Has to follow the range above, which would otherwise take the replay's exit away again.
  if (InReplay()) a[Button::ViewerExit - 1] = true;
  // Comes last, so that over another screen no button but Close and End can remain, not even the
  // replay's exit.
  if (GameState.overlayScreen != OverlayScreen::None)
    for (int b = Button::Title; b <= Button::StandardSize; ++b) off(b);
}

// Copies the rectangle of `from` into `to` (both of the panel's size).
void CopyRect(platform::SoftImage& to, const platform::SoftImage* from, const ScreenElement& r) {
  // A missing picture, or one of another size, leaves the panel's base pixels in place of the
  // button.
  if (from == nullptr || from->width != to.width || from->height != to.height) return;
  // Clipped to the picture, so a rectangle from the settings that reaches outside it cannot touch
  // pixels beyond its edge. The right and bottom edges are exclusive.
  for (int y = std::max<int>(r.y1, 0); y < std::min<int>(r.y2, to.height); ++y)
    for (int x = std::max<int>(r.x1, 0); x < std::min<int>(r.x2, to.width); ++x)
      to.at(x, y) = from->at(x, y);
}

// Builds the resting panel from the kept pictures and Menu.available, so availability has to be
// set first. Without a base picture both handles stay -1 and DrawSideMenu leaves the panel out.
void ComposePanel() {
  platform::DeleteImageHandle(Menu.image);
  platform::DeleteSoftImage(Menu.softImage);
  Menu.image = Menu.softImage = -1;
  const platform::SoftImage* base = platform::GetSoftImage(Loaded.base);
  if (base == nullptr) return;
  // Works on a copy, so the loaded base stays unpainted for the next time the panel is composed.
  platform::SoftImage panel = *base;
  // Despite its name this holds SIDEM_OFF, the look of an available button at rest; the hovered
  // look is drawn later over the panel.
  const platform::SoftImage* on = platform::GetSoftImage(Loaded.off);
  const platform::SoftImage* none = platform::GetSoftImage(Loaded.none);
  for (int b = 1; b <= kSideButtonCount; ++b)
    CopyRect(panel, Menu.available[static_cast<size_t>(b - 1)] ? on : none, Rect(b));
  Menu.panelWidth = panel.width;
  Menu.panelHeight = panel.height;
  Menu.softImage = platform::AdoptSoftImage(std::move(panel));
  Menu.image = platform::MakeImageHandle(Menu.softImage);
}

void Act(int quickAction) { QuickButtonAction(quickAction); }

}  // namespace

// The left and top edges belong to the rectangle, the right and bottom ones do not.
bool InsideSideTrigger(int x, int y) {
  const std::array<int32_t, 4>& t = SystemSettings.sideMenu;
  return x >= t[0] && y >= t[1] && x < t[2] && y < t[3];
}

// The refusal comes before any change, so a false return leaves the menu's state and pictures as
// they were.
bool OpenSideMenu() {
  const int32_t o = GameState.overlayScreen;
  if (GameState.titleMode == TitleModeValue::TitleScreen || o == OverlayScreen::BacklogScreen ||
      o == OverlayScreen::Config || o == OverlayScreen::SaveLoad ||
      GameState.effectBusy != EffectBusy::None)
    return false;
  GameState.sideMenuState = SideMenu::Side;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  FinishTyping();
  // Must precede RemakeSidePictures, which paints each button by its availability.
  SetAvailability();
  ReleaseLoaded();
  Loaded = {LoadOne("SIDEM_BASE"), LoadOne("SIDEM_OFF"), LoadOne("SIDEM_NONE"), LoadOne("SIDEM_ON"),
            LoadOne("SIDEM_CLICK")};
  RemakeSidePictures();
  // Counts down to 0, where the menu is at rest; fast effects start it there and skip the slide.
  Menu.slide = Variables.g[G::fastEffects] != 0 ? 0 : kSideSlideFrames;
  Menu.hovered = Menu.pressed = 0;
  return true;
}

// Works from the soft images in Loaded without reading the pictures again, which is why they are
// kept while the menu is open.
void RemakeSidePictures() {
  ComposePanel();
  platform::DeleteImageHandle(Menu.onImage);
  platform::DeleteImageHandle(Menu.clickImage);
  Menu.onImage = Loaded.on >= 0 ? platform::MakeImageHandle(Loaded.on) : -1;
  Menu.clickImage = Loaded.click >= 0 ? platform::MakeImageHandle(Loaded.click) : -1;
}

void ReleaseSidePictures() { ReleaseLoaded(); }

void SideMenuHover() {
  // During the slide the panel is not yet where its rectangles say, so nothing is hovered and the
  // pointer cannot close the menu.
  if (Menu.slide > 0) return;
  const int x = InputState.mouseX - PanelX(), y = InputState.mouseY - PanelY();
  // Leaving to the left or above closes the menu; positions past the right or bottom edge merely
  // hover nothing.
  if (x < 0 || y < 0) {
    CloseMenu();
    return;
  }
  Menu.hovered = 0;
  for (int b = 1; b <= kSideButtonCount; ++b) {
    const ScreenElement& r = Rect(b);
    if (x >= r.x1 && y >= r.y1 && x < r.x2 && y < r.y2) {
      if (Menu.available[static_cast<size_t>(b - 1)]) Menu.hovered = b;
      // The first rectangle under the pointer settles it even when its button is unavailable, so a
      // button overlapped by it is not hovered through it.
      break;
    }
  }
}

// Does not test Menu.available; SideMenuHover does that by hovering available buttons alone.
void RunSideButton(int button) {
  switch (button) {
    case Button::End:
      OpenConfirmOfKind(ConfirmKind::Quit);
      break;
    case Button::Title:
      OpenConfirmOfKind(ConfirmKind::Title);
      break;
    case Button::ViewerExit:
      if (InReplay()) OpenConfirmOfKind(ConfirmKind::ReplayEnd);
      break;
    case Button::Save:
      CallUp(MenuUpcalls.composeFrame);
      CallUp(MenuUpcalls.openSaveScreen);
      break;
    case Button::Load:
      CallUp(MenuUpcalls.openLoadScreen);
      break;
    case Button::QuickSave:
      CallUp(MenuUpcalls.composeFrame);
      Act(QuickAction::QuickSave);
      break;
    case Button::QuickLoad:
      Act(QuickAction::QuickLoad);
      break;
    case Button::Backlog:
      Act(QuickAction::Backlog);
      break;
    case Button::Auto:
      Act(QuickAction::Auto);
      break;
    case Button::Skip:
      Act(QuickAction::Skip);
      break;
    case Button::Config:
      Act(QuickAction::Config);
      break;
    case Button::Window:
      CallUp(MenuUpcalls.switchScreenMode, ScreenMode::Window);
      break;
    case Button::FullScreen:
      CallUp(MenuUpcalls.switchScreenMode, ScreenMode::FullScreen);
      break;
    case Button::Maximised:
      CallUp(MenuUpcalls.switchScreenMode, ScreenMode::Maximised);
      break;
    case Button::StandardSize:
      CallUp(MenuUpcalls.standardWindowSize);
      break;
    default:
      break;  // SDB_CLOSE closes only; the gallery's exits wait for the gallery
  }
}

void DrawSideMenu() {
  // The panel's position is in game pixels, so the origin of the bars is added for drawing.
  const int x = ScreenInfo.originX + PanelX(), y = ScreenInfo.originY + PanelY();
  if (Menu.slide > 0) {
    // With 8 frames the first is fully transparent and a whole panel width to the right. At slide
    // 4 the alpha is 160 at half the width, and at slide 1 the 280 is capped to 255 with an eighth
    // left to go.
    platform::SetDrawBlend(platform::BlendMode::Alpha, std::min(255, 320 - 40 * Menu.slide));
    if (Menu.image >= 0)
      platform::DrawImage(x + Menu.panelWidth * Menu.slide / kSideSlideFrames, y, Menu.image, true);
    // Drawing itself advances the slide, one step for each call.
    --Menu.slide;
    return;
  }
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (Menu.image >= 0) platform::DrawImage(x, y, Menu.image, true);
  // A pressed button takes precedence over a hovered one, so one highlight at most is drawn.
  const int button = Menu.pressed != 0 ? Menu.pressed : Menu.hovered;
  const int image = Menu.pressed != 0 ? Menu.clickImage : Menu.onImage;
  if (button == 0 || image < 0) return;
  const ScreenElement& r = Rect(button);
  (void)platform::DrawImageRect(x + r.x1, y + r.y1, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, image,
                                true);
}

std::vector<MenuItemView> SideMenuItems() {
  std::vector<MenuItemView> items;
  for (int b = 1; b <= kSideButtonCount; ++b) {
    const ScreenElement& r = Rect(b);
    // A button the settings gave no rectangle is left out. Positions are in game pixels, without
    // the origin DrawSideMenu adds.
    if (!r.present) continue;
    items.push_back({kButtonNames[b - 1], Menu.available[static_cast<size_t>(b - 1)],
                     Menu.hovered == b, PanelX() + r.x1, PanelY() + r.y1, r.x2 - r.x1,
                     r.y2 - r.y1});
  }
  return items;
}

}  // namespace orvo
