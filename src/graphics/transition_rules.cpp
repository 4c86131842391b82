// Rule images: the loaded rule of MASK and MFADE, the generated rule of the
// pattern transitions, and the mask fade.
#include <string>

#include "archive/file.h"
#include "graphics/image_store.h"
#include "graphics/rule_patterns.h"
#include "graphics/transition.h"
#include "graphics/transition_internal.h"
#include "platform/render/draw.h"
#include "script/script_error.h"
#include "state/engine/global.h"

namespace orvo {

// Keeps the loaded and the generated rule as pairs in RuleImages: a soft image and the rule handle
// made from it. Both makers fill the picture first and then make the handle, and both releases set
// the pair back to -1. StartMaskFade loads its rule and captures the screen before it sets up
// Transition, which StepTransition then counts down.
RuleImageRecord RuleImages;

namespace transition {

void ReleaseGeneratedRule() {
  platform::DeleteRuleHandle(RuleImages.generatedRule);
  platform::DeleteSoftImage(RuleImages.generatedSoftImage);
  RuleImages.generatedRule = -1;
  RuleImages.generatedSoftImage = -1;
}

void ReleaseLoadedRule() {
  platform::DeleteRuleHandle(RuleImages.loadedRule);
  platform::DeleteSoftImage(RuleImages.loadedSoftImage);
  RuleImages.loadedRule = -1;
  RuleImages.loadedSoftImage = -1;
}

bool GenerateRule(int k) {
  // An unknown k leaves before anything is released, so an earlier generated rule stays.
  if (k < 0 || k >= kRulePatternCount) return false;
  const Screen s = CurrentScreen();
  platform::SoftImage* image = platform::GetSoftImage(RuleImages.generatedSoftImage);
  // A picture that still fits the screen is refilled; after a change of game size it is made anew.
  if (!image || image->width != s.width || image->height != s.height || !image->paletted) {
    ReleaseGeneratedRule();
    RuleImages.generatedSoftImage = platform::CreatePalettedSoftImage(s.width, s.height);
    image = platform::GetSoftImage(RuleImages.generatedSoftImage);
    if (!image) return false;
  }
  const bool filled = FillRulePattern(*image, k);
  platform::DeleteRuleHandle(RuleImages.generatedRule);
  RuleImages.generatedRule = platform::MakeRuleHandle(RuleImages.generatedSoftImage);
  return filled && RuleImages.generatedRule >= 0;
}

}  // namespace transition

void LoadRule(std::string_view name) {
  transition::ReleaseLoadedRule();
  // Stored before the load, so a missing picture keeps its name here while loadedRule stays -1.
  RuleImages.loadedName = std::string(name);
  if (name.empty()) return;
  RuleImages.loadedSoftImage = LoadImage(name);
  if (RuleImages.loadedSoftImage < 0) {
    ReportScriptError(MissingPictureMessage(name));
    return;
  }
  RuleImages.loadedRule = platform::MakeRuleHandle(RuleImages.loadedSoftImage);
}

void StartMaskFade(int durationMs, std::string_view name) {
  if (SystemFlags[S::skipHeld] != 0) return;
  LoadRule(name);
  SystemFlags[S::transitionCut] = 0;
  transition::CaptureBeforePicture();
  Transition.kind = TransitionKind::MaskFade;
  // StepTimed takes 17 per drawn frame: 1700 ends on the 100th, 0 or less on the first.
  Transition.counter = Transition.initial = durationMs;
  GameState.effectBusy =
      SystemFlags[S::effectsUnskippable] != 0 ? EffectBusy::Uncuttable : EffectBusy::Cuttable;
}

void MakeRulePattern(int k) { (void)transition::GenerateRule(k); }

}  // namespace orvo
