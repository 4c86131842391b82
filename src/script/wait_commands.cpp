#include "script/wait_commands.h"

#include "script/commands.h"
#include "script/upcalls.h"
#include "script/variables.h"
#include "state/engine/call_up.h"
#include "state/engine/global.h"

namespace orvo {

bool (*WaitSkipMode)() = nullptr;
bool (*WaitVoicePlaying)() = nullptr;
bool (*WaitSoundPlaying)() = nullptr;

namespace {

bool Skipping() { return WaitSkipMode && WaitSkipMode(); }

// A timed wait runs unless skipping or fast effects cut it, which an
// uninterruptible wait overrides.
int Sleep(OperandReader& r) {
  const int16_t ms = r.Short();
  if (r.truncated) return StepEnd::Stop;
  const bool runs = (!Skipping() && ReadVariable(EncodeG(G::fastEffects)) == 0) ||
                    SystemFlags[S::effectsUnskippable] != 0;
  if (runs) GameState.sleepRemainingMs = ms < 0 ? 0 : ms;
  if (GameState.gameMode == GameMode::StaffRoll) CallUp(ScriptUpcalls.freezeRoll);
  return StepEnd::Stop;
}

// Form 0 waits for the voice, the sound and then the zoom; 1 the voice; 2
// the sound; 3 the zoom.
int Until(OperandReader& r) {
  const int form = r.Byte();
  if (r.truncated || Skipping()) return StepEnd::Next;
  const bool voice = WaitVoicePlaying && WaitVoicePlaying();
  const bool sound = WaitSoundPlaying && WaitSoundPlaying();
  const bool zoom = SystemFlags[S::bgZoomSteps] != 0;
  switch (form) {
    case 0:
      if (voice || sound) GameState.waitState = WaitState::BothEnd;
      if (zoom) GameState.waitState = WaitState::ZoomEnd;
      break;
    case 1:
      if (voice) GameState.waitState = WaitState::VoiceEnd;
      break;
    case 2:
      if (sound) GameState.waitState = WaitState::SoundEnd;
      break;
    case 3:
      if (zoom) GameState.waitState = WaitState::ZoomEnd;
      break;
  }
  return StepEnd::Stop;
}

}  // namespace

void InstallWaitCommands() {
  CommandTable[Opcode::Sleep] = &Sleep;
  CommandTable[Opcode::Until] = &Until;
}

}  // namespace orvo
