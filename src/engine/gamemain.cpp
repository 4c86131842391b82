#include "engine/gamemain.h"

#include "engine/call_points.h"
#include "engine/input.h"
#include "engine/state/global.h"
#include "platform/backends/backend.h"
#include "script/interpreter.h"

namespace orvo {

int ScriptInstructionCap = 0;

int RunScriptLoop(int (*execute)()) {
  int executed = 0;
  for (;;) {
    const int result = execute();
    ++executed;
    if (calls::DebuggerBreakRequested()) {
      calls::MarkScriptHeld();
      break;
    }
    if (ScriptInstructionCap > 0 && executed >= ScriptInstructionCap) break;
    if (GameState.extraSteps != 0) {
      --GameState.extraSteps;
      GameState.stopAfterStep = 0;
      continue;
    }
    if (SystemFlags[S::extraStepsScript] != 0) {
      --SystemFlags[S::extraStepsScript];
      GameState.stopAfterStep = 0;
      continue;
    }
    if (GameState.stopAfterStep != 0) {
      GameState.stopAfterStep = 0;
      GameState.extraSteps = 0;
      break;
    }
    if (GameState.effectBusy != 0) break;
    if (result == 1) break;
    if (platform::ClockMs() > FrameTiming.tickStartMs + 12) break;
  }
  return executed;
}

// Waits 1 and 2: the auto-advance countdown, which waits for the voice.
static void AutoAdvance() {
  int32_t& countdown = calls::AutoCountdown();
  if (calls::MessageTyping() || !calls::AutoModeOn() || countdown == 0) return;
  --countdown;
  if (countdown == 0 && calls::VoicePlaying()) countdown = 1;
  if (countdown == 0) {
    if (GameState.waitState == WaitState::MessageClick) calls::CloseMessagePage();
    GameState.waitState = WaitState::Running;
  }
}

static void ReleaseChannelWait() {
  bool released = false;
  switch (GameState.waitState) {
    case WaitState::VoiceEnd:
      released = !calls::VoicePlaying();
      break;
    case WaitState::SoundEnd:
      released = !calls::WaitedSoundPlaying();
      break;
    case WaitState::BothEnd:
      released = !calls::VoicePlaying() && !calls::WaitedSoundPlaying();
      break;
    case WaitState::ZoomEnd:
      released = SystemFlags[S::bgZoomSteps] == 0;
      break;
  }
  if (released) GameState.waitState = WaitState::Running;
}

static void ScriptModeStep() {
  if (calls::SkipModeOn()) {
    if (GameState.waitState == WaitState::MessageClick) {
      calls::CloseMessagePage();
      GameState.waitState = WaitState::Running;
    } else if (GameState.waitState == WaitState::Click) {
      GameState.waitState = WaitState::Running;
    }
  }
  switch (GameState.waitState) {
    case WaitState::Running:
      if (!calls::DebuggerHoldsScript()) RunScriptLoop(ExecuteInstruction);
      break;
    case WaitState::MessageClick:
    case WaitState::Click:
      AutoAdvance();
      break;
    default:
      ReleaseChannelWait();
      break;
  }
  calls::RunScheduledCommands();
  calls::AdvanceManpu();
}

// Everything before the composition; returns early the way the tick skips.
static void TickWork() {
  calls::UpdateSound();
  if (PollInput()) return;
  if (GameState.sleepRemainingMs != 0) {
    GameState.sleepRemainingMs -= 16 * (FrameTiming.framesToSkip + 1);
    if (GameState.sleepRemainingMs < 0) GameState.sleepRemainingMs = 0;
    return;
  }
  if (GameState.effectBusy != 0 || GameState.confirmKind != 0 || GameState.sideMenuState == 3)
    return;
  if (GameState.overlayScreen == OverlayScreen::None &&
      GameState.previousOverlay != OverlayScreen::None)
    calls::RefreshQuickButtonHover();
  GameState.previousOverlay = GameState.overlayScreen;
  switch (GameState.overlayScreen) {
    case OverlayScreen::None:
      break;
    case OverlayScreen::BacklogScreen:
      calls::BacklogScreenStep();
      return;
    case OverlayScreen::Config:
      calls::ConfigScreenStep();
      return;
    default:
      return;
  }
  switch (GameState.gameMode) {
    case GameMode::Script:
      ScriptModeStep();
      break;
    case GameMode::Choice:
    case GameMode::Battle:
      calls::AdvanceManpu();
      break;
    case GameMode::Gallery:
      calls::GalleryScrollStep();
      break;
    case GameMode::StaffRoll:
      // One instruction a tick, whatever it reports.
      if (GameState.rollRunsScript != 0) static_cast<void>(ExecuteInstruction());
      calls::StaffRollStep();
      break;
    default:
      break;
  }
}

void GameTick() {
  TickWork();
  calls::ComposeFrame();
}

}  // namespace orvo
