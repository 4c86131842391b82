// Streaming sources: an AL source with a queue of buffers, one per block, or
// on a silent device a queue of block lengths consumed by the clock.
#include <AL/al.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/audio/al_output.h"
#include "platform/audio/sound.h"
#include "platform/audio/sound_codec.h"
#include "platform/audio/sound_internal.h"
#include "platform/backends/backend.h"
#include "platform/render/handle_table.h"

namespace orvo::platform {
namespace {

struct StreamItem {
  int rateHz = 0;
  int channels = 0;
  float gain = 1.0f;
  int state = StreamState::Stopped;
  std::deque<int64_t> pendingFrames;  // length of each queued block not yet played out
  int processed = 0;                  // played out and not yet taken
  // On the output made under `generation`; source 0: a silent stream.
  int generation = -1;
  ALuint source = 0;
  std::deque<ALuint> queuedBuffers;  // in queue order, as pendingFrames
  std::vector<ALuint> spareBuffers;
  // Silent stream: play time by the clock since the queue last ran dry, and
  // the frames of the blocks already counted as played in it.
  int64_t playedMs = 0;
  int64_t consumedFrames = 0;
  int64_t lastMs = 0;

  StreamItem() = default;
  StreamItem(const StreamItem&) = delete;
  StreamItem& operator=(const StreamItem&) = delete;
  ~StreamItem() { Release(); }

  bool OnOutput() const { return source != 0 && generation == OutputGeneration() && OutputOpen(); }
  void Release() {
    if (OnOutput()) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
      alDeleteSources(1, &source);
      for (ALuint buffer : queuedBuffers) alDeleteBuffers(1, &buffer);
      for (ALuint buffer : spareBuffers) alDeleteBuffers(1, &buffer);
    }
    source = 0;
    generation = -1;
    queuedBuffers.clear();
    spareBuffers.clear();
  }
};

HandleTable<StreamItem>& Streams() {
  static HandleTable<StreamItem> table;
  return table;
}

// Moves the blocks played out since the last look from the queue to the
// processed count.
void Reap(StreamItem& s) {
  if (s.OnOutput()) {
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    ALint done = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &done);
    for (; done > 0 && !s.queuedBuffers.empty(); --done) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(s.source, 1, &buffer);
      s.spareBuffers.push_back(buffer);
      s.queuedBuffers.pop_front();
      s.pendingFrames.pop_front();
      ++s.processed;
    }
    // A stopped source counts every buffer queued on it as processed, also
    // one queued later; back at its initial state it waits to play them.
    if (state == AL_STOPPED) alSourceRewind(s.source);
    return;
  }
  const int64_t now = ClockMs();
  if (s.state == StreamState::Playing) s.playedMs += now - s.lastMs;
  s.lastMs = now;
  const int64_t played = s.playedMs * s.rateHz / 1000;
  while (!s.pendingFrames.empty() && played - s.consumedFrames >= s.pendingFrames.front()) {
    s.consumedFrames += s.pendingFrames.front();
    s.pendingFrames.pop_front();
    ++s.processed;
  }
  // A dry queue earns no credit for the time it waits for the next block.
  if (s.pendingFrames.empty()) s.playedMs = s.consumedFrames = 0;
}

// Starts the AL source when the stream should play and has blocks but the
// source is idle (not started yet, or stopped after running dry).
void KeepPlaying(StreamItem& s) {
  if (!s.OnOutput() || s.state != StreamState::Playing || s.queuedBuffers.empty()) return;
  ALint state = AL_STOPPED;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(s.source);
}

}  // namespace

void ReleaseStreamsFromOutput() {
  const int64_t now = ClockMs();
  Streams().ForEach([now](StreamItem& s) {
    s.Release();
    s.playedMs = s.consumedFrames = 0;
    s.lastMs = now;
  });
}

