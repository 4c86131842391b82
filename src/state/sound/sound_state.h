#pragma once
// What the sound module keeps, in one record, and the sound settings of the
// system settings script. Others read it directly: the tick's wait-until
// states and auto mode (voicePlaying, waitedSoundPlaying), the state file,
// the save data (names to restart), the gallery and the configuration
// screen. Only the sound module (src/sound/) writes it; the system settings
// reader writes SoundSettings.
//
// Handles are platform sound handles, -1 when empty. Volumes are 0..255.
#include <array>
#include <cstdint>
#include <string>

#include "state/engine/variable_map.h"

namespace orvo {

inline constexpr int kLoopChannels = 8;
inline constexpr int kBackgroundVoices = 2;
inline constexpr int kSystemRingSlots = 4;
inline constexpr int kPoolSlots = 8;
inline constexpr int kVoiceFilterCount = 32;
inline constexpr int kChannelKindCount = 7;
// A loop envelope is 16.16 fixed point; this is full volume.
inline constexpr int32_t kEnvelopeFull = 0x10000;

struct SoundStateRecord {
  // Kept current by every start and stop and by the sound tick.
  int32_t voicePlaying = 0;        // the voice channel is playing
  int32_t waitedSoundPlaying = 0;  // the second waited sound (the effect channel) is playing

  // The sound device opened at start-up; without it music never starts and
  // the sound tick does nothing but keep the playing flags.
  int32_t deviceReady = 0;
  // 1 while sound may be heard (window active, or G57); 0 scales every
  // volume to 0.
  int32_t soundActive = 1;

  // Platform music (the OGG back end): its handle and fade-out, the rest out
  // of 3000 and the amount removed per tick.
  int music = -1;
  int32_t musicFadeLeft = 0, musicFadeStep = 0;

  // The single voice channel. It counts as occupied from the first voice
  // played until a voice stop with fade empties it, whether or not a handle
  // is loaded.
  int voice = -1;
  int32_t voiceOccupied = 0;
  int32_t voiceFactor = 256;    // per-character factor of the voice loaded, 0..256
  int32_t voiceSuppressed = 0;  // the last lookup found the voice in set 1 while G59 is set
  std::string voiceName;        // of the voice loaded (CP932)

  int effect = -1;
  std::string effectName;

  std::array<int, kLoopChannels> loop{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int32_t, kLoopChannels> loopEnvelope{};  // 0..kEnvelopeFull
  std::array<int32_t, kLoopChannels> loopStep{};      // added per tick; negative while fading out
  std::array<std::string, kLoopChannels> loopNames;   // kept for resuming and saves
  // The sound each channel holds now (a cross-fade leaves loopNames alone).
  std::array<std::string, kLoopChannels> loopSoundNames;
  // Name last started on channel 0 outside the configuration screen; the
  // loops resume from it.
  std::string currentLoopName;
  int32_t crossFadeChannel = 0;  // 0 or 1: the channel of the latest cross-faded sound

  std::array<int, kBackgroundVoices> backgroundVoice{-1, -1};  // A and B
  int32_t backgroundVoiceFactor = 256;  // of the background voice last started
  // Each background voice's own per-character factor, applied wherever its
  // volume is set.
  std::array<int32_t, kBackgroundVoices> backgroundVoiceFactors{256, 256};
  std::string backgroundVoiceName;  // the last BGCV text ("" for OFF), for resume and saves

  std::array<int, kSystemRingSlots> systemRing{-1, -1, -1, -1};
  int32_t systemNext = 0;
  std::array<int, kPoolSlots> pool{-1, -1, -1, -1, -1, -1, -1, -1};

  // The volume last given to each channel's handle (the state file's levels).
  int32_t musicLevel = 0;
  int32_t voiceLevel = 0;
  int32_t effectLevel = 0;
  std::array<int32_t, kLoopChannels> loopLevel{};
  std::array<int32_t, kBackgroundVoices> backgroundVoiceLevel{};

  // What the CV command records: the voice text and its line (the save
  // caption's voice and the backlog), the voice of the replay button, and
  // the clock when it started (the scheduled-command queue's base time).
  std::string lastVoice;
  int32_t lastVoiceLine = 0;
  std::string replayVoice;
  int64_t voiceStartMs = 0;
};

extern SoundStateRecord SoundState;

// A voice filter of the system settings script.
struct VoiceFilter {
  std::string pattern;        // CP932, matched against voice names; empty: no filter
  int32_t linkedTo = -1;      // -1: own volume G(10 + i); else the volume of that filter
  int32_t defaultVolume = 0;  // the start-up default of its volume variable
};

// The sound keys of the system settings script. Until a game's script gives
// them: kind k reads volume slot k, every slot defaults to 255, and the
// filters' defaults are the configuration file's.
struct SoundSettingsRecord {
  // The volume slot (0..9) each channel kind reads in slot volume mode.
  std::array<int32_t, kChannelKindCount> volumeSlot{0, 1, 2, 3, 4, 5, 6};
  std::array<int32_t, kSlotVolumeCount> slotDefault{255, 255, 255, 255, 255,
                                                    255, 255, 255, 255, 255};
  std::array<VoiceFilter, kVoiceFilterCount> filters;
  // Filters mute only names that start with their pattern.
  int32_t filterMatchAtStart = 0;
  // The system settings script gave the filters (the configuration file's
  // defaults are then not taken).
  int32_t filtersFromSystemScript = 0;
};

extern SoundSettingsRecord SoundSettings;

// Checked writers for the system settings reader: false (nothing changed)
// for a kind, slot or filter number out of range.
[[nodiscard]] bool SetVolumeSlot(int kind, int slot);
[[nodiscard]] bool SetVolumeSlotDefault(int slot, int volume);
[[nodiscard]] bool SetVoiceFilter(int index, const VoiceFilter& filter);

// Both records to their start-up state (handles are forgotten, not deleted:
// the sound module deletes them first).
void ResetSoundRecords();

}  // namespace orvo
