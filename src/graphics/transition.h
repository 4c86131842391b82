#pragma once
// Transitions. A scene command changes the layers and then starts a
// transition: the screen as it was composed last (the before picture) is
// captured, and every frame after it is drawn over the new scene while it is
// taken away, by fading, by strips, by a circle or through a rule image (a
// grey picture whose dark pixels let the before picture go first). While a
// transition runs, GameState.effectBusy holds the script.
//
// Transition numbers (the `fx` operand of the scene commands):
//   1 2 3      cross-fade, counter 255 down by 32 / 16 / 4
//   4          none: the script's turn ends, the change shows next frame
//   5 6 7      wipe through the loaded rule, soft edge (64), 255 by 16/8/4
//   8 9 10     the same with a hard edge (1)
//   11 13      32-pixel column strips, left to right / right to left
//   12 14      24-pixel row strips, top to bottom / bottom to top
//   15 16      wipe through generated pattern 0 / 1
//   17 18      circle opening from / closing to the centre
//   19..24     wipe through generated patterns 2, 3, 5, 8, 9, 7
//   126        MFADE: loaded-rule wipe over a time in milliseconds
//   127        cross-fade over a time; fx codes 128..255 give
//              (code - 127) * 100 ms
// Counters advance by (FrameTiming.framesToSkip + 1) steps a frame, except
// 126 and 127, which lose 17 (about a millisecond's worth at 60 Hz) per
// drawn frame.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

namespace TransitionKind {
enum : int32_t {
  None = 0,
  Cut = 4,
  MaskFade = 126,
  TimedFade = 127,
};
}

struct TransitionRecord {
  int32_t kind = TransitionKind::None;
  int32_t counter = 0;
  int32_t initial = 0;     // the counter's start (126, 127)
  int beforePicture = -1;  // image handle of the screen before the change
};
extern TransitionRecord Transition;

// The loaded rule (MASK, MFADE) stays until it is replaced; the generated
// rule (an 8-bit grey picture of the screen's size) lives while a pattern
// transition runs, or from MAKE_MASK until the next transition ends.
struct RuleImageRecord {
  std::string loadedName;  // CP932, as the script gave it; saved with the game
  int loadedSoftImage = -1;
  int loadedRule = -1;  // rule handle
  int generatedSoftImage = -1;
  int generatedRule = -1;
};
extern RuleImageRecord RuleImages;

// Called by the scene commands with their transition operand after the
// change is prepared: -1 nothing, 0 the next instruction runs at once, 4 the
// script's turn ends; other numbers start that transition, unless effects
// may be skipped (S effectsUnskippable is 0) and skipping or the fast-effects
// setting is on, in which case the new scene simply shows.
void StartTransition(int n);
// One frame of the running transition; the frame composition calls it after
// everything else of the frame is drawn. Nothing while none runs.
void StepTransition();
// The click handler's cut (when effectBusy is Cuttable): the transition ends
// now and S transitionCut is set.
void CutTransition();

// MASK: releases the loaded rule and, for a non-empty name, loads the picture
// of that name as the new one (a missing picture is reported).
void LoadRule(std::string_view name);
// MFADE: the loaded rule becomes `name` and a kind-126 wipe of `durationMs`
// starts. Nothing while skipping.
void StartMaskFade(int durationMs, std::string_view name);
// MAKE_MASK: fills the generated rule with pattern k (0..9; others are
// ignored).
void MakeRulePattern(int k);

// True when skipping (S skipHeld) or the fast-effects setting (G fastEffects) is on.
bool EffectsShortened();

// MASK (46), MAKE_MASK (68), UPDATE (79) and MFADE (86) into CommandTable.
void InstallTransitionCommands();

// Releases every picture of this module and clears its records (new game,
// tests).
void ResetTransitions();

}  // namespace orvo
