/*
 * Carries out the switches between the three modes. SetScreenMode, ResetScreenMode and
 * EnterStoredScreenMode hand a mode number to ApplyScreenMode, whose Enter functions undo the mode
 * being left, work out the new geometry, write it to ScreenInfo and the platform, and then call up
 * to the engine for new images, menu and refresh rate. Registry.screenMode is the state they
 * share: the Leave step depends on it, so it must still hold the old mode until that step has run.
 * A refused window style or a search without a usable size ends in FallBackToWindow.
 */
#include "system/screen_modes.h"

#include <algorithm>
#include <cstdlib>

#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "state/engine/call_up.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"

namespace orvo {

ScreenModeUpcallTable ScreenModeUpcalls;
ScreenModesRecord ScreenModes;

namespace {

using platform::DisplayMode;

constexpr size_t kMaxModes = 1000;
// About 1.7778. The full screen aims at this proportion whatever the desktop's own is; the
// maximised mode uses the desktop's.
constexpr double kWideDisplay = 1920.0 / 1080.0;

// A difference of proportions in hundredths, truncated toward zero.
int Hundredths(double a, double b) { return static_cast<int>((a - b) * 100.0); }

const platform::Backend& Window() { return platform::ActiveBackend(); }

// A backend without window styles succeeds for Framed alone, so there the maximised and
// full-screen switches fall back to the window.
bool SetStyle(int style) {
  const platform::Backend& b = Window();
  return b.setWindowStyle ? b.setWindowStyle(style) : style == platform::WindowStyle::Framed;
}

// The frame the composition fills: the game screen with its bars.
void SetDisplaySize(int width, int height) {
  ScreenInfo.displayWidth = width;
  ScreenInfo.displayHeight = height;
  // The platform layer and the backend keep their own copies of the frame size, so all are set
  // together with ScreenInfo.
  platform::SetFrameSize(width, height);
  if (Window().setFrameSize) Window().setFrameSize(width, height);
}

void SetGameSizedDisplay() { SetDisplaySize(ScreenInfo.gameWidth, ScreenInfo.gameHeight); }

// Reads the origin, so it has to run after the origin's last change in a switch.
void RecomputeBarFlags() {
  ScreenInfo.barFlags = BarFlagsFor(ScreenInfo.originX, ScreenInfo.originY);
}

void Store(int mode) {
  Registry.screenMode = mode;
  (void)WriteTitleSettingInt("CFG_SCR", mode);  // a settings store that refuses keeps the mode
}

// Gives the game's own size when the backend cannot tell or reports a side of 0 or less. A
// 1280x720 game is then maximised as a 1280x720 frame with no origin and a scale of 1.0.
void Desktop(int* width, int* height) {
  *width = *height = 0;
  if (Window().desktopSize) Window().desktopSize(width, height);
  if (*width <= 0 || *height <= 0) {
    *width = ScreenInfo.gameWidth;
    *height = ScreenInfo.gameHeight;
  }
}

int EnterWindow() {
  (void)SetStyle(platform::WindowStyle::Framed);
  // Both tests need the old mode, and LeaveMaximised returns at once without it, so they stand
  // before the new mode is written.
  if (Registry.screenMode == ScreenMode::FullScreen) LeaveFullScreen();
  if (Registry.screenMode == ScreenMode::Maximised) LeaveMaximised();
  ScreenInfo.originX = ScreenInfo.originY = 0;
  Registry.screenMode = ScreenMode::Window;
  CallUp(ScreenModeUpcalls.buildWindowMenu, true);
  CallUp(ScreenModeUpcalls.rebuildImages);
  CallUp(ScreenModeUpcalls.measureRefresh);
  Store(ScreenMode::Window);
  RecomputeBarFlags();
  return ScreenModeResult::Done;
}

// Every failed switch ends here: the game-sized window, stored as mode 0.
int FallBackToWindow() {
  ScreenInfo.originX = ScreenInfo.originY = 0;
  // Set without a test, since a switch can fail after its Leave step or without one.
  SetGameSizedDisplay();
  (void)SetStyle(platform::WindowStyle::Framed);
  Registry.screenMode = ScreenMode::Window;
  CallUp(ScreenModeUpcalls.rebuildImages);
  CallUp(ScreenModeUpcalls.buildWindowMenu, true);
  CallUp(ScreenModeUpcalls.measureRefresh);
  Store(ScreenMode::Window);
  RecomputeBarFlags();
  // Failed although the window is now in place: it tells the caller that the requested mode was
  // not reached.
  return ScreenModeResult::Failed;
}

int EnterMaximised() {
  if (Registry.screenMode == ScreenMode::FullScreen) LeaveFullScreen();
  int desktopWidth = 0, desktopHeight = 0;
  Desktop(&desktopWidth, &desktopHeight);
  const ScreenGeometry g =
      MaximisedGeometry(ScreenInfo.gameWidth, ScreenInfo.gameHeight, desktopWidth, desktopHeight);
  // The style is tried before the new geometry is written, so a refusal leaves nothing of the
  // maximised layout to undo.
  if (!SetStyle(platform::WindowStyle::Borderless)) return FallBackToWindow();
  SetDisplaySize(g.displayWidth, g.displayHeight);
  ScreenInfo.originX = g.originX;
  ScreenInfo.originY = g.originY;
  Registry.screenMode = ScreenMode::Maximised;
  CallUp(ScreenModeUpcalls.buildWindowMenu, false);
  CallUp(ScreenModeUpcalls.rebuildImages);
  ScreenInfo.windowScale = g.windowScale;
  CallUp(ScreenModeUpcalls.requestWindowScale, g.windowScale);
  CallUp(ScreenModeUpcalls.measureRefresh);
  Store(ScreenMode::Maximised);
  RecomputeBarFlags();
  return ScreenModeResult::Done;
}

int EnterFullScreen() {
  // Must come before the scale is saved below: it puts the window's scale back into ScreenInfo,
  // and otherwise the maximised scale would be the one restored later.
  if (Registry.screenMode == ScreenMode::Maximised) LeaveMaximised();
  int desktopWidth = 0, desktopHeight = 0;
  Desktop(&desktopWidth, &desktopHeight);
  // Without a mode list the desktop's size at depth 32 is the one candidate.
  const std::vector<DisplayMode> modes = KeepDistinctModes(
      Window().displayModes ? Window().displayModes()
                            : std::vector<DisplayMode>{{desktopWidth, desktopHeight, 32}});
  const FullScreenChoice choice =
      ChooseFullScreenMode(ScreenInfo.gameWidth, ScreenInfo.gameHeight, desktopWidth, desktopHeight,
                           Registry.fullScreenWidth, Registry.fullScreenHeight, modes);
  if (!choice.found) return FallBackToWindow();
  const int w = choice.mode.width, h = choice.mode.height;
  // A size the settings give may be smaller than the game: the game is
  // then shown whole, without an origin.
  const int frameWidth = std::clamp(std::max(w, ScreenInfo.gameWidth), 1, platform::kMaxImageSide);
  const int frameHeight =
      std::clamp(std::max(h, ScreenInfo.gameHeight), 1, platform::kMaxImageSide);
  // Held in a local until the style is accepted, so a refused full screen leaves the recorded
  // scale as it was.
  const double windowedScale = ScreenInfo.windowScale;
  if (!SetStyle(platform::WindowStyle::FullScreen)) return FallBackToWindow();
  ScreenModes.windowedScale = windowedScale;
  CallUp(ScreenModeUpcalls.buildWindowMenu, false);
  Registry.screenMode = ScreenMode::FullScreen;
  SetDisplaySize(frameWidth, frameHeight);
  CallUp(ScreenModeUpcalls.rebuildImages);
  // Centres the game in the chosen size: 1024x768 in 1366x768 gives an origin of (171, 0). On a
  // 1920 wide desktop the scale below is then 1920 / 1366, about 1.41.
  ScreenInfo.originX = w > ScreenInfo.gameWidth ? (w - ScreenInfo.gameWidth) / 2 : 0;
  ScreenInfo.originY = h > ScreenInfo.gameHeight ? (h - ScreenInfo.gameHeight) / 2 : 0;
  // The window covers the desktop: the scale it reports from now on.
  ScreenInfo.windowScale = static_cast<double>(desktopWidth) / frameWidth;
  CallUp(ScreenModeUpcalls.requestWindowScale, ScreenInfo.windowScale);
  CallUp(ScreenModeUpcalls.measureRefresh);
  Store(ScreenMode::FullScreen);
  RecomputeBarFlags();
  return ScreenModeResult::Done;
}

// Does not compare with the current mode, which lets a mode be taken again. An unknown number
// returns Failed before anything is changed.
int ApplyScreenMode(int mode) {
  switch (mode) {
    case ScreenMode::Window:
      return EnterWindow();
    case ScreenMode::Maximised:
      return EnterMaximised();
    case ScreenMode::FullScreen:
      return EnterFullScreen();
    default:
      return ScreenModeResult::Failed;
  }
}

}  // namespace

// Compares with the last kept entry alone, so a repeat is dropped when it follows directly: A, A,
// B, A becomes A, B, A. The limit counts kept modes, not listed ones.
std::vector<DisplayMode> KeepDistinctModes(std::span<const DisplayMode> listed) {
  std::vector<DisplayMode> kept;
  for (const DisplayMode& mode : listed) {
    if (kept.size() >= kMaxModes) break;
    if (!kept.empty() && kept.back() == mode) continue;
    kept.push_back(mode);
  }
  return kept;
}

// Adds room around the game on one axis and never scales the game's own pixels. A side of 0 or
// less returns the game's size with no origin and scale 1.0, which also keeps the divisions below
// from dividing by zero.
ScreenGeometry MaximisedGeometry(int gameWidth, int gameHeight, int desktopWidth,
                                 int desktopHeight) {
  ScreenGeometry out{gameWidth, gameHeight, 0, 0, 1.0};
  if (gameWidth <= 0 || gameHeight <= 0 || desktopWidth <= 0 || desktopHeight <= 0) return out;
  const double a = static_cast<double>(desktopWidth) / desktopHeight;
  const double g = static_cast<double>(gameWidth) / gameHeight;
  bool heightEnlarged = false;
  // Hundredths truncates, so bars begin at a difference of about 0.05. A 1366x768 desktop counts
  // as equal to a 16:9 game, while a 16:10 one differs by 17 and gets bars.
  if (std::abs(Hundredths(a, g)) > 4) {
    if (a > g) {
      // For 1024x768 on a 1920x1080 desktop: 1.7778 * 1024 / 1.3333 rounds to 1365, and the origin
      // is (1365 - 1024) / 2 = 170.
      out.displayWidth = static_cast<int32_t>(a * gameWidth / g + 0.5);
      out.originX = (out.displayWidth - gameWidth) / 2;
    } else {
      // For 1280x720 on a 1280x1024 desktop: 1.7778 * 720 / 1.25 gives 1024, and the origin is
      // (1024 - 720) / 2 = 152.
      out.displayHeight = static_cast<int32_t>(g * gameHeight / a + 0.5);
      out.originY = (out.displayHeight - gameHeight) / 2;
      heightEnlarged = true;
    }
  }
  out.displayWidth = std::min(out.displayWidth, platform::kMaxImageSide);
  out.displayHeight = std::min(out.displayHeight, platform::kMaxImageSide);
  // Taken after the cap, so it matches the frame really used, and along the enlarged axis, which
  // then fills the desktop exactly.
  out.windowScale = heightEnlarged ? static_cast<double>(desktopHeight) / out.displayHeight
                                   : static_cast<double>(desktopWidth) / out.displayWidth;
  return out;
}

FullScreenChoice ChooseFullScreenMode(int gameWidth, int gameHeight, int desktopWidth,
                                      int desktopHeight, int settingsWidth, int settingsHeight,
                                      std::span<const DisplayMode> modes) {
  // A width of 0 means that no size is given, and the height is then ignored. A given size is not
  // looked up in the list; a negative width or a height of 0 or less finds nothing.
  if (settingsWidth != 0) {
    if (settingsWidth < 0 || settingsHeight <= 0) return {};
    return {true, {settingsWidth, settingsHeight, 32}};
  }
  if (gameWidth == 800 && gameHeight == 600) return {true, {800, 600, 32}};
  if (gameWidth <= 0 || gameHeight <= 0) return {};
  // The last fitting entry wins, not the widest, so the order of the list decides among the three
  // widths. With none listed the general search below goes on.
  if (gameWidth == 1024 && gameHeight == 768 && desktopWidth == 1920 && desktopHeight == 1080) {
    const DisplayMode* last = nullptr;
    for (const DisplayMode& m : modes)
      if (m.depth == 32 && m.height == 768 &&
          (m.width == 1366 || m.width == 1360 || m.width == 1280))
        last = &m;
    if (last) return {true, {last->width, 768, 32}};
  }
  // The target is the game's size stretched on one axis to 16:9. 1024x768 becomes 1365x768, and
  // 1280x544 becomes 1280x720.
  const double g = static_cast<double>(gameWidth) / gameHeight;
  int targetWidth = gameWidth, targetHeight = gameHeight;
  if (std::abs(Hundredths(kWideDisplay, g)) > 4) {
    if (g >= kWideDisplay) {
      targetHeight = static_cast<int>(gameHeight * g / kWideDisplay + 0.5);
    } else {
      targetWidth = static_cast<int>(kWideDisplay * gameWidth / g + 0.5);
    }
  }
  // The depth is the outer loop, so a 32-bit match late in the list beats a 16-bit one before it.
  for (int depth : {32, 16})
    for (const DisplayMode& m : modes)
      if (m.width == targetWidth && m.height == targetHeight && m.depth == depth) return {true, m};
  const DisplayMode* smallest = nullptr;
  // With no exact match, takes the 32-bit mode of least area that covers the target and stays
  // below twice its size on both sides. A target of 1365x768 finds 1366x768 this way. On equal
  // areas the earlier entry stays, and the 64-bit product cannot overflow.
  for (const DisplayMode& m : modes) {
    if (m.depth != 32 || m.width < targetWidth || m.height < targetHeight ||
        m.width >= 2 * targetWidth || m.height >= 2 * targetHeight)
      continue;
    if (!smallest || int64_t{m.width} * m.height < int64_t{smallest->width} * smallest->height)
      smallest = &m;
  }
  if (smallest) return {true, *smallest};
  return {};
}

int32_t BarFlagsFor(int32_t originX, int32_t originY) {
  return (originX != 0 ? BarFlag::Sides : 0) | (originY != 0 ? BarFlag::TopAndBottom : 0);
}

// The early return is why ResetScreenMode and EnterStoredScreenMode go to ApplyScreenMode
// directly.
int SetScreenMode(int mode) {
  if (mode == Registry.screenMode) return ScreenModeResult::Done;
  return ApplyScreenMode(mode);
}

// Does not look at Registry.screenMode, so ResetScreenMode can use it for the maximised mode too.
// Changing the mode is left to the caller.
void LeaveFullScreen() {
  // The platform's windowed style, the display at the game's size and the
  // window's scale from before the full screen.
  if (!SetStyle(platform::WindowStyle::Framed)) (void)SetStyle(platform::WindowStyle::Framed);
  SetGameSizedDisplay();
  ScreenInfo.originX = ScreenInfo.originY = 0;
  ScreenInfo.windowScale = ScreenModes.windowedScale;
  CallUp(ScreenModeUpcalls.requestWindowScale, ScreenInfo.windowScale);
}

void LeaveMaximised() {
  if (Registry.screenMode != ScreenMode::Maximised) return;
  if (ScreenInfo.displayWidth != ScreenInfo.gameWidth ||
      ScreenInfo.displayHeight != ScreenInfo.gameHeight)
    SetGameSizedDisplay();
  ScreenInfo.originX = ScreenInfo.originY = 0;
  ScreenInfo.barFlags = 0;
  ScreenInfo.windowScale = 1.0;
  // The work-area fit applies under sizing policy 0 when the engine supplies it; otherwise the
  // window returns at scale 1.0.
  if (Config.windowSizingPolicy == 0 && ScreenModeUpcalls.startScale)
    ScreenInfo.windowScale = ScreenModeUpcalls.startScale();
  CallUp(ScreenModeUpcalls.requestWindowScale, ScreenInfo.windowScale);
}

void ResetScreenMode() {
  // Copied first, because the registry is overwritten before the mode is applied again.
  const int mode = Registry.screenMode;
  if (mode == ScreenMode::Window) return;
  // Taken again from the window, as at start-up.
  LeaveFullScreen();
  ScreenInfo.windowScale = ScreenModes.windowedScale;
  Registry.screenMode = ScreenMode::Window;
  (void)ApplyScreenMode(mode);
}

void EnterStoredScreenMode() {
  const int stored = Registry.screenMode;
  // At start-up the registry already holds the stored number while the window is what is open. The
  // record is corrected first, so the Enter function does not try to leave a mode that was not
  // entered.
  Registry.screenMode = ScreenMode::Window;
  if (stored != ScreenMode::Window) (void)ApplyScreenMode(stored);
}

}  // namespace orvo
