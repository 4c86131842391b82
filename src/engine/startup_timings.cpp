/*
 * Prints start-up moments from a record of flags that BeginStartupTimings resets, so it has to run
 * before the other calls. The window and step notes print each time they are called;
 * NoteFramePresented reads the game's global state after a present and prints each of its moments
 * once, until page-typed ends the checks.
 */
#include "engine/startup_timings.h"

#include <cstdio>
#include <string>

#include "engine/frame_activity.h"
#include "graphics/makescr.h"
#include "graphics/transition.h"
#include "platform/os/process_clock.h"
#include "state/engine/global.h"
#include "state/text/text_state.h"

namespace orvo {

namespace {

struct StartupTimingsRecord {
  bool on = false;
  bool presented = false;
  bool transitionSeen = false;
  bool sceneShown = false;
  bool pageTyped = false;
};

StartupTimingsRecord Timings;

// The precision argument bounds the text, since a string_view need not end in a null byte.
void Print(std::string_view moment) {
  const int64_t peakKiB = platform::PeakResidentKiB();
  std::fprintf(stderr, "orvo timing: %.*s %.1f ms peak-rss %.1f MiB faults %lld cpu %.1f ms\n",
               static_cast<int>(moment.size()), moment.data(), platform::MsSinceProcessStart(),
               static_cast<double>(peakKiB) / 1024.0,
               static_cast<long long>(platform::MinorFaults()), platform::ProcessCpuMs());
}

bool AtClickWait() {
  return GameState.waitState == WaitState::MessageClick || GameState.waitState == WaitState::Click;
}

// Nothing but the typing changes the screen any more.
bool OnlyTypingLeft() {
  return GameState.gameMode == GameMode::Script && Transition.kind == TransitionKind::None &&
         WindowFade.framesLeft <= 0 && MessageWindow.animating == 0 && MessageState.typing != 0;
}

}  // namespace

void BeginStartupTimings() {
  // Cleared first, so a second run reports its moments again.
  Timings = {};
  Timings.on = platform::StartupTimingsRequested();
  if (Timings.on) Print("run-start");
}

void NoteWindowOpen() {
  if (Timings.on) Print("window-open");
}

void NoteStartupStep(std::string_view nameUtf8) {
  if (!Timings.on) return;
  std::string moment = "step ";
  moment += nameUtf8;
  Print(moment);
}

void NoteFramePresented() {
  if (!Timings.on || Timings.pageTyped) return;
  if (!Timings.presented) {
    Timings.presented = true;
    Print("first-present");
  }
  if (!Timings.transitionSeen && Transition.kind != TransitionKind::None) {
    Timings.transitionSeen = true;
    Print("transition-start");
  }
  // A frame that is already still counts for both moments below: a page that never showed its
  // typing prints scene-shown and then page-typed in the same call.
  const bool still = AtClickWait() && !CurrentFrameActivity().frameMayChange;
  if (!Timings.sceneShown && (still || OnlyTypingLeft())) {
    Timings.sceneShown = true;
    Print("scene-shown");
  }
  if (still) {
    Timings.pageTyped = true;
    Print("page-typed");
  }
}

}  // namespace orvo
