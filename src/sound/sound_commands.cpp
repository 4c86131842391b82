// Each handler reads all of its operands first; a truncated instruction
// changes nothing (the interpreter reports it).
#include "sound/sound_commands.h"

#include <string>

#include "platform/backends/backend.h"
#include "script/commands.h"
#include "script/image/opcodes.h"
#include "script/variables.h"
#include "sound/effects.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"

namespace orvo {

namespace {

int VoiceCommand(OperandReader& r) {
  const std::string text = r.Str();
  if (r.truncated) return StepEnd::Next;
  // While messages are skipped the voice is not started, but its name and line are still recorded
  // below.
  if (MessageState.skip == 0) {
    SoundState.voiceStartMs = platform::ClockMs();
    (void)PlayVoice(text);
  }
  SoundState.lastVoice = text;
  SoundState.lastVoiceLine = r.InstructionLine() - 1;
  // Outside a game the replay voice keeps its earlier value.
  if (SystemFlags[S::playContext] != PlayContext::NoGame) SoundState.replayVoice = text;
  return StepEnd::Next;
}

// Effects play only while they can be heard.
int EffectCommand(OperandReader& r) {
  const std::string name = r.Str();
  if (r.truncated) return StepEnd::Next;
  // Either condition is enough: sound allowed in an inactive window, or the window being active.
  // Otherwise the effect is dropped, not postponed.
  if (Variables.g[G::soundWhileInactive] != 0 || InputState.windowActive != 0) PlayEffect(name);
  return StepEnd::Next;
}

int LoopCommand(OperandReader& r) {
  const std::string name = r.Str();
  const int ch = r.Byte();
  if (r.truncated) return StepEnd::Next;
  // The script writes "0" for no loop, which is handed on as an empty name.
  PlayLoop(name == "0" ? "" : name, ch);
  return StepEnd::Next;
}

int LoopOffCommand(OperandReader& r) {
  const int ch = r.Byte();
  if (r.truncated) return StepEnd::Next;
  StopLoop(ch);
  // A channel number of kAllLoops or above means every loop, and this form also fades the effect
  // channel. A single loop channel leaves the effect alone.
  if (ch >= kAllLoops) FadeOutEffect();
  return StepEnd::Next;
}

int MusicCommand(OperandReader& r) {
  const int n = r.Short();
  if (r.truncated) return StepEnd::Next;
  // The sign selects the action: -5 calls FadeOutMusic(5), 5 starts music 5, and 0 reaches
  // PlayMusic(0), which stops the music.
  if (n < 0)
    FadeOutMusic(-n);
  else
    PlayMusic(n);
  return StepEnd::Next;
}

int PooledCommand(OperandReader& r) {
  const std::string name = r.Str();
  if (r.truncated) return StepEnd::Next;
  PlayPooled(name);
  return StepEnd::Next;
}

int LoopFadeOutCommand(OperandReader& r) {
  // Operands are consumed in the order they are stored, time before channel. Swapping these reads
  // would misread both, as they differ in width.
  const int timeMs = r.Short();
  const int ch = r.Byte();
  if (r.truncated) return StepEnd::Next;
  FadeOutLoop(ch, timeMs);
  return StepEnd::Next;
}

// Same operand order as the fade-out, with the name in front.
int LoopFadeInCommand(OperandReader& r) {
  const std::string name = r.Str();
  const int timeMs = r.Short();
  const int ch = r.Byte();
  if (r.truncated) return StepEnd::Next;
  FadeInLoop(name, ch, timeMs);
  return StepEnd::Next;
}

int LoopCrossFadeCommand(OperandReader& r) {
  const std::string name = r.Str();
  const int timeMs = r.Short();
  if (r.truncated) return StepEnd::Next;
  CrossFadeLoop(name, timeMs);
  return StepEnd::Next;
}

int BackgroundVoiceCommand(OperandReader& r) {
  const std::string text = r.Str();
  if (r.truncated) return StepEnd::Next;
  // Stored even when muting keeps the voice from starting, so that ApplySlotMuteChanges can start
  // it once its slot is unmuted. "OFF" is stored as empty, which leaves nothing to restart.
  SoundState.backgroundVoiceName = text == "OFF" ? "" : text;
  PlayBackgroundVoice(SoundState.backgroundVoiceName);
  return StepEnd::Next;
}

}  // namespace

// The handlers are private to this file and reached through the table, so this must run before the
// interpreter meets one of these opcodes.
void InstallSoundCommands() {
  CommandTable[Opcode::Cv] = &VoiceCommand;
  CommandTable[Opcode::Se] = &EffectCommand;
  CommandTable[Opcode::SeLoop] = &LoopCommand;
  CommandTable[Opcode::SeOff] = &LoopOffCommand;
  CommandTable[Opcode::Music] = &MusicCommand;
  CommandTable[Opcode::Multi] = &PooledCommand;
  CommandTable[Opcode::LpSeFo] = &LoopFadeOutCommand;
  CommandTable[Opcode::LpSeFi] = &LoopFadeInCommand;
  CommandTable[Opcode::LpSeXf] = &LoopCrossFadeCommand;
  CommandTable[Opcode::BgCv] = &BackgroundVoiceCommand;
}

}  // namespace orvo
