#include "sound/volume.h"

#include <algorithm>
#include <span>

#include "engine/state/global.h"
#include "engine/state/settings.h"
#include "script/variables.h"
#include "sound/state/sound_state.h"

namespace orvo {

namespace {

int32_t G(int n) { return Variables.g[static_cast<size_t>(n)]; }

int SlotOf(int kind) {
  return std::clamp(SoundSettings.volumeSlot[static_cast<size_t>(kind)], 0, kVolumeSlotCount - 1);
}

bool AllZero(std::span<const int32_t> values) {
  return std::all_of(values.begin(), values.end(), [](int32_t v) { return v == 0; });
}

constexpr int kVoiceVolumeCount = 32;  // G10..G41

}  // namespace

bool SlotVolumeMode() { return Config.slotVolumeMode != 0; }

int VolumeVariable(int kind) {
  kind = std::clamp(kind, 0, kChannelKindCount - 1);
  if (SlotVolumeMode()) return SoundVar::slotVolumeFirst + SlotOf(kind);
  const bool swapped = Config.volumeSwapFlag != 0;
  switch (kind) {
    case ChannelKind::Master:
      return SoundVar::fixedMaster;
    case ChannelKind::Music:
      return SoundVar::fixedMusic;
    case ChannelKind::Voice:
      return SoundVar::fixedVoice;
    case ChannelKind::Effect:
      return SoundVar::fixedEffect;
    case ChannelKind::Loop:
      return swapped ? SoundVar::fixedEffect : SoundVar::fixedFifth;
    case ChannelKind::System:
      return swapped ? SoundVar::fixedFifth : SoundVar::fixedEffect;
    default:
      return SoundVar::fixedFifth;
  }
}

int VolumeOf(int kind) { return G(VolumeVariable(kind)); }

bool SoundSilenced() {
  return SoundState.soundActive == 0 || GameState.overlayScreen == OverlayScreen::Panic;
}

int ScaleVolume(int value) {
  if (SoundSilenced()) return 0;
  return static_cast<int>(int64_t{value} * VolumeOf(ChannelKind::Master) / 256);
}

int WithFactor(int value, int factor) { return static_cast<int>(int64_t{value} * factor / 256); }

bool SlotBitsMute(int kind) {
  const uint32_t mask = static_cast<uint32_t>(G(SoundVar::slotMuteMask));
  const auto bit = [](int slot) { return uint32_t{1} << slot; };
  return (mask & bit(SlotOf(ChannelKind::Master))) != 0 || (mask & bit(SlotOf(kind))) != 0;
}

bool Muted(int rule) {
  const bool slots = SlotVolumeMode();
  const bool allOff = G(SoundVar::allOff) != 0;
  switch (rule) {
    case MuteRule::StreamMusic:
      return slots ? SlotBitsMute(ChannelKind::Music) : G(SoundVar::musicOff) != 0 || allOff;
    case MuteRule::PlatformMusic:
      return slots ? SlotBitsMute(ChannelKind::Music) || VolumeOf(ChannelKind::Music) == 0
                   : G(SoundVar::musicOff) != 0 || allOff;
    case MuteRule::Effect:
      return (slots ? SlotBitsMute(ChannelKind::Effect) : G(SoundVar::effectOff) != 0 || allOff) ||
             VolumeOf(ChannelKind::Effect) == 0;
    case MuteRule::Loop:
      return (slots ? SlotBitsMute(ChannelKind::Loop) : allOff) || VolumeOf(ChannelKind::Loop) == 0;
    case MuteRule::CrossFade:
      return slots ? SlotBitsMute(ChannelKind::Loop) : G(SoundVar::loopSystemOff) != 0 || allOff;
    case MuteRule::BackgroundVoice:
      return slots ? SlotBitsMute(ChannelKind::BackgroundVoice) ||
                         VolumeOf(ChannelKind::BackgroundVoice) == 0
                   : G(SoundVar::voiceOff) != 0 || allOff;
    case MuteRule::System:
      return slots ? SlotBitsMute(ChannelKind::System) || VolumeOf(ChannelKind::System) == 0
                   : G(SoundVar::loopSystemOff) != 0 || allOff;
    case MuteRule::Voice:
      return slots ? SlotBitsMute(ChannelKind::Voice) || VolumeOf(ChannelKind::Voice) == 0
                   : G(SoundVar::voiceOff) != 0 || allOff;
    default:
      return true;
  }
}

void RestoreDefaultVolumes() {
  auto& g = Variables.g;
  const auto fixed = std::span(g).subspan(SoundVar::fixedMaster, 5);
  const auto voices = std::span(g).subspan(SoundVar::groupVolumeFirst, kVoiceVolumeCount);
  const auto slots = std::span(g).subspan(SoundVar::slotVolumeFirst, kVolumeSlotCount);
  const bool fixedZero = AllZero(fixed);
  const bool voicesZero = AllZero(voices);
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
