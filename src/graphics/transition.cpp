#include "graphics/transition.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "graphics/transition_internal.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace orvo {

TransitionRecord Transition;

namespace transition {

Screen CurrentScreen() {
  Screen s;
  const platform::SoftImage& frame = platform::Frame();
  s.width = ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : frame.width;
  s.height = ScreenInfo.gameHeight > 0 ? ScreenInfo.gameHeight : frame.height;
  s.originX = ScreenInfo.originX;
  s.originY = ScreenInfo.originY;
  return s;
}

void CaptureBeforePicture() {
  if (Transition.beforePicture >= 0) platform::DeleteImageHandle(Transition.beforePicture);
  const Screen s = CurrentScreen();
  int handle = platform::CaptureFrameImage(s.originX, s.originY, s.width, s.height);
  if (handle < 0) handle = platform::CaptureFrameImage(s.originX, s.originY, s.width, s.height);
  Transition.beforePicture = handle;
}

}  // namespace transition

namespace {

using transition::Screen;

// Counter steps per frame, by kind.
int FadeStep(int kind) { return kind == 1 ? 32 : kind == 2 ? 16 : 4; }
int RuleStep(int kind) {
  static constexpr std::array<int, 6> steps = {16, 8, 4, 16, 8, 4};  // kinds 5..10
  return steps[static_cast<size_t>(kind - 5)];
}

// Speed tables by S transitionSpeed; a value out of 0..4 (an old save, a
// script) reads as the nearest end.
int Speed() { return std::clamp(SystemFlags[S::transitionSpeed], 0, 4); }
int StripStep(int counter) {
  switch (Speed()) {
    case 1:
      return counter * 3;
    case 2:
      return counter / 2;
    case 3:
      return counter / 3;
    case 4:
      return counter / 4;
    default:
      return counter;
  }
}
int CircleRadius(int counter) {
  static constexpr std::array<int, 5> scale = {20, 40, 10, 5, 3};
  return counter * scale[static_cast<size_t>(Speed())];
}
int PatternStep() {
  static constexpr std::array<int, 5> steps = {8, 16, 4, 2, 1};
  return steps[static_cast<size_t>(Speed())];
}

// Generated pattern of kinds 15, 16, 19..24.
int PatternOf(int kind) {
  switch (kind) {
    case 15:
      return 0;
    case 16:
      return 1;
    case 19:
      return 2;
    case 20:
      return 3;
    case 21:
      return 5;
    case 22:
      return 8;
    case 23:
      return 9;
    case 24:
      return 7;
    default:
      return -1;
  }
}

bool IsRuleWipe(int kind) { return kind >= 5 && kind <= 10; }

bool DrawBefore(const Screen& s, int blend) {
  platform::SetDrawBlend(platform::BlendMode::Alpha, blend);
  return platform::DrawImage(s.originX, s.originY, Transition.beforePicture, false);
}

void DrawBeforeRect(const Screen& s, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  platform::DrawImageRect(s.originX + x, s.originY + y, x, y, width, height,
                          Transition.beforePicture, false);
}

void DrawBeforeThrough(const Screen& s, int rule, int threshold, int range) {
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  platform::DrawImageThroughRule(s.originX, s.originY, Transition.beforePicture, rule, threshold,
                                 range, false);
}

// Columns of 32 (kinds 11, 13); a remainder of the width narrower than a
// strip has none and shows the new scene from the start.
void DrawColumnStrips(const Screen& s, int step, bool fromRight) {
  for (int k = 0; k < s.width / 32; ++k) {
    const int width = std::min(32, 32 - step + k);
    if (width <= 0) continue;
    const int x = fromRight ? s.width - width - 32 * k : k * 32;
    DrawBeforeRect(s, x, 0, width, s.height);
  }
}

void DrawRowStrips(const Screen& s, int step, bool fromBottom) {
  for (int k = 0; k < s.height / 24; ++k) {
    const int height = std::min(24, 24 - step + k);
    if (height <= 0) continue;
    const int y = fromBottom ? s.height - height - 24 * k : k * 24;
    DrawBeforeRect(s, 0, y, s.width, height);
  }
}

// One scanline of the circle kinds: the before picture outside (opening) or
// inside (closing) the span of half-width `half` about the centre.
void CircleRow(const Screen& s, int row, int half, bool inside) {
  if (row < 0 || row >= s.height) return;
  const int cx = s.width / 2;
  if (inside) {
    DrawBeforeRect(s, cx - half, row, 2 * half, 1);
  } else {
    DrawBeforeRect(s, 0, row, cx - half, 1);
    DrawBeforeRect(s, cx + half, row, s.width - (cx + half), 1);
  }
}

// The midpoint walk over one octant gives each scanline's extent; rows are
// drawn as the walk reaches them, so a row met more than once is drawn for
// each extent it is given.
void DrawCircle(const Screen& s, int r, bool inside) {
  const int cx = s.width / 2;
  const int cy = s.height / 2;
  if (!inside) {
    DrawBeforeRect(s, 0, 0, s.width, cy - r);
    DrawBeforeRect(s, 0, cy + r + 1, s.width, s.height - (cy + r + 1));
  }
  int x = r, y = 0, d = r;
  while (y <= x) {
    const int wide = std::min(x, cx);
    CircleRow(s, cy - y, wide, inside);
    CircleRow(s, cy + y, wide, inside);
    if (x <= cy) {
      const int narrow = std::min(y, cx);
      CircleRow(s, cy - x, narrow, inside);
      CircleRow(s, cy + x, narrow, inside);
    }
    d -= 2 * y - 1;
    y += 1;
    if (d < 0) {
      d += 2 * (x - 1);
      x -= 1;
    }
  }
}

// Ends the running transition (done or cut).
void EndTransition() {
  Transition.kind = TransitionKind::None;
  GameState.effectBusy = EffectBusy::None;
  if (Transition.beforePicture >= 0) platform::DeleteImageHandle(Transition.beforePicture);
  Transition.beforePicture = -1;
  SystemFlags[S::transitionSpeed] = 0;
  transition::ReleaseGeneratedRule();
}

// Kinds 126 and 127: 17 off a non-zero counter each drawn frame, whatever
// frames were skipped. A counter that lands on 0 ends too, and so does a
// start of 0 or less, which also keeps the shares below from dividing by 0.
bool StepTimed() {
  if (Transition.initial <= 0) return true;
  if (Transition.counter != 0) Transition.counter -= 17;
  if (Transition.counter <= 0) {
    Transition.counter = 0;
    return true;
  }
  return false;
}

int TimedShare() {
  if (Transition.initial <= 0) return 0;
  return static_cast<int>(int64_t{Transition.counter} * 255 / Transition.initial);
}

}  // namespace

