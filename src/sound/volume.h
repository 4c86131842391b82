#pragma once
// The volume model. Volumes live in the player's G variables, read one of
// two ways (the configuration's slot volume switch chooses):
//
//   kind               fixed volume mode            slot volume mode
//   0 master           G90                          G(71 + slot of the kind)
//   1 music            G91                          (slots from the system
//   2 voice            G92                           settings script; G81 bit
//   3 effect           G93                           s mutes slot s)
//   4 loop             G94, G93 with the swap flag
//   5 system sound     G93, G94 with the swap flag
//   6 background voice G94
//
// Off switches of fixed volume mode: G95 music, G96 voice, G97 effects, G98
// loops and system sounds (the loops follow G97 instead with the swap
// flag), G53 everything. A channel's platform volume is
// ScaleVolume(value): value × master / 256, or 0 while sound is inactive or
// the panic screen is up.
#include <cstdint>

#include "state/engine/variable_map.h"

namespace orvo {

namespace ChannelKind {
enum : int {
  Master = 0,
  Music = 1,
  Voice = 2,
  Effect = 3,
  Loop = 4,
  System = 5,
  BackgroundVoice = 6,
};
}

// Which start refuses a sound; each has its own mute test.
namespace MuteRule {
enum : int {
  StreamMusic,
  PlatformMusic,
  Effect,
  // SELOOP, LPSEFI and LPSEXF alike: slot volume mode the loop slot's bits;
  // fixed volume mode the loop switch (LoopSwitch) or G53; in both modes a
  // loop volume of 0.
  Loop,
  BackgroundVoice,
  System,
  Voice,  // the voice channel, and pool sounds found as voices
};
}

bool SlotVolumeMode();
// The G index the kind's volume is kept in, in the active mode.
int VolumeVariable(int kind);
int VolumeOf(int kind);
// value × master / 256, truncated; 0 while silenced.
int ScaleVolume(int value);
// value × factor / 256, the per-character factor of voices and loops.
int WithFactor(int value, int factor);
// Sound inactive, or the panic screen.
bool SoundSilenced();
// Slot volume mode: G81 holds the master slot's bit or the kind's.
bool SlotBitsMute(int kind);
bool Muted(int rule);
// The fixed volume mode's off switch of the loops: G98, or G97 when the
// swap flag makes the loops read the effect volume (G93).
int LoopSwitch();

// Start-up: each group of volume variables that is all zero takes its
// defaults: G90..G94 from the configuration file, G10..G41 from the voice
// filters, and G71..G80 from the slot defaults when G10..G41 were zero too.
void RestoreDefaultVolumes();

}  // namespace orvo
