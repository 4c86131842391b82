#include "platform/backends/input_queue.h"

#include <algorithm>
#include <iterator>

namespace orvo::platform {
namespace {

using Entries = std::deque<InputTransition>;

bool IsWheel(const InputTransition& t) { return t.kind == InputKind::Wheel; }

// The ending change of `start` (a press or key down): the first later
// release of that button or key up of that key.
Entries::iterator EndOf(Entries& entries, Entries::iterator start) {
  const int ending = start->kind == InputKind::Press ? InputKind::Release : InputKind::KeyUp;
  return std::find_if(std::next(start), entries.end(), [&](const InputTransition& t) {
    return t.kind == ending && t.code == start->code;
  });
}

// Drops the oldest change that can go without leaving a button or key held.
void MakeRoom(Entries& entries) {
  const auto wheel = std::find_if(entries.begin(), entries.end(), IsWheel);
  if (wheel != entries.end()) {
    entries.erase(wheel);
    return;
  }
  for (auto start = entries.begin(); start != entries.end(); ++start) {
    if (start->kind != InputKind::Press && start->kind != InputKind::KeyDown) continue;
    const auto end = EndOf(entries, start);
    if (end == entries.end()) continue;
    entries.erase(end);
    entries.erase(start);
    return;
  }
  entries.pop_front();
}

}  // namespace

void PushInput(InputQueue& queue, const InputTransition& transition) {
  if (queue.entries.size() >= kInputQueueLimit) MakeRoom(queue.entries);
  queue.entries.push_back(transition);
}

bool PopInput(InputQueue& queue, InputTransition* out) {
  if (queue.entries.empty()) return false;
  if (out) *out = queue.entries.front();
  queue.entries.pop_front();
  return true;
}

}  // namespace orvo::platform
