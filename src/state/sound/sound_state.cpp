/*
 * Holds the two sound records; the setters check slot and filter numbers before using them as
 * array subscripts.
 */
#include "state/sound/sound_state.h"

namespace orvo {

SoundStateRecord SoundState;
SoundSettingsRecord SoundSettings;

bool SetVolumeSlot(int kind, int slot) {
  if (kind < 0 || kind >= kChannelKindCount || slot < 0 || slot >= kSlotVolumeCount) return false;
  SoundSettings.volumeSlot[static_cast<size_t>(kind)] = slot;
  return true;
}

// Only a negative volume gives a silent default: -5 is stored as 0, while 0 and 300 both become
// 255.
bool SetVolumeSlotDefault(int slot, int volume) {
  if (slot < 0 || slot >= kSlotVolumeCount) return false;
  // A stored 0 means full volume.
  SoundSettings.slotDefault[static_cast<size_t>(slot)] =
      volume == 0 ? 255 : (volume < 0 ? 0 : (volume > 255 ? 255 : volume));
  return true;
}

bool SetVoiceFilter(int index, const VoiceFilter& filter) {
  if (index < 0 || index >= kVoiceFilterCount) return false;
  if (filter.linkedTo >= kVoiceFilterCount || filter.linkedTo < -1) return false;
  SoundSettings.filters[static_cast<size_t>(index)] = filter;
  // One accepted filter is enough to set this; ResetSoundRecords clears it again.
  SoundSettings.filtersFromSystemScript = 1;
  return true;
}

void ResetSoundRecords() {
  SoundState = {};
  SoundSettings = {};
}

}  // namespace orvo
