#include "engine/frame_activity.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/input.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/transition.h"
#include "platform/backends/backend.h"
#include "platform/render/draw.h"
#include "script/sync_queue.h"
#include "sound/music_stream.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"

namespace orvo {

namespace {

// Icon frames beyond this many are composed each time instead of kept.
constexpr int32_t kMaxKeptIconFrames = 64;
// The stream counts its first ticks before it plays on its own.
constexpr int kStreamStartupTicks = 8;
// Icon steps made up at once after a long sleep (a suspended machine).
constexpr int64_t kMaxIconSteps = 1000;

int64_t PassMs() { return FrameTiming.msPerRefresh > 0 ? FrameTiming.msPerRefresh : 16; }

bool WaitsWithoutRunning() {
  switch (GameState.waitState) {
    case WaitState::MessageClick:
    case WaitState::Click:
    case WaitState::VoiceEnd:
    case WaitState::SoundEnd:
    case WaitState::BothEnd:
      return true;
    default:
      return false;
  }
}

bool SyncActionPending() {
  for (int i = 0; i < std::min(SyncQueue.count, kSyncQueueSize); ++i)
    if (!SyncQueue.entries[static_cast<size_t>(i)].ran) return true;
  return false;
}

// The script waits in its own mode with nothing on the screen that steps
// by itself.
bool OverlayStill() {
  if (GameState.overlayScreen == OverlayScreen::None) return true;
  const ScreenDriver& overlay = OverlayScreenDriver(GameState.overlayScreen);
  return overlay.still && overlay.still();
}

bool ScreenStill() {
  return GameState.gameMode == GameMode::Script && OverlayStill() &&
         GameState.confirmKind == ConfirmKind::None && GameState.sideMenuState == SideMenu::None &&
         GameState.effectBusy == EffectBusy::None && GameState.sleepRemainingMs == 0 &&
         WaitsWithoutRunning() && Transition.kind == TransitionKind::None &&
         MessageState.typing == 0 && MessageState.skip == 0 && SystemFlags[S::skipHeld] == 0 &&
         WindowFade.framesLeft <= 0 && MessageWindow.animating == 0 && ShakeState.remaining <= 0 &&
         SystemFlags[S::bgZoomSteps] == 0 && SystemFlags[S::bgMode] != BgMode::Animation &&
         SaveNotice.stepsLeft <= 0 && !SyncActionPending() && Debugger.watchedSprite == 0;
}

// Without a device the sound tick does nothing, so nothing there waits for it.
bool SoundFollowed() {
  if (SoundState.deviceReady == 0) return false;
  if (SoundState.voicePlaying != 0 || SoundState.waitedSoundPlaying != 0) return true;
  if (SoundState.musicFadeLeft > 0) return true;
  for (int32_t step : SoundState.loopStep)
    if (step != 0) return true;
  const WadyStream& stream = MusicStream.cursor;
  return MusicStream.active && (stream.fadeStep != 0 || stream.startupTicks < kStreamStartupTicks);
}

struct StillFrameRecord {
  uint32_t inputSeen = 0;
  bool still = false;  // the frame shown is the still screen's
  // The previous composition while the screen settles.
  platform::PixelBuffer previous;
  bool havePrevious = false;
  ClickWaitIconDrawnRecord previousIcon;
  // The icon's area as each of its frames drew it on the still screen.
  ClickWaitIconDrawnRecord iconArea;
  std::vector<std::vector<uint32_t>> iconFrames;
  // The clock of the icon's last step: on the still screen the icon steps
  // once a pass's time, however far apart the passes run.
  int64_t iconStepMs = 0;
};

StillFrameRecord Still;

// The icon's area clipped to the frame; false when nothing of it is inside.
bool ClippedIconArea(const ClickWaitIconDrawnRecord& icon, int* x0, int* y0, int* x1, int* y1) {
  const platform::SoftImage& frame = platform::Frame();
  *x0 = std::clamp(icon.x, 0, frame.width);
  *y0 = std::clamp(icon.y, 0, frame.height);
  *x1 = std::clamp(icon.x + std::max(0, icon.width), 0, frame.width);
  *y1 = std::clamp(icon.y + std::max(0, icon.height), 0, frame.height);
  return icon.frame >= 0 && *x0 < *x1 && *y0 < *y1;
}

bool SameArea(const ClickWaitIconDrawnRecord& a, const ClickWaitIconDrawnRecord& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The frame equals the previous composition, but for the icon when both drew
// it in the same place.
bool SameAsPrevious() {
  const platform::SoftImage& frame = platform::Frame();
  if (Still.previous.size() != frame.pixels.size()) return false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const bool skipIcon = SameArea(Still.previousIcon, ClickWaitIconDrawn) &&
                        Still.previousIcon.frame >= 0 &&
                        ClippedIconArea(ClickWaitIconDrawn, &x0, &y0, &x1, &y1);
  const size_t width = static_cast<size_t>(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    const uint32_t* a = &Still.previous[static_cast<size_t>(y) * width];
    const uint32_t* b = &frame.pixels[static_cast<size_t>(y) * width];
    if (skipIcon && y >= y0 && y < y1) {
      if (std::memcmp(a, b, static_cast<size_t>(x0) * 4) != 0 ||
          std::memcmp(a + x1, b + x1, (width - static_cast<size_t>(x1)) * 4) != 0)
        return false;
    } else if (std::memcmp(a, b, width * 4) != 0) {
      return false;
    }
  }
  return true;
}

// Keeps the pixels of the icon's area as the last composition drew them.
void KeepIconFrame() {
  const int32_t n = ClickWaitIconDrawn.frame;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (n >= kMaxKeptIconFrames || !SameArea(ClickWaitIconDrawn, Still.iconArea) ||
      !ClippedIconArea(ClickWaitIconDrawn, &x0, &y0, &x1, &y1))
    return;
  if (Still.iconFrames.size() <= static_cast<size_t>(n))
    Still.iconFrames.resize(static_cast<size_t>(n) + 1);
  std::vector<uint32_t>& kept = Still.iconFrames[static_cast<size_t>(n)];
  const platform::SoftImage& frame = platform::Frame();
  kept.clear();
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = &frame.pixels[static_cast<size_t>(y) * frame.width];
    kept.insert(kept.end(), row + x0, row + x1);
  }
}

// Puts a kept icon frame over the screen; false when it was not kept.
bool ShowKeptIconFrame(int32_t n) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (n < 0 || static_cast<size_t>(n) >= Still.iconFrames.size() ||
      Still.iconFrames[static_cast<size_t>(n)].empty() ||
      !ClippedIconArea(Still.iconArea, &x0, &y0, &x1, &y1))
    return false;
  const std::vector<uint32_t>& kept = Still.iconFrames[static_cast<size_t>(n)];
  const size_t width = static_cast<size_t>(x1 - x0);
  if (kept.size() != width * static_cast<size_t>(y1 - y0)) return false;
  platform::SoftImage& frame = platform::Frame();
  for (int y = y0; y < y1; ++y)
    std::memcpy(&frame.pixels[static_cast<size_t>(y) * frame.width + x0],
                &kept[static_cast<size_t>(y - y0) * width], width * 4);
  ClickWaitIconDrawn.frame = n;
  return true;
}

// A composition on a screen that may still be settling: still once two in a
// row came out the same.
void ComposeWhileSettling() {
  ComposeFrame();
  if (Still.havePrevious && SameAsPrevious()) {
    Still.still = true;
    Still.previous = {};
    Still.havePrevious = false;
    Still.iconArea = ClickWaitIconDrawn;
    Still.iconFrames.clear();
    Still.iconStepMs = platform::ClockMs();
    KeepIconFrame();
    return;
  }
  Still.previous = platform::Frame().pixels;
  Still.havePrevious = true;
  Still.previousIcon = ClickWaitIconDrawn;
}

// The icon as the compositions of the passes since its last step would have
// left it: its new frame from those kept, else composed (and kept).
int StepIconOnStillScreen() {
  if (ClickWaitIconDrawn.frame < 0) return FrameUpdate::Kept;
  const int64_t steps = (platform::ClockMs() - Still.iconStepMs) / PassMs();
  if (steps <= 0) return FrameUpdate::Kept;
  Still.iconStepMs += steps * PassMs();
  ClickWaitIconState before = ClickWaitIconCounters;
  int32_t next = ClickWaitIconDrawn.frame;
  for (int64_t i = 0; i < std::min<int64_t>(steps, kMaxIconSteps); ++i) {
    before = ClickWaitIconCounters;
    next = AdvanceClickWaitIcon(ClickWaitIconCounters, Config.clickWait);
  }
  if (next == ClickWaitIconDrawn.frame) return FrameUpdate::Kept;
  if (ShowKeptIconFrame(next)) return FrameUpdate::IconStepped;
  ClickWaitIconCounters = before;  // the composition takes the last step
  ComposeFrame();
  if (SameArea(ClickWaitIconDrawn, Still.iconArea))
    KeepIconFrame();
  else
    ResetStillFrame();
  return FrameUpdate::Composed;
}

}  // namespace

