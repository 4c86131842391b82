/*
 * Plays one coded music entry as a queue of decoded blocks, with all its state in MusicStream.
 * OpenMusicStream reads the whole entry, decodes the first blocks, queues them and starts the
 * source; ServiceMusicStream must then be called regularly to advance the fade and top up the
 * queue. A fade lives in the cursor and reaches the source through ApplyMusicStreamVolume.
 * StopMusicStream is the common end, whether the fade runs out, new music opens or a ramped stop
 * has finished.
 */
#include "sound/music_stream.h"

#include <algorithm>
#include <string>

#include "platform/audio/sound.h"
#include "platform/files/files.h"
#include "script/script_error.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/sound/sound_state.h"

namespace orvo {

MusicStreamRecord MusicStream;

namespace {

// Music set to play once silences a stereo stream after its first pass.
bool PlayOnce() { return SystemFlags[S::musicOnce] != 0 && MusicStream.header.channels == 2; }

// A view into the entry's own bytes, so the entry must stay loaded while blocks are refilled.
// StopMusicStream clears it together with active, which ServiceMusicStream tests before coming
// here.
std::span<const uint8_t> Coded() {
  return std::span<const uint8_t>(MusicStream.entry).subspan(kWadyHeaderSize);
}

void Report(std::string_view label, std::string_view why) {
  ReportScriptError("BGM: " + std::string(label) + ": " + std::string(why));
}

}  // namespace

void OpenMusicStream(const std::filesystem::path& archive, uint64_t offset, uint64_t length,
                     std::string_view label) {
  if (SoundState.deviceReady == 0) return;
  // Stops the old stream first, because its entry, block and cursor are about to be overwritten.
  StopMusicStream();
  MusicStreamRecord& s = MusicStream;
  if (!platform::ReadFileRange(archive, offset, length, &s.entry)) return;
  std::span<const uint8_t> coded;
  std::string error;
  if (!ParseWady(s.entry, &s.header, &coded, &error)) {
    Report(label, error);
    s.entry.clear();
    return;
  }
  std::vector<int16_t> ring(WadyRingSamples(s.header));
  s.block.resize(WadyChunkSamples(s.header));
  if (!StartWadyStream(s.header, coded, PlayOnce(), &s.cursor, ring)) return;
  s.source = platform::OpenSoundStream(static_cast<int>(s.header.rate), s.header.channels);
  if (s.source < 0) {
    Report(label, "the sound device cannot play this rate");
    return;
  }
  const std::span<const int16_t> chunks(ring);
  for (int i = 0; i < kWadyRingChunks; ++i)
    (void)platform::QueueStreamBlock(s.source, chunks.subspan(i * s.block.size(), s.block.size()));
  s.active = true;
  // Set before playback starts, so the first block is not heard at a wrong volume.
  ApplyMusicStreamVolume();
  platform::PlayStream(s.source);
  s.playState = MusicPlayState::Playing;
}

void StopMusicStreamRamped() {
  MusicStreamRecord& s = MusicStream;
  // A paused stream, or one already at the 10000 limit, makes no sound that needs a ramp and is
  // stopped directly.
  if (s.source >= 0 && s.playState == MusicPlayState::Playing && s.attenuation < 10000) {
    for (int k = kMusicRampMs - 1; k >= 0; --k) {
      const double share = static_cast<double>(k) / kMusicRampMs;
      // Each step adds to the stored attenuation, which the loop leaves unchanged, so the ramp
      // starts from the volume now heard and the steps do not pile up.
      platform::SetStreamAttenuation(s.source,
                                     std::min(10000, s.attenuation + SquareLawAttenuation(share)));
      platform::SoundWaitMs(1);
    }
  }
  StopMusicStream();
}

// Can be called with nothing open: the source test skips the platform calls and the rest just
// resets the state.
void StopMusicStream() {
  MusicStreamRecord& s = MusicStream;
  if (s.source >= 0) {
    platform::StopStream(s.source);
    platform::DeleteStream(s.source);
    s.source = -1;
  }
  s.active = false;
  s.entry.clear();
  s.entry.shrink_to_fit();
  s.playState = MusicPlayState::None;
}

void ApplyMusicStreamVolume() {
  // The fade's amount and step go into the sum, so a volume change in the middle of a fade keeps
  // the fade's share.
  const WadyAttenuation a = WadyStreamAttenuation(
      VolumeOf(ChannelKind::Master), VolumeOf(ChannelKind::Music), MusicStream.cursor.fadeAmount,
      MusicStream.cursor.fadeStep, SoundSilenced());
  MusicStream.attenuation = a.total;
  if (MusicStream.source >= 0) platform::SetStreamAttenuation(MusicStream.source, a.total);
}

void StartMusicStreamFade(int step) {
  if (MusicStream.active) StartWadyFade(&MusicStream.cursor, step);
}

void ServiceMusicStream() {
  MusicStreamRecord& s = MusicStream;
  if (SoundState.deviceReady == 0 || s.source < 0 || !s.active) return;
  // Read before the step, which may change the cursor's fade.
  const bool fading = s.cursor.fadeAmount != 0;
  const WadyTick tick = StepWadyStream(&s.cursor);
  if (tick == WadyTick::Stop) {
    StopMusicStream();
    return;
  }
  // The fade's new share is heard from this pass on, so it reaches silence
  // a whole pass before the stop.
  if (fading) ApplyMusicStreamVolume();
  if (tick == WadyTick::Idle) return;
  // Every block played out is replaced by the next second, so four stay
  // queued: one playing and up to three seconds ahead.
  (void)platform::TakeProcessedStreamBlocks(s.source);
  // With two blocks still queued, two are decoded and added. A negative count skips the loop, and
  // a failed refill or queue call ends this pass early.
  for (int queued = platform::QueuedStreamBlocks(s.source); queued >= 0 && queued < kWadyRingChunks;
       ++queued) {
    if (RefillWadyChunk(&s.cursor, Coded(), PlayOnce(), s.block) < 0) return;
    if (!platform::QueueStreamBlock(s.source, s.block)) return;
  }
}

bool MusicStreamSourceExists() { return MusicStream.source >= 0; }

void PauseMusicStream() {
  // Pauses only a playing stream; the Paused state also makes a later ramped stop skip its ramp.
  if (MusicStream.source < 0 || MusicStream.playState != MusicPlayState::Playing) return;
  platform::PauseStream(MusicStream.source);
  MusicStream.playState = MusicPlayState::Paused;
}

void ResumeMusicStream() {
  if (MusicStream.source < 0) return;
  platform::PlayStream(MusicStream.source);
  MusicStream.playState = MusicPlayState::Playing;
}

}  // namespace orvo
