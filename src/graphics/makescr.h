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
// The screens and window parts of other subsystems are reached through
// CompositionHooks; an entry left null draws nothing (or answers "no").
#include <cstdint>

#include "engine/state/settings.h"

namespace orvo {

// Game modes that only the composition tells apart.
namespace ComposeMode {
enum : int32_t {
  Blank = 8,         // nothing but the bars
  TitleScreen = 10,  // the title's own screen
};
}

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

struct ComposeHooks {
  // Lost device: set the screen mode again, which rebuilds every image.
  void (*resetScreenMode)() = nullptr;
  // Full-screen animation or movie: true when it drew the frame (the scene
  // is then not composed). finishEndedMovie runs late in every frame and
  // closes a movie that ended.
  bool (*drawFullScreenAnimation)() = nullptr;
  void (*finishEndedMovie)() = nullptr;
  void (*drawPanicPicture)() = nullptr;

  // Screens of the game modes.
  void (*drawClickMap)() = nullptr;
  bool (*clickMapShowsScene)() = nullptr;
  void (*drawBattle)() = nullptr;
  void (*drawGallery)() = nullptr;
  void (*drawStaffRoll)() = nullptr;
  void (*drawSelectionTree)() = nullptr;
  void (*drawTitleScreen)() = nullptr;

  void (*drawManpuBack)() = nullptr;
  void (*drawManpuFront)() = nullptr;

  // The message window. windowType null reads as type 0. The blend
  // parameter is set before each call: the base with the window opacity
  // (not called for type 1); the text and the face window overlay with the
  // text opacity (the overlay's hook checks that a face is shown); the second
  // window overlay with the window opacity, only when it is not 0 and the
  // type is not 1. drawSpeakerName gets both: the plate with the configured
  // opacity, the name text with the text opacity.
  int (*windowType)() = nullptr;
  void (*drawWindowBase)() = nullptr;
  void (*drawMessageText)(int textOpacity) = nullptr;
  void (*drawFaceWindowOverlay)() = nullptr;
  void (*drawSecondWindowOverlay)() = nullptr;
  void (*drawSpeakerName)(int plateOpacity, int textOpacity) = nullptr;
  void (*drawWindowButtons)() = nullptr;
  void (*drawBattleWindowOverlay)() = nullptr;
  bool (*messageTyping)() = nullptr;      // the message is still appearing
  int (*clickWaitIconImage)() = nullptr;  // image handle of the icon strip, -1 none

  void (*drawChoices)() = nullptr;
  void (*drawBacklog)() = nullptr;
  void (*drawConfigScreen)() = nullptr;
  void (*drawSaveLoadScreen)() = nullptr;
  void (*drawTitleOverlay)() = nullptr;  // overlay screen 6
  void (*drawConfirmPanel)() = nullptr;
  void (*drawSideMenu)() = nullptr;

  void (*updateSound)() = nullptr;  // for RunFramesUntilEffectEnds
};
extern ComposeHooks CompositionHooks;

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
