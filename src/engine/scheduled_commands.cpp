// What a SYNC entry does when its time comes.
#include <string>

#include "engine/game_commands.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/backends/backend.h"
#include "script/script_error.h"
#include "script/sync_queue.h"
#include "sound/effects.h"

namespace orvo {

namespace {

// The form decides what a and b mean: a is a slot index for a line-up but the second argument of
// ShowBackground for a background.
void Act(const SyncEntry& e) {
  switch (e.form) {
    case SyncForm::LineUp:
      // Checked before the cast to size_t, which would turn -1 into a huge index.
      if (e.a < 0 || e.a >= kLineUpMax) {
        ReportScriptError("SYNC: line-up entry " + std::to_string(e.a) + " is out of range 0.." +
                          std::to_string(kLineUpMax - 1));
        return;
      }
      Sprites.slots[static_cast<size_t>(e.a)].name = e.name;
      // A b of 0 runs as 1; other values pass unchanged.
      RunLineUp(e.b == 0 ? 1 : e.b);
      break;
    case SyncForm::Background:
      ShowBackground(e.name, e.a);
      break;
    case SyncForm::Sound:
      PlayPooled(e.name);
      break;
    case SyncForm::Manpu:
      ReportNotBuiltYet("SYNC", "manpu effects");
      break;
    case SyncForm::Face:
      ShowFace(e.name, 1);
      break;
    default:
      break;
  }
}

}  // namespace

// The clock is read once, so one call hands the queue a single time to judge by.
void RunScheduledCommands() { RunDueSyncEntries(platform::ClockMs(), &Act); }

}  // namespace orvo
