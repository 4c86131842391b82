/*
 * Runs sound decode jobs on one background thread, or on the thread that needs the result first. A
 * queued job is held by shared pointer; its atomic state decides which thread decodes it, and the
 * job stays in the queue even when a waiting thread has claimed it. The mutex guards only the
 * queue and the worker's flags, while results pass between threads through the state alone.
 */
#include "platform/audio/sound_decodes.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/audio/time_stretch.h"

namespace orvo::platform {
namespace {

// No exception derived from std::exception leaves here, so the caller still reaches the Done store
// that waiters depend on. `ok` is set last, once `pcm` is complete.
void Decode(SoundDecodeJob& job) {
  try {
    if (job.cancel.stop_requested()) {
      job.error = "decode cancelled";
      return;
    }
    DecodedSound decoded;
    if (!DecodeSound(job.bytes, &decoded, &job.error, job.cancel.get_token())) return;
    if (job.stretch == 1.0) {
      job.pcm = std::move(decoded);
    } else if (!StretchSound(decoded, job.stretch, &job.pcm)) {
      job.error = "out of memory for the stretched sound";
      return;
    }
    job.ok = true;
  } catch (const std::exception&) {
    job.error = "out of memory for the decoded sound";
  }
}

// Whoever moves the job from Queued to Running runs it; the others find it
// taken.
void RunIfQueued(SoundDecodeJob& job) {
  int expected = DecodeState::Queued;
  if (!job.state.compare_exchange_strong(expected, DecodeState::Running)) return;
  Decode(job);
  // Swapping with an empty vector frees the file's memory, which clear() would keep for as long as
  // the job lives.
  std::vector<uint8_t>().swap(job.bytes);
  // Pairs with the acquire loads below: a thread that sees Done also sees `pcm`, `error` and `ok`.
  job.state.store(DecodeState::Done, std::memory_order_release);
  job.state.notify_all();
}

class DecodeWorker {
 public:
  DecodeWorker() : thread_([this] { Run(); }) {}
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;

  // At process end: what is queued or running is cancelled, then the thread
  // ends.
  ~DecodeWorker() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      for (const auto& job : queue_) job->cancel.request_stop();
      if (running_) running_->cancel.request_stop();
    }
    wake_.notify_all();
    thread_.join();
  }

  void Queue(std::shared_ptr<SoundDecodeJob> job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  void Hold(bool hold) {
    {
      std::lock_guard lock(mutex_);
      hold_ = hold;
    }
    wake_.notify_all();
  }

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<SoundDecodeJob> job;
      {
        std::unique_lock lock(mutex_);
        // `quit_` is tested first so that a held worker can still be joined.
        wake_.wait(lock, [this] { return quit_ || (!hold_ && !queue_.empty()); });
        if (quit_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so the destructor finds the job in one place or the
        // other and can cancel it.
        running_ = job;
      }
      // Runs unlocked, so queueing never waits for a decode.
      RunIfQueued(*job);
      std::lock_guard lock(mutex_);
      running_.reset();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<SoundDecodeJob>> queue_;
  std::shared_ptr<SoundDecodeJob> running_;
  bool quit_ = false;
  bool hold_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

DecodeWorker& Worker() {
  static DecodeWorker worker;
  return worker;
}

}  // namespace

void QueueSoundDecode(std::shared_ptr<SoundDecodeJob> job) { Worker().Queue(std::move(job)); }

bool SoundDecodeDone(const SoundDecodeJob& job) {
  return job.state.load(std::memory_order_acquire) == DecodeState::Done;
}

void AwaitSoundDecode(SoundDecodeJob& job) {
  // Also keeps a wait from hanging while the worker is held.
  RunIfQueued(job);
  for (int state = job.state.load(std::memory_order_acquire); state != DecodeState::Done;
       state = job.state.load(std::memory_order_acquire))
    job.state.wait(state, std::memory_order_acquire);
}

void HoldSoundDecodeWorker(bool hold) { Worker().Hold(hold); }

}  // namespace orvo::platform
