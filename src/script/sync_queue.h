#pragma once
// The scheduled-action queue of SYNC: actions timed from the start of the
// last voice. Up to 16 entries kept in order of their delay; each runs once,
// at the first tick in script mode at or after base time + delay, the base
// time being the clock when the last CV started its voice
// (SoundState.voiceStartMs). The queue is emptied whenever a voice starts
// (and by the debugger); entries that ran stay listed until then.
#include <array>
#include <cstdint>
#include <string>

namespace orvo {

namespace SyncForm {
enum : int32_t {
  Nothing = 0,
  LineUp = 1,      // T: line-up entry a becomes the name, the line-up runs with transition b
  Background = 2,  // B: the background (name, transition a)
  Sound = 3,       // S: the sound of the sound pool
  Manpu = 4,       // M: the manpu (name, a)
  Face = 5,        // F: the face (name, transition 1)
  Wait = 6,        // W: no visible action
};
}

inline constexpr int kSyncQueueSize = 16;

struct SyncEntry {
  int32_t delayMs = 0;
  int32_t form = SyncForm::Nothing;
  int32_t a = 0, b = 0;
  std::string name;  // CP932
  bool ran = false;
};

struct SyncQueueRecord {
  std::array<SyncEntry, kSyncQueueSize> entries{};
  int32_t count = 0;
};
extern SyncQueueRecord SyncQueue;

// Inserts before the first entry whose delay is equal or larger; false (the
// entry dropped) when the queue is full.
[[nodiscard]] bool QueueSyncEntry(const SyncEntry& entry);
// A voice started: the queue emptied.
void ClearSyncQueue();

// Runs every entry not yet run whose time has come, in queue order, and
// marks it run. An entry inserted before entries that already ran is still
// run when its time comes, and those are not run again.
void RunDueSyncEntries(int64_t nowMs, void (*act)(const SyncEntry& entry));

// The SYNC command's entry of the command table.
void InstallSyncCommand();

}  // namespace orvo
