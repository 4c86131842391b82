#pragma once
// Sound decodes off the main thread: one long-lived worker takes decode jobs
// in the order queued, started on the first job and joined when the process
// ends. Each job is its own shared state, so a handle deleted while its job
// runs leaves the worker writing only into the job, never into the handle.
#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/audio/sound_codec.h"

namespace orvo::platform {

namespace DecodeState {
enum : int { Queued = 0, Running = 1, Done = 2 };
}

struct SoundDecodeJob {
  // Set before the job is queued; only the thread that runs it reads them.
  std::vector<uint8_t> bytes;
  double stretch = 1.0;
  // Written by the thread that runs the job; read by others once the state
  // is Done.
  DecodedSound pcm;  // as played: stretched when asked
  std::string error;
  bool ok = false;
  std::atomic<int> state{DecodeState::Queued};
  // A cancelled job ends early as a failure (the handle is gone).
  std::stop_source cancel;
};

void QueueSoundDecode(std::shared_ptr<SoundDecodeJob> job);
bool SoundDecodeDone(const SoundDecodeJob& job);
// Runs the job on the calling thread when no thread took it yet, or waits
// for the thread that did.
void AwaitSoundDecode(SoundDecodeJob& job);
// For tests: while held, the worker takes no job.
void HoldSoundDecodeWorker(bool hold);

}  // namespace orvo::platform
