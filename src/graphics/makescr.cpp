/*
 * Draws the screen anew for every frame. ComposeFrame clears the frame, then follows a Continue
 * value that says where the rest of the drawing resumes: the scene, the overlay screens or only
 * the bars. Composing also moves time on, since the shake, the window fade, the click-wait icon
 * and the transition are stepped while they are drawn, so an extra call speeds them up. The state
 * kept between frames is in the global records below, and ResetComposition releases the two images
 * among them.
 */
#include "graphics/makescr.h"

#include <algorithm>

#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "platform/backends/backend.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/text/text_state.h"

namespace orvo {

WindowFadeRecord WindowFade;
ClickWaitIconState ClickWaitIconCounters;
ClickWaitIconDrawnRecord ClickWaitIconDrawn;
CompositionRecord Composition;

namespace {

constexpr int kFullOpacity = 65535;
// RunFramesUntilEffectEnds gives up after this many frames (ten minutes at
// 60 Hz), so an effect whose owner never ends it cannot hang a screen.
constexpr int kMaxEffectWaitFrames = 36000;

struct Origin {
  int x = 0, y = 0;
};
Origin ScreenOrigin() { return {ScreenInfo.originX, ScreenInfo.originY}; }

// The setting lasts until the next call, so each part sets its own blend and does not rely on what
// the part before it left.
void Blend(int parameter) { platform::SetDrawBlend(platform::BlendMode::Alpha, parameter); }

int MakeProbe() {
  platform::SoftImage image;
  image.width = image.height = 1;
  image.pixels.assign(1, 0xFFFFFFFFu);
  return platform::MakeImageHandleFrom(image);
}

// A draw of the 1 x 1 probe fails only when the platform lost its images.
void ProbeDevice() {
  // The probe is a white pixel, so it is drawn with alpha 0 to stay invisible.
  Blend(0);
  if (platform::DrawImage(0, 0, Composition.probeImage, true)) return;
  // A probe of -1 has simply not been made yet, as after a reset. Only the loss of an existing one
  // calls for the screen mode to be set again.
  const bool hadProbe = Composition.probeImage >= 0;
  Composition.probeImage = MakeProbe();
  if (hadProbe) CallUp(GraphicsUpcalls.resetScreenMode);
}

enum class Continue { Scene, OverlayScreens, Bars };

// Steps 3 to 5: what stands in place of the scene.
Continue DrawInPlaceOfScene() {
  // The first source to claim the frame wins: the animation, then an overlay screen that takes the
  // whole frame, then the game mode.
  if (CallUp(GraphicsUpcalls.drawFullScreenAnimation)) return Continue::Bars;
  const ScreenDriver& overlay = OpenOverlay();
  if (overlay.frame == ScreenFrame::Whole) {
    CallUp(overlay.draw);
    return Continue::Bars;
  }
  const ScreenDriver& mode = GameModeScreen(GameState.gameMode);
  switch (mode.frame) {
    case ScreenFrame::Blank:
      return Continue::Bars;
    case ScreenFrame::OwnScreen:
      // Such a mode is not drawn yet; DrawMessageWindowLayer draws it later, above the scene and
      // the window.
      if (CallUp(mode.showsScene)) return Continue::Scene;
      CallUp(mode.draw);
      return Continue::OverlayScreens;
    default:
      return Continue::Scene;
  }
}

void DrawScene() {
  // Comes first so that every layer of the scene uses the same offsets in this frame.
  StepShake();
  DrawBackgroundLayer();
  DrawObjects(1);
  CallUp(GraphicsUpcalls.drawManpuBack);
  DrawSprites(SceneOffsets.shakeX, SceneOffsets.shakeY);
  CallUp(GraphicsUpcalls.drawManpuFront);
  Blend(255);
  DrawOverlay(0);
  DrawObjects(2);
}

int ConfiguredOpacity() { return std::clamp(Variables.g[G::windowOpacity], 0, 255); }

// Draws from back to front, with one opacity for the window pictures and another for the text,
// face and name. Window type 1 has no frame, so its base and both overlays are left out.
void DrawWindow(const WindowOpacity& o) {
  const GraphicsUpcallTable& up = GraphicsUpcalls;
  const bool framed = MessageWindow.type != 1;
  Blend(o.window);
  if (framed) CallUp(up.drawWindowBase);
  Blend(o.text);
  CallUp(up.drawMessageText, static_cast<int>(o.text));
  Blend(o.text);
  DrawFace(o.text);
  if (framed) CallUp(up.drawFaceWindowOverlay);
  if (o.window != 0 && framed) {
    Blend(o.window);
    CallUp(up.drawSecondWindowOverlay);
  }
  Blend(o.text);
  CallUp(up.drawSpeakerName, static_cast<int>(ConfiguredOpacity()), static_cast<int>(o.text));
  Blend(255);
  CallUp(up.drawWindowButtons);
  CallUp(up.drawBattleWindowOverlay);
}

// Draws only while the script waits for a click on a fully shown message, with no overlay screen
// open and no skip held. Otherwise the counters stand still and ClickWaitIconDrawn keeps the frame
// -1 that ComposeFrame gave it.
void DrawClickWaitIcon() {
  const ClickWaitIcon& icon = Config.clickWait;
  if (icon.frameCount <= 0 || GameState.overlayScreen != OverlayScreen::None ||
      GameState.gameMode != GameMode::Script || GameState.waitState != WaitState::MessageClick ||
      MessageState.typing != 0 || SystemFlags[S::skipHeld] != 0)
    return;
  const int frame = AdvanceClickWaitIcon(ClickWaitIconCounters, icon);
  int x = 0, y = 0;
  switch (MessageWindow.type) {
    case 0:
      x = icon.x;
      y = icon.y;
      break;
    case 1:
    case 2:
      x = SystemFlags[S::waitIconX];
      y = SystemFlags[S::waitIconY];
      break;
    default:
      return;
  }
  const int image = MessageWindow.clickWaitIcon;
  int width = 0, height = 0;
  if (!platform::ImageHandleSize(image, &width, &height)) return;
  // The frames stand side by side in one image: 128 pixels with 4 frames gives 32 each, and frame
  // 2 starts at x = 64. The early return on a frameCount of 0 or less protects this division.
  const int frameWidth = width / icon.frameCount;
  const Origin o = ScreenOrigin();
  Blend(255);
  ClickWaitIconDrawn = {frame, o.x + SystemFlags[S::windowX] + x, o.y + SystemFlags[S::windowY] + y,
                        frameWidth, height};
  platform::DrawImageRect(ClickWaitIconDrawn.x, ClickWaitIconDrawn.y, frame * frameWidth, 0,
                          frameWidth, height, image, true);
}

// Step 7; left out under an overlay screen drawn in place of the window;
// Bars when an overlay screen drawn with the window ends the frame there.
Continue DrawMessageWindowLayer() {
  const int32_t overlayFrame = OpenOverlay().frame;
  // Leaves before the fade is stepped, so a running fade pauses while such a screen is open.
  if (overlayFrame == ScreenFrame::InPlaceOfWindow) return Continue::OverlayScreens;
  const WindowOpacity o = StepWindowFade(WindowFade, ConfiguredOpacity());
  MessageWindow.animating = WindowFade.framesLeft > 0 ? 1 : 0;
  // A fade-in sets the shown flag only on its last frame, so the fading test is what draws the
  // window on the frames before that.
  if (SystemFlags[S::messageWindowShown] != 0 || o.fading) DrawWindow(o);
  const ScreenDriver& mode = GameModeScreen(GameState.gameMode);
  // A mode with its own screen that shows the scene behind it (a click map)
  // draws its screen here instead of the icon, objects and overlay.
  if (mode.frame == ScreenFrame::OwnScreen) {
    CallUp(mode.draw);
    return Continue::OverlayScreens;
  }
  DrawClickWaitIcon();
  Blend(255);
  DrawObjects(3);
  Blend(255);
  DrawOverlay(2);
  if (overlayFrame == ScreenFrame::InWindow) return Continue::Bars;
  CallUp(mode.drawOverWindow);
  return Continue::OverlayScreens;
}

void DrawOverlayScreens() {
  Blend(255);
  // A screen drawn in place of everything has been drawn already.
  const ScreenDriver& overlay = OpenOverlay();
  if (overlay.frame != ScreenFrame::Whole) CallUp(overlay.draw);
  if (GameState.confirmKind != ConfirmKind::None) CallUp(GraphicsUpcalls.drawConfirmPanel);
  CallUp(GraphicsUpcalls.drawSideMenu);
  if (Transition.kind != TransitionKind::None) StepTransition();
  Blend(255);
  CallUp(GraphicsUpcalls.finishEndedMovie);
}

// Runs last, to cover whatever was drawn outside the game area, such as a shaken layer. With a
// display 1280 wide and an origin of 160 the side bars cover 0 to 160 and 1120 to 1280.
void DrawBars() {
  const platform::SoftImage& frame = platform::Frame();
  const int w = ScreenInfo.displayWidth > 0 ? ScreenInfo.displayWidth : frame.width;
  const int h = ScreenInfo.displayHeight > 0 ? ScreenInfo.displayHeight : frame.height;
  const Origin o = ScreenOrigin();
  Blend(255);
  constexpr uint32_t black = 0xFF000000u;
  if (o.x != 0) {
    platform::DrawFilledRect(0, 0, o.x, h, black);
    platform::DrawFilledRect(w - o.x, 0, w, h, black);
  }
  if (o.y != 0) {
    // The top bar is left out while the side menu is in use, since it would paint over anything
    // the menu drew in that strip.
    if (GameState.sideMenuState == SideMenu::None) platform::DrawFilledRect(0, 0, w, o.y, black);
    platform::DrawFilledRect(0, h - o.y, w, h, black);
  }
}

}  // namespace

WindowOpacity StepWindowFade(WindowFadeRecord& fade, int32_t configuredOpacity) {
  const int32_t opacity = std::clamp(configuredOpacity, 0, 255);
  if (fade.framesLeft <= 0) return {opacity, 255, false};
  fade.value += fade.step;
  fade.framesLeft -= 1;
  if (fade.framesLeft == 0) {
    // The steps may not add up to the target: 60 steps of 1092 reach only 65520. Setting it
    // outright also lets the comparison with full opacity hold.
    fade.value = fade.target;
    if (fade.target == kFullOpacity) SystemFlags[S::messageWindowShown] = 1;
  }
  const int32_t value = std::clamp(fade.value, 0, kFullOpacity);
  // At value 65535 and opacity 255 the window gets 254 and the text 255; the window reaches 255 on
  // the next frame, when no fade runs.
  return {static_cast<int32_t>(int64_t{value} * opacity / 65536), value / 256, true};
}

int32_t AdvanceClickWaitIcon(ClickWaitIconState& state, const ClickWaitIcon& icon) {
  const int32_t n = icon.frameCount;
  if (n <= 1) {
    state.counter = state.index = 0;
    return 0;
  }
  state.counter += 1;
  if (state.counter >= icon.frameInterval) {
    state.index += 1;
    state.counter = 0;
  }
  if (icon.pingPong != 0) {
    // One round has 2 * n - 2 positions. With 4 frames the index runs 0 to 5 and shows 0, 1, 2, 3,
    // 2, 1.
    if (state.index >= 2 * n - 2 || state.index < 0) state.index = 0;
    return state.index >= n ? 2 * n - state.index - 2 : state.index;
  }
  // Also brings back an index left over from an icon with more frames.
  if (state.index >= n || state.index < 0) state.index = 0;
  return state.index;
}

void ComposeFrame() {
  // Cleared for each frame, so a frame without the icon leaves no old position for the main loop
  // to use.
  ClickWaitIconDrawn = {};
  platform::ClearFrame();
  ProbeDevice();
  Blend(255);
  platform::SetDrawBrightness(255, 255, 255);

  Continue next = DrawInPlaceOfScene();
  if (next == Continue::Scene) {
    DrawScene();
    next = DrawMessageWindowLayer();
  }
  // Even a frame that ends early still gets the player notice and the bars.
  if (next == Continue::OverlayScreens) DrawOverlayScreens();
  CallUp(GraphicsUpcalls.drawPlayerNotice);
  DrawBars();
  FrameTiming.framesToSkip = 0;
}

void ResetComposition() {
  ReleaseScreenCapture();
  platform::DeleteImageHandle(Composition.probeImage);
  // The images must be deleted before this line, which overwrites their numbers.
  Composition = {};
  WindowFade = {};
  ClickWaitIconCounters = {};
  ClickWaitIconDrawn = {};
}

// With a working probe in place, the next ProbeDevice does not take the rebuild for another loss
// and reset the screen mode again.
void RemakeProbeImage() {
  platform::DeleteImageHandle(Composition.probeImage);
  Composition.probeImage = MakeProbe();
}

// Copies only the game area, without the bars, from whatever the last ComposeFrame left. A game
// size of 0 falls back to the size of the frame.
void CaptureScreen() {
  ReleaseScreenCapture();
  const platform::SoftImage& frame = platform::Frame();
  const int w = ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : frame.width;
  const int h = ScreenInfo.gameHeight > 0 ? ScreenInfo.gameHeight : frame.height;
  Composition.screenCapture =
      platform::CaptureFrameSoftImage(ScreenInfo.originX, ScreenInfo.originY, w, h);
}

// The image stays owned by Composition; its number holds until the next capture or release.
int ScreenCaptureSoftImage() { return Composition.screenCapture; }

void ReleaseScreenCapture() {
  platform::DeleteSoftImage(Composition.screenCapture);
  Composition.screenCapture = -1;
}

// ComposeFrame itself steps the effects, so drawing on is enough to finish them. At the frame
// limit the loop returns with effectBusy still set, and no input is polled here.
void RunFramesUntilEffectEnds() {
  for (int i = 0; GameState.effectBusy != EffectBusy::None && i < kMaxEffectWaitFrames; ++i) {
    CallUp(GraphicsUpcalls.updateSound);
    ComposeFrame();
    platform::ActiveBackend().present(platform::Frame());
    FrameTiming.frameCounter += 1;
  }
}

}  // namespace orvo