bool EffectsShortened() {
  return SystemFlags[S::skipHeld] != 0 || Variables.g[G::fastEffects] != 0;
}

void StartTransition(int n) {
  if (n == TransitionKind::Cut) {
    GameState.extraSteps = 0;
    GameState.stopAfterStep = 1;
    return;
  }
  if (n == 0) {
    GameState.stopAfterStep = 0;
    GameState.extraSteps = 1;
    return;
  }
  const bool uncuttable = SystemFlags[S::effectsUnskippable] != 0;
  if (n < 0 || (!uncuttable && EffectsShortened())) return;

  SystemFlags[S::transitionCut] = 0;
  transition::CaptureBeforePicture();
  GameState.extraSteps = 0;
  GameState.stopAfterStep = 1;
  Transition.kind = n;
  Transition.counter = 0;
  Transition.initial = 0;
  if ((n >= 1 && n <= 3) || IsRuleWipe(n) || PatternOf(n) >= 0) Transition.counter = 255;
  // Without a rule (no memory for it) the new scene shows at once.
  if (PatternOf(n) >= 0) (void)transition::GenerateRule(PatternOf(n));
  if (n >= 128) {
    Transition.kind = TransitionKind::TimedFade;
    Transition.counter = Transition.initial = (n - 127) * 100;
  }
  GameState.effectBusy = uncuttable ? EffectBusy::Uncuttable : EffectBusy::Cuttable;
}

void StepTransition() {
  const int kind = Transition.kind;
  if (kind == TransitionKind::None) return;
  const Screen s = transition::CurrentScreen();
  const int frames = std::max(0, FrameTiming.framesToSkip) + 1;
  bool done = GameState.sideMenuState == SideMenu::Side;

  if (kind >= 1 && kind <= 3) {
    Transition.counter -= FadeStep(kind) * frames;
    if (Transition.counter < 0) {
      Transition.counter = 0;
      done = true;
    }
    if (!DrawBefore(s, Transition.counter) && kind != 2) done = true;
  } else if (IsRuleWipe(kind) || PatternOf(kind) >= 0) {
    const bool loaded = IsRuleWipe(kind);
    Transition.counter -= (loaded ? RuleStep(kind) : PatternStep()) * frames;
    if (Transition.counter < 0) {
      Transition.counter = 0;
      done = true;
    }
    const int rule = loaded ? RuleImages.loadedRule : RuleImages.generatedRule;
    DrawBeforeThrough(s, rule, 255 - Transition.counter, kind >= 8 && kind <= 10 ? 1 : 64);
  } else if (kind >= 11 && kind <= 14) {
    Transition.counter += frames;
    int step = StripStep(Transition.counter);
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
    if (kind == 11 || kind == 13) {
      if (step > s.width / 32 + 32) {
        done = true;
        step = s.width / 32 + 31;
      }
      DrawColumnStrips(s, step, kind == 13);
    } else {
      // The row strips end by the width too, as the column strips do.
      if (step > s.width / 24 + 24) {
        done = true;
        step = s.width / 24 + 23;
      }
      DrawRowStrips(s, step, kind == 14);
    }
  } else if (kind == 17 || kind == 18) {
    Transition.counter += frames;
    const int reach = s.width * 3 / 5;
    const int r = CircleRadius(Transition.counter);
    platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
    if (r > reach)
      done = true;
    else
      DrawCircle(s, kind == 17 ? r : reach - r, kind == 18);
  } else if (kind == TransitionKind::MaskFade) {
    if (StepTimed()) done = true;
    DrawBeforeThrough(s, RuleImages.loadedRule, 255 - TimedShare(), 64);
  } else if (kind == TransitionKind::TimedFade) {
    if (StepTimed()) done = true;
    DrawBefore(s, TimedShare());
  } else {
    // A number no transition has: the new scene shows from this frame.
    done = true;
  }
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (done) EndTransition();
}

void CutTransition() {
  EndTransition();
  SystemFlags[S::transitionCut] = 1;
}

void ResetTransitions() {
  EndTransition();
  Transition.counter = Transition.initial = 0;
  transition::ReleaseLoadedRule();
  RuleImages.loadedName.clear();
}

}  // namespace orvo