FrameActivity CurrentFrameActivity() {
  FrameActivity activity;
  activity.frameMayChange = !ScreenStill();
  activity.needsTicks = activity.frameMayChange || SoundFollowed() ||
                        (MessageState.autoMode != 0 && MessageState.autoCountdown != 0);
  return activity;
}

int64_t StillIconDueMs() {
  const ClickWaitIcon& icon = Config.clickWait;
  if (!Still.still || ClickWaitIconDrawn.frame < 0 || icon.frameCount <= 1) return -1;
  const int32_t interval = std::max(1, icon.frameInterval);
  const int32_t passes = std::max(1, interval - ClickWaitIconCounters.counter);
  return Still.iconStepMs + passes * PassMs();
}

int UpdateFrameWhenChanged() {
  const bool inputCame = InputChangesSeen != Still.inputSeen;
  Still.inputSeen = InputChangesSeen;
  if (inputCame || CurrentFrameActivity().frameMayChange) {
    ResetStillFrame();
    ComposeFrame();
    return FrameUpdate::Composed;
  }
  if (!Still.still) {
    ComposeWhileSettling();
    return FrameUpdate::Composed;
  }
  return StepIconOnStillScreen();
}

void ResetStillFrame() {
  const uint32_t inputSeen = Still.inputSeen;
  Still = {};
  Still.inputSeen = inputSeen;
}

}  // namespace orvo
