#pragma once
// Frame composition: once per main-loop pass, and once per frame of the
// effects that run inside a command, the whole screen is drawn again from
// the layer state, back to front, starting from a cleared frame. Nothing is
// cached between frames.
//
// Order: probe; full-screen animation or movie, panic picture, or the screen
// of the game mode; otherwise the scene (shake offsets, background, objects
// of layer 1, manpu back pass, sprites, manpu front pass, overlay depth 0,
// objects of layer 2); the message window with its fade, the click-wait
// icon, objects of layer 3, overlay depth 2 and the choices; the overlay
// screen; the confirmation panel and the side menu; the transition step;
// the letterbox bars.
//
// The screens of the game modes and the overlay screens are drawn through
// the screen-driver table (state/engine/screens.h); the message window's
// parts, the menus and the animations of higher layers through
// GraphicsUpcalls (graphics/upcalls.h).
#include <cstdint>

#include "state/engine/settings.h"

namespace orvo {

// The message window's fade. The window owns and starts it; the composition
// steps it once a frame. Values 0..65535; the visible flag is
// S messageWindowShown.
struct WindowFadeRecord {
  int32_t value = 0;
  int32_t step = 0;
  int32_t framesLeft = 0;
  int32_t target = 0;  // 0 or 65535
};
extern WindowFadeRecord WindowFade;

struct WindowOpacity {
  int32_t window = 0;   // the window pictures, 0..255
  int32_t text = 0;     // the text, the face and the name, 0..255
  bool fading = false;  // a fade ran this frame
};
// One frame of the fade. While frames remain the value moves by the step;
// on the last frame it becomes the target, and a target of 65535 sets the
// visible flag. During a fade the window takes value * opacity / 65536 and
// the text value / 256; otherwise the window takes the configured opacity
// (clamped to 0..255) and the text 255.
WindowOpacity StepWindowFade(WindowFadeRecord& fade, int32_t configuredOpacity);

// Click-wait icon animation counters.
struct ClickWaitIconState {
  int32_t counter = 0;  // frames since the icon frame last changed
  int32_t index = 0;
};
extern ClickWaitIconState ClickWaitIconCounters;
// Advances the counters by one frame and gives the icon frame to show.
// Ping-pong runs 0, 1, ..., N - 1, N - 2, ..., 1 and round again; plain runs
// 0..N - 1. An icon of one frame (or none) stays on frame 0, and an interval
// below 1 changes the frame every frame.
int32_t AdvanceClickWaitIcon(ClickWaitIconState& state, const ClickWaitIcon& icon);

// Where the last composition drew the click-wait icon, and which of its
// frames (-1: not drawn): over an otherwise unchanged screen the main loop
// shows the icon's next frames without composing the rest again.
struct ClickWaitIconDrawnRecord {
  int32_t frame = -1;
  int32_t x = 0, y = 0, width = 0, height = 0;  // frame pixels
};
extern ClickWaitIconDrawnRecord ClickWaitIconDrawn;

// What the composition keeps between frames besides the fade and the icon.
struct CompositionRecord {
  int screenCapture = -1;  // soft image of the last composed screen (save thumbnails), owned
  int probeImage = -1;     // the 1 x 1 image whose failed draw shows a lost device, owned
};
extern CompositionRecord Composition;

// Releases the capture and the probe and zeroes the fade and icon counters.
void ResetComposition();
// The probe image made again (the image rebuild).
void RemakeProbeImage();

// Draws one complete frame into platform::Frame() and resets
// FrameTiming.framesToSkip to 0.
void ComposeFrame();

// Replaces the screen capture kept for save thumbnails with a soft image of
// the last composed screen.
void CaptureScreen();
[[nodiscard]] int ScreenCaptureSoftImage();  // -1 when there is none
void ReleaseScreenCapture();

// While GameState.effectBusy is set: sound tick, compose, present, count the
// frame. For system screens that let a transition finish.
void RunFramesUntilEffectEnds();

}  // namespace orvo
