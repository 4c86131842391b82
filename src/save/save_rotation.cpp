// Quick saves and automatic saves: the newest goes to the first slot of
// its page and the older ones move one slot back.
//
// A rotation runs in steps whose every state on disk says how to go on, so
// that a crash at any moment is finished at the next start-up (or before
// the next rotation) and no save is lost:
//   1. the new save is written whole to "saveF.sav.new" (F: the page's
//      first slot; a temporary file, synced, renamed);
//   2. when the ten slots are all used, the oldest is parked as
//      "saveL.sav.rotating" (L: the last of the ten);
//   3. from the first free slot down, slot k - 1 is renamed to k (its check
//      file first);
//   4. "saveF.sav.new" is renamed to saveF.sav (its check file first);
//   5. the parked file is removed.
// Finishing reads only the disk: a ".new" file means steps 2..5 are to be
// done (step 3 goes on from the free slot it finds); a parked file without
// ".new" means the rotation ended after step 4 (the parked file goes), or,
// when the last slot is missing, that an older engine stopped it before
// its new save was in place (the parked file goes back).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "save/save.h"
#include "save/save_check.h"
#include "save/save_internal.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"

namespace orvo {

namespace {

namespace fs = std::filesystem;

constexpr int kRotationSlots = 10;

struct RotationPage {
  int first = 0, last = 0;
};

RotationPage PageSlots(int page) {
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  const int first = save::FirstSlotOfPage(page);
  // A page holds slotsPerPage slots; the rotation never reaches the next one.
  return {first, first + std::min(kRotationSlots, SaveRecords.slotsPerPage) - 1};
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}
fs::path NewPath(const RotationPage& p) { return WithSuffix(SlotPath(p.first), ".new"); }
fs::path ParkedPath(const RotationPage& p) { return WithSuffix(SlotPath(p.last), ".rotating"); }

bool Exists(const fs::path& path) { return !path.empty() && platform::FileSize(path).has_value(); }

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

// Steps 2..5 with the whole new save in ".new" (its bytes given). False
// when a rename failed; what is on disk then still says how to go on.
bool FinishRotation(const RotationPage& p, std::span<const uint8_t> newBytes) {
  using namespace save;
  int free = p.first;
  while (free <= p.last && SlotExists(free)) ++free;
  if (free > p.last) {
    free = p.last;
    if (Exists(ParkedPath(p))) (void)platform::RemoveFile(ParkedPath(p));
    if (!platform::RenameNoReplace(SlotPath(p.last), ParkedPath(p))) return false;
  }
  for (int k = free; k > p.first; --k) {
    MoveCheck(SlotPath(k - 1), SlotPath(k));
    if (!platform::RenameNoReplace(SlotPath(k - 1), SlotPath(k))) return false;
  }
  RemoveCheck(SlotPath(p.first));
  (void)WriteCheck(SlotPath(p.first), SlotCheck(newBytes, ThumbWidth(), ThumbHeight()));
  if (!platform::RenameNoReplace(NewPath(p), SlotPath(p.first))) return false;
  if (Exists(ParkedPath(p))) (void)platform::RemoveFile(ParkedPath(p));
  ShiftCaptions(p.first, free);
  return true;
}

// An older engine's rotation left its finished new save under a temporary
// name (".saveF.sav.XXXXXX") with the oldest save parked: that file is the
// new save when it has a slot file's size.
void AdoptOrphanedNewSave(const RotationPage& p) {
  const fs::path& folder = platform::SaveFolder();
  if (Exists(NewPath(p)) || !Exists(ParkedPath(p))) return;
  const std::string prefix = "." + SlotPath(p.first).filename().string() + ".";
  const uint64_t size = save::SlotFileBytes(save::ThumbWidth(), save::ThumbHeight());
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (platform::FileSize(entry.path()) == size &&
        platform::RenameNoReplace(entry.path(), NewPath(p)))
      return;
  }
}

// Finishes, from what is on disk, a rotation of page `page` that a crash
// interrupted. False when one was found and could not be finished.
bool RecoverRotation(int page) {
  using namespace save;
  if (page <= 0 || platform::SaveFolder().empty()) return true;
  const RotationPage p = PageSlots(page);
  AdoptOrphanedNewSave(p);
  if (Exists(NewPath(p))) {
    std::vector<uint8_t> bytes;
    const uint64_t size = SlotFileBytes(ThumbWidth(), ThumbHeight());
    if (!platform::ReadWholeFile(NewPath(p), &bytes, size + 1) || bytes.size() != size) {
      // Not a save this game can load (another thumbnail size): the page
      // stays as it is.
      (void)platform::RemoveFile(NewPath(p));
    } else if (!FinishRotation(p, bytes)) {
      return false;
    }
  }
  if (Exists(ParkedPath(p))) {
    if (!SlotExists(p.last)) return platform::RenameNoReplace(ParkedPath(p), SlotPath(p.last));
    return platform::RemoveFile(ParkedPath(p));
  }
  return true;
}

// The rotation of `page`: the new save on disk first, then the moves.
bool RotateAndSave(int page) {
  using namespace save;
  const RotationPage p = PageSlots(page);
  if (!SavingAllowed(p.first)) return false;
  const std::string name = SlotPath(p.first).filename().string();
  if (SlotPath(p.first).empty()) {
    ReportSaveFailure("quick or automatic save: there is no save folder (not saved)");
    return false;
  }
  CaptureScreen();
  (void)WriteGlobalFile(true);  // reported on failure; the slot goes on

  std::vector<uint8_t> bytes;
  std::string caption;
  if (!MakeSlotBytes(&bytes, &caption)) {
    ReportSaveFailure(name + ": the scene's texts do not fit a save header (not saved)");
    return false;
  }
  if (!RecoverRotation(page)) {
    ReportSaveFailure(name +
                      ": an interrupted save of this page could not be finished (not saved)");
    return false;
  }
  errno = 0;
  if (!platform::WriteFileAtomic(NewPath(p), bytes.data(), bytes.size())) {
    const int error = errno;
    ReportSaveFailure(name + " could not be written" + WriteFailureReason(error) +
                      "; the old saves are kept");
    return false;
  }
  if (!FinishRotation(p, bytes)) {
    ReportSaveFailure(name +
                      ": the older saves could not be moved back (finished at the next "
                      "start)");
    return false;
  }
  MarkSaved(p.first, caption);
  SaveRecords.lastFailure.clear();
  return true;
}

// A temporary file of the save folder's own writers: "." + a save file's
// name + "." + six characters ("save05.sav", "save00.sav", their ".new"
// and ".check" files).
bool IsSaveTemporary(const std::string& name) {
  if (name.size() < 1 + 4 + 4 + 7 || name[0] != '.' || name.compare(1, 4, "save") != 0 ||
      name[name.size() - 7] != '.')
    return false;
  const std::string inner = name.substr(1, name.size() - 8);
  const size_t sav = inner.find(".sav");
  if (sav == std::string::npos) return false;
  for (size_t i = 4; i < sav; ++i)
    if (inner[i] < '0' || inner[i] > '9') return false;
  const std::string rest = inner.substr(sav + 4);
  return rest.empty() || rest == ".new" || rest == ".check" || rest.rfind(".damaged-", 0) == 0;
}

}  // namespace

