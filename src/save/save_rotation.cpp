// Quick saves and automatic saves: the newest goes to the first slot of
// its page and the older ones move one slot back.
#include <algorithm>
#include <vector>

#include "engine/state/global.h"
#include "engine/state/settings.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "platform/files/files.h"
#include "save/save.h"
#include "save/save_internal.h"
#include "save/state/save_state.h"

namespace orvo {

namespace {

constexpr int kRotationSlots = 10;

void ShiftCaptions(int from, int to) {
  // Slots from..to-1 moved one back; the cache follows them.
  for (int k = to; k > from; --k) {
    if (k > kCaptionSlots || k - 1 < 1) continue;
    const auto at = static_cast<size_t>(k - 1);
    SaveRecords.captions[at] = SaveRecords.captions[at - 1];
    SaveRecords.used[at] = SaveRecords.used[at - 1];
    SaveRecords.unusable[at] = SaveRecords.unusable[at - 1];
  }
}

// The rotation of `page`: the new save is written to a temporary file
// first; only when that worked do the older saves move back (the oldest of
// a full page set aside), and only when the new one is renamed into place
// is the oldest removed. A failure at any step puts every file back.
bool RotateAndSave(int page) {
  using namespace save;
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  const int first = FirstSlotOfPage(page);
  // A page holds slotsPerPage slots; the rotation never reaches the next one.
  const int span = std::min(kRotationSlots, SaveRecords.slotsPerPage);
  const int last = first + span - 1;
  if (!SavingAllowed(first)) return false;
  if (SlotPath(first).empty()) {
    ReportSaveFailure("quick or automatic save: there is no save folder (not saved)");
    return false;
  }
  CaptureScreen();
  (void)WriteGlobalFile(true);  // reported on failure; the slot goes on

  std::vector<uint8_t> bytes;
  std::string caption;
  const std::string name = SlotPath(first).filename().string();
  if (!MakeSlotBytes(&bytes, &caption)) {
    ReportSaveFailure(name + ": the scene's texts do not fit a save header (not saved)");
    return false;
  }
  platform::AtomicFileWriter writer(SlotPath(first));
  if (!writer.Write(bytes.data(), bytes.size())) {
    ReportSaveFailure(name + " could not be written (the old saves are kept)");
    return false;
  }
  int free = first;
  while (free <= last && SlotExists(free)) ++free;
  std::filesystem::path aside;
  if (free > last) {
    free = last;
    aside = SlotPath(last);
    aside += ".rotating";
    (void)platform::RemoveFile(aside);
    if (!platform::RenameNoReplace(SlotPath(last), aside)) {
      ReportSaveFailure(name + ": the oldest save could not be set aside (not saved)");
      return false;
    }
  }
  int moved = free;  // slots moved so far: moved..free-1 now sit one back
  bool ok = true;
  for (int k = free; k > first && ok; --k) {
    ok = platform::RenameNoReplace(SlotPath(k - 1), SlotPath(k));
    if (ok) moved = k - 1;
  }
  if (ok) ok = writer.Commit();
  if (!ok) {
    for (int k = moved; k < free; ++k)
      (void)platform::RenameNoReplace(SlotPath(k + 1), SlotPath(k));
    if (!aside.empty()) (void)platform::RenameNoReplace(aside, SlotPath(last));
    ReportSaveFailure(name + " could not be written (the old saves are kept)");
    return false;
  }
  if (!aside.empty()) (void)platform::RemoveFile(aside);
  ShiftCaptions(first, free);
  MarkSaved(first, caption);
  SaveRecords.lastFailure.clear();
  return true;
}

}  // namespace

bool QuickSave() {
  const int page = Config.saveScreen.quickSavePage;
  if (SystemFlags[S::saveControl] != 0 || SaveState.quickSaveRefused != 0 || page <= 0)
    return false;
  return RotateAndSave(page);
}

void QuickLoad() {
  const int page = Config.saveScreen.quickSavePage;
  if (page <= 0) return;
  (void)LoadGame(save::FirstSlotOfPage(page));
}

void AutoSave() {
  const int page = Config.saveScreen.autoSavePage;
  if (SystemFlags[S::playContext] == PlayContext::NoGame || SystemFlags[S::saveControl] > 0 ||
      page <= 0 || Sprites.restoringGame)
    return;
  (void)RotateAndSave(page);
}

}  // namespace orvo
