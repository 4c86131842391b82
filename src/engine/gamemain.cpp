/*
 * Runs one tick of the game and composes its frame. GameTickWork takes sound and input first, then
 * lets a sleep, a running effect, an open question or an overlay hold back the current game mode's
 * tick. ScriptModeStep either runs instructions or works on ending the current wait. The parts
 * meet in the shared GameState record, where setting waitState to Running lets the script go on.
 */
#include "engine/gamemain.h"

#include "engine/game_commands.h"
#include "engine/input.h"
#include "graphics/makescr.h"
#include "platform/backends/backend.h"
#include "script/interpreter.h"
#include "sound/sound.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo {

int ScriptInstructionCap = 0;

// Returns the number of instructions run, at least one. Extra steps are spent before the stop
// request, effect, result and time checks, so they carry the loop past all four. With extraSteps
// at 2 and each instruction asking to stop, the first two requests are cleared and the third ends
// the loop, returning 3.
int RunScriptLoop(int (*execute)()) {
  int executed = 0;
  for (;;) {
    const int result = execute();
    ++executed;
    if (Debugger.breakRequested != 0) {
      Debugger.holdScript = 1;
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
    if (GameState.effectBusy != EffectBusy::None) break;
    if (result == 1) break;
    // Measured from the start of the tick, so time already spent on sound and input counts against
    // the 12 ms.
    if (platform::ClockMs() > FrameTiming.tickStartMs + 12) break;
  }
  return executed;
}

// Waits 1 and 2: the auto-advance countdown, which waits for the voice.
static void AutoAdvance() {
  int32_t& countdown = MessageState.autoCountdown;
  if (MessageState.typing != 0 || MessageState.autoMode == 0 || countdown == 0) return;
  --countdown;
  // Held at 1 while the voice plays, so each tick tries again and the wait ends on the first one
  // that finds it silent.
  if (countdown == 0 && SoundState.voicePlaying != 0) countdown = 1;
  if (countdown == 0) {
    if (GameState.waitState == WaitState::MessageClick) CloseMessagePage();
    GameState.waitState = WaitState::Running;
  }
}

static void ReleaseChannelWait() {
  bool released = false;
  switch (GameState.waitState) {
    case WaitState::VoiceEnd:
      released = SoundState.voicePlaying == 0;
      break;
    case WaitState::SoundEnd:
      released = SoundState.waitedSoundPlaying == 0;
      break;
    case WaitState::BothEnd:
      released = SoundState.voicePlaying == 0 && SoundState.waitedSoundPlaying == 0;
      break;
    case WaitState::ZoomEnd:
      released = SystemFlags[S::bgZoomSteps] == 0;
      break;
  }
  if (released) GameState.waitState = WaitState::Running;
}

void ScriptModeStep() {
  // Done before the switch, so a skipped wait lets the script run in this same pass.
  if (MessageState.skip != 0) {
    if (GameState.waitState == WaitState::MessageClick) {
      CloseMessagePage();
      GameState.waitState = WaitState::Running;
    } else if (GameState.waitState == WaitState::Click) {
      GameState.waitState = WaitState::Running;
    }
  }
  switch (GameState.waitState) {
    case WaitState::Running:
      if (Debugger.holdScript == 0) RunScriptLoop(ExecuteInstruction);
      break;
    case WaitState::MessageClick:
    case WaitState::Click:
      AutoAdvance();
      break;
    default:
      ReleaseChannelWait();
      break;
  }
  // Reached from every case, so the queue is served even while the script waits or is held.
  RunScheduledCommands();
}

void RunScriptUnderRoll() {
  if (GameState.rollRunsScript != 0) (void)ExecuteInstruction();
}

// Everything before the composition; returns early the way the tick skips.
void GameTickWork() {
  SoundTick();
  if (PollInput()) return;
  if (GameState.sleepRemainingMs != 0) {
    // With framesToSkip at 2 a tick takes off 48 ms; 40 ms left would give -8, hence the clamp.
    // The tick that reaches 0 still returns, and the game resumes on the next.
    GameState.sleepRemainingMs -= 16 * (FrameTiming.framesToSkip + 1);
    if (GameState.sleepRemainingMs < 0) GameState.sleepRemainingMs = 0;
    return;
  }
  if (GameState.effectBusy != EffectBusy::None || GameState.confirmKind != ConfirmKind::None ||
      GameState.sideMenuState == SideMenu::Side)
    return;
  if (GameState.overlayScreen == OverlayScreen::None &&
      GameState.previousOverlay != OverlayScreen::None)
    UpdateButtonHover();
  // Updated after the comparison above, so the hover is refreshed once when an overlay has closed.
  GameState.previousOverlay = GameState.overlayScreen;
  // An open overlay screen ticks; one that holds the tick keeps it from the
  // game mode's screen.
  if (GameState.overlayScreen != OverlayScreen::None) {
    const ScreenDriver& overlay = OpenOverlay();
    CallUp(overlay.tick);
    if ((overlay.input & ScreenInput::HoldsTick) != 0) return;
  }
  CallUp(CurrentGameMode().tick);
}

void GameTick() {
  GameTickWork();
  ComposeFrame();
}

}  // namespace orvo