int OpenSoundStream(int rateHz, int channels) {
  if (rateHz < kMinSoundRateHz || rateHz > kMaxSoundRateHz || channels < 1 ||
      channels > kMaxStreamChannels)
    return -1;
  try {
    auto stream = std::make_unique<StreamItem>();
    stream->rateHz = rateHz;
    stream->channels = channels;
    stream->lastMs = ClockMs();
    if (OutputOpen()) {
      stream->source = MakeAlSource(stream->gain);
      if (stream->source != 0) stream->generation = OutputGeneration();
    }
    return Streams().Add(std::move(stream));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

bool QueueStreamBlock(int stream, std::span<const int16_t> samples) {
  StreamItem* s = Streams().Get(stream);
  if (!s || samples.empty() || samples.size() % s->channels != 0) return false;
  const int64_t frames = static_cast<int64_t>(samples.size()) / s->channels;
  if (frames > kMaxStreamBlockFrames) return false;
  Reap(*s);
  try {
    if (s->OnOutput()) {
      ALuint buffer = 0;
      if (!s->spareBuffers.empty()) {
        buffer = s->spareBuffers.back();
        s->spareBuffers.pop_back();
      } else {
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return false;
      }
      if (!FillAlBuffer(buffer, samples, s->channels, s->rateHz)) {
        s->spareBuffers.push_back(buffer);
        return false;
      }
      alSourceQueueBuffers(s->source, 1, &buffer);
      s->queuedBuffers.push_back(buffer);
    }
    s->pendingFrames.push_back(frames);
  } catch (const std::bad_alloc&) {
    return false;
  }
  KeepPlaying(*s);
  return true;
}

int TakeProcessedStreamBlocks(int stream) {
  StreamItem* s = Streams().Get(stream);
  if (!s) return -1;
  Reap(*s);
  return std::exchange(s->processed, 0);
}

int QueuedStreamBlocks(int stream) {
  StreamItem* s = Streams().Get(stream);
  if (!s) return -1;
  Reap(*s);
  return static_cast<int>(s->pendingFrames.size());
}

void PlayStream(int stream) {
  StreamItem* s = Streams().Get(stream);
  if (!s || s->state == StreamState::Playing) return;
  Reap(*s);
  s->state = StreamState::Playing;
  KeepPlaying(*s);
}

void PauseStream(int stream) {
  StreamItem* s = Streams().Get(stream);
  if (!s || s->state != StreamState::Playing) return;
  Reap(*s);
  s->state = StreamState::Paused;
  if (s->OnOutput()) alSourcePause(s->source);
}

void StopStream(int stream) {
  StreamItem* s = Streams().Get(stream);
  if (!s) return;
  if (s->OnOutput()) {
    // A stopped source counts every queued buffer as processed.
    alSourceStop(s->source);
    for (ALuint buffer : s->queuedBuffers) {
      alSourceUnqueueBuffers(s->source, 1, &buffer);
      s->spareBuffers.push_back(buffer);
    }
    s->queuedBuffers.clear();
    alSourceRewind(s->source);
  }
  s->pendingFrames.clear();
  s->processed = 0;
  s->playedMs = s->consumedFrames = 0;
  s->lastMs = ClockMs();
  s->state = StreamState::Stopped;
}

void SetStreamVolume(int stream, int volume) {
  StreamItem* s = Streams().Get(stream);
  if (!s) return;
  s->gain = VolumeGain(volume);
  if (s->OnOutput()) alSourcef(s->source, AL_GAIN, s->gain);
}

void SetStreamAttenuation(int stream, int hundredthsDb) {
  StreamItem* s = Streams().Get(stream);
  if (!s) return;
  s->gain = AttenuationGain(hundredthsDb);
  if (s->OnOutput()) alSourcef(s->source, AL_GAIN, s->gain);
}

int StreamStateOf(int stream) {
  const StreamItem* s = Streams().Get(stream);
  return s ? s->state : -1;
}

void DeleteStream(int stream) { Streams().Remove(stream); }

}  // namespace orvo::platform
