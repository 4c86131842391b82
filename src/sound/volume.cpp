/*
 * Turns the player's G variables into channel volumes and mute decisions. VolumeVariable maps a
 * channel kind to its variable in the active mode, VolumeOf reads it, WithFactor applies a
 * character's share and ScaleVolume applies the master last. Muted answers whether a sound may
 * start at all. Nothing is cached, so a change to a variable or to the mode counts from the next
 * call.
 */
#include "sound/volume.h"

#include <algorithm>
#include <span>

#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"

namespace orvo {

namespace {

int32_t Setting(int n) { return Variables.g[static_cast<size_t>(n)]; }

// The G variables of the fixed volumes.
namespace Fixed {
enum : int {
  master = G::FixedVolume(FixedVolume::master),
  music = G::FixedVolume(FixedVolume::music),
  voice = G::FixedVolume(FixedVolume::voice),
  effect = G::FixedVolume(FixedVolume::effect),
  fifth = G::FixedVolume(FixedVolume::fifth),
};
}

// Clamped because the slot comes from a script: a value outside the range would otherwise address
// a variable that is not a slot volume.
int SlotOf(int kind) {
  return std::clamp(SoundSettings.volumeSlot[static_cast<size_t>(kind)], 0, kSlotVolumeCount - 1);
}

bool AllZero(std::span<const int32_t> values) {
  return std::all_of(values.begin(), values.end(), [](int32_t v) { return v == 0; });
}

}  // namespace

bool SlotVolumeMode() { return Config.slotVolumeMode != 0; }

int VolumeVariable(int kind) {
  // Keeps a bad kind from indexing past volumeSlot; for example, -1 is treated as the master.
  kind = std::clamp(kind, 0, kChannelKindCount - 1);
  if (SlotVolumeMode()) return G::SlotVolume(SlotOf(kind));
  const bool swapped = Config.volumeSwapFlag != 0;
  switch (kind) {
    case ChannelKind::Master:
      return Fixed::master;
    case ChannelKind::Music:
      return Fixed::music;
    case ChannelKind::Voice:
      return Fixed::voice;
    case ChannelKind::Effect:
      return Fixed::effect;
    case ChannelKind::Loop:
      // The swap flag exchanges the variables of loops and system sounds, so with it set the loops
      // share the effect volume.
      return swapped ? Fixed::effect : Fixed::fifth;
    case ChannelKind::System:
      return swapped ? Fixed::fifth : Fixed::effect;
    default:
      return Fixed::fifth;
  }
}

int VolumeOf(int kind) { return Setting(VolumeVariable(kind)); }

bool SoundSilenced() {
  return SoundState.soundActive == 0 || GameState.overlayScreen == OverlayScreen::Panic;
}

int ScaleVolume(int value) {
  if (SoundSilenced()) return 0;
  // Example: value 200 with master 128 gives 100. A master of 255 turns 200 into 199, since the
  // division truncates. The 64-bit product cannot overflow.
  return static_cast<int>(int64_t{value} * VolumeOf(ChannelKind::Master) / 256);
}

// A factor of 256 leaves the value unchanged, and 128 halves it. CharacterFactor returns 256 for a
// name without a group or filter.
int WithFactor(int value, int factor) { return static_cast<int>(int64_t{value} * factor / 256); }

bool SlotBitsMute(int kind) {
  const uint32_t mask = static_cast<uint32_t>(Setting(G::slotMuteMask));
  const auto bit = [](int slot) { return uint32_t{1} << slot; };
  return (mask & bit(SlotOf(ChannelKind::Master))) != 0 || (mask & bit(SlotOf(kind))) != 0;
}

int LoopSwitch() { return Config.volumeSwapFlag != 0 ? G::effectOff : G::loopSystemOff; }

bool Muted(int rule) {
  const bool slots = SlotVolumeMode();
  const bool allOff = Setting(G::allSoundOff) != 0;
  switch (rule) {
    case MuteRule::StreamMusic:
      // Volume 0 does not refuse stream music, unlike the platform music below: the stream starts
      // silent and can be turned up later.
      return slots ? SlotBitsMute(ChannelKind::Music) : Setting(G::musicOff) != 0 || allOff;
    case MuteRule::PlatformMusic:
      return slots ? SlotBitsMute(ChannelKind::Music) || VolumeOf(ChannelKind::Music) == 0
                   : Setting(G::musicOff) != 0 || allOff;
    case MuteRule::Effect:
      // The outer parentheses make a volume of 0 mute in both modes. Without them that test would
      // belong to the fixed mode branch.
      return (slots ? SlotBitsMute(ChannelKind::Effect) : Setting(G::effectOff) != 0 || allOff) ||
             VolumeOf(ChannelKind::Effect) == 0;
    case MuteRule::Loop:
      return (slots ? SlotBitsMute(ChannelKind::Loop) : Setting(LoopSwitch()) != 0 || allOff) ||
             VolumeOf(ChannelKind::Loop) == 0;
    case MuteRule::BackgroundVoice:
      return slots ? SlotBitsMute(ChannelKind::BackgroundVoice) ||
                         VolumeOf(ChannelKind::BackgroundVoice) == 0
                   : Setting(G::voiceOff) != 0 || allOff;
    case MuteRule::System:
      return slots ? SlotBitsMute(ChannelKind::System) || VolumeOf(ChannelKind::System) == 0
                   : Setting(G::loopSystemOff) != 0 || allOff;
    case MuteRule::Voice:
      return slots ? SlotBitsMute(ChannelKind::Voice) || VolumeOf(ChannelKind::Voice) == 0
                   : Setting(G::voiceOff) != 0 || allOff;
    default:
      // An unknown rule refuses the sound.
      return true;
  }
}

void RestoreDefaultVolumes() {
  auto& g = Variables.g;
  // These spans are views into the G variables, so the copies below write straight into the
  // player's settings.
  const auto fixed = std::span(g).subspan(G::fixedVolumes, kFixedVolumeCount);
  const auto voices = std::span(g).subspan(G::voiceVolumes, kVoiceVolumeCount);
  const auto slots = std::span(g).subspan(G::slotVolumes, kSlotVolumeCount);
  // The tests are finished before anything is written, because filling the voice volumes first
  // would change what AllZero finds.
  const bool fixedZero = AllZero(fixed);
  const bool voicesZero = AllZero(voices);
  // Slots that are all 0 beside a voice volume that is not are taken as the player's choice and
  // kept.
  const bool slotsZero = voicesZero && AllZero(slots);
  if (fixedZero)
    std::copy(Config.fixedVolumeDefaults.begin(), Config.fixedVolumeDefaults.end(), fixed.begin());
  if (voicesZero) {
    for (size_t i = 0; i < voices.size(); ++i) voices[i] = SoundSettings.filters[i].defaultVolume;
  }
  if (slotsZero)
    std::copy(SoundSettings.slotDefault.begin(), SoundSettings.slotDefault.end(), slots.begin());
}

}  // namespace orvo
