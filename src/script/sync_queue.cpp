#include "script/sync_queue.h"

#include "script/commands.h"
#include "state/sound/sound_state.h"

namespace orvo {

SyncQueueRecord SyncQueue;

bool QueueSyncEntry(const SyncEntry& entry) {
  SyncQueueRecord& q = SyncQueue;
  if (q.count >= kSyncQueueSize) return false;
  int at = 0;
  while (at < q.count && q.entries[static_cast<size_t>(at)].delayMs < entry.delayMs) ++at;
  for (int i = q.count; i > at; --i)
    q.entries[static_cast<size_t>(i)] = std::move(q.entries[static_cast<size_t>(i - 1)]);
  q.entries[static_cast<size_t>(at)] = entry;
  q.entries[static_cast<size_t>(at)].ran = false;
  ++q.count;
  return true;
}

void ClearSyncQueue() {
  for (SyncEntry& e : SyncQueue.entries) e = {};
  SyncQueue.count = 0;
}

void RunDueSyncEntries(int64_t nowMs, void (*act)(const SyncEntry& entry)) {
  SyncQueueRecord& q = SyncQueue;
  const int64_t base = SoundState.voiceStartMs;
  for (int i = 0; i < q.count; ++i) {
    SyncEntry& e = q.entries[static_cast<size_t>(i)];
    if (e.ran || nowMs < base + e.delayMs) continue;
    e.ran = true;
    // The action may start a voice, which empties the queue: act on a copy.
    const SyncEntry due = e;
    act(due);
  }
}

namespace {

// SYNC delay, form, then by form: 1 name, a, b; 2 and 4 name, a; 3 and 5
// name; 0 and 6 nothing. A full queue drops the entry without a word.
int SyncCommand(OperandReader& r) {
  SyncEntry e;
  e.delayMs = r.Word();
  e.form = r.Byte();
  switch (e.form) {
    case SyncForm::LineUp:
      e.name = r.Str();
      e.a = r.Word();
      e.b = r.Word();
      break;
    case SyncForm::Background:
    case SyncForm::Manpu:
      e.name = r.Str();
      e.a = r.Word();
      break;
    case SyncForm::Sound:
    case SyncForm::Face:
      e.name = r.Str();
      break;
    default:
      break;
  }
  if (!r.truncated) (void)QueueSyncEntry(e);
  return StepEnd::Next;
}

}  // namespace

void InstallSyncCommand() { CommandTable[Opcode::Sync] = &SyncCommand; }

}  // namespace orvo