void RecoverSaveFolder() {
  const fs::path& folder = platform::SaveFolder();
  if (folder.empty()) return;
  bool finished = RecoverRotation(Config.saveScreen.quickSavePage);
  if (Config.saveScreen.autoSavePage != Config.saveScreen.quickSavePage)
    finished = RecoverRotation(Config.saveScreen.autoSavePage) && finished;
  if (!finished)
    save::ReportSaveFailure(
        "an interrupted quick or automatic save could not be finished (the files stay)");
  // Only one engine runs a game at a time, so every temporary file of the
  // folder is left over from a run that ended before its rename.
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (IsSaveTemporary(entry.path().filename().string())) stale.push_back(entry.path());
  // A check file whose save is gone (a crash between the two removals).
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view kCheck = ".sav.check";
    if (name.size() > kCheck.size() && name.rfind("save", 0) == 0 &&
        name.compare(name.size() - kCheck.size(), kCheck.size(), kCheck) == 0 &&
        !Exists(entry.path().parent_path() / name.substr(0, name.size() - 6)))
      stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) (void)platform::RemoveFile(path);
}

bool QuickSave() {
  const int page = Config.saveScreen.quickSavePage;
  if (SystemFlags[S::saveControl] != 0 || SaveState.quickSaveRefused != 0 || page <= 0)
    return false;
  return RotateAndSave(page);
}

void QuickLoad() {
  const int page = Config.saveScreen.quickSavePage;
  if (page <= 0) return;
  // The newest quick save that exists: the first slot, unless the player
  // deleted it.
  const RotationPage p = PageSlots(page);
  for (int slot = p.first; slot <= p.last; ++slot) {
    if (!save::SlotExists(slot)) continue;
    (void)LoadGame(slot);
    return;
  }
}

void AutoSave() {
  const int page = Config.saveScreen.autoSavePage;
  if (SystemFlags[S::playContext] == PlayContext::NoGame || SystemFlags[S::saveControl] > 0 ||
      page <= 0 || Sprites.restoringGame)
    return;
  (void)RotateAndSave(page);
}

}  // namespace orvo
