#pragma once
// The WADY music stream of stream music mode (the game has ov_bgm.ovd):
// one entry at a time, decoded a second at a time into a platform streaming
// source that keeps four one-second blocks queued. The cursor of
// sound/wady/wady_stream.h decides what each block holds (the loop, the
// short-sound case, the fade); this module owns the source and the entry.
//
// A header that does not check out (wady.h: channel count, rate, sizes and
// loop points) leaves the music silent and is reported; nothing is read
// outside the entry.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "sound/wady/wady.h"
#include "sound/wady/wady_stream.h"

namespace orvo {

// Milliseconds of the short ramp that ends music when it is changed or
// stopped (1 ms steps of the square law).
inline constexpr int kMusicRampMs = 8;

namespace MusicPlayState {
enum : int32_t { None = 0, Playing = 1, Paused = 2 };
}

struct MusicStreamRecord {
  int source = -1;                           // the platform streaming source, -1 for none
  bool active = false;                       // an entry was opened; cleared by stopping
  int32_t playState = MusicPlayState::None;  // the gallery's music mode reads it
  int32_t attenuation = 0;                   // hundredths of a decibel last given to the source
  WadyHeader header;
  WadyStream cursor;
  std::vector<uint8_t> entry;  // the whole entry, header first
  std::vector<int16_t> block;  // one second of PCM, reused by every refill
};

extern MusicStreamRecord MusicStream;

// Reads the entry (`length` bytes at `offset` of the archive) and starts it:
// four seconds queued, played looped (a short sound once). `label` names it
// in reports ("M01"). Nothing without a sound device.
void OpenMusicStream(const std::filesystem::path& archive, uint64_t offset, uint64_t length,
                     std::string_view label);
void StopMusicStream();
// The same after lowering a playing stream to silence over kMusicRampMs (a
// music change or stop is then no click).
void StopMusicStreamRamped();
// The source's attenuation from the master and music volumes and the fade.
void ApplyMusicStreamVolume();
void StartMusicStreamFade(int step);
// Once per sound tick: the fade, then the refills from the eighth tick on.
void ServiceMusicStream();
bool MusicStreamSourceExists();
void PauseMusicStream();   // a playing stream stops where it is
void ResumeMusicStream();  // plays (on) again

}  // namespace orvo
