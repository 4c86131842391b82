// saveGame and loadGame of one slot.
#include <cerrno>
#include <cstdio>

#include "platform/files/files.h"
#include "save/save.h"
#include "save/save_check.h"
#include "save/save_internal.h"
#include "state/engine/global.h"
#include "state/save/save_state.h"

namespace orvo {

namespace save {

namespace {

std::string FileName(int slot) { return SlotPath(slot).filename().string(); }

}  // namespace

// Slot 0 means the global data alone, so it may be written outside play; other slots need
// PlayContext::Play. A nonzero manpuHold refuses both.
bool SavingAllowed(int slot) {
  if (GameState.manpuHold != 0) return false;
  return slot == 0 || SystemFlags[S::playContext] == PlayContext::Play;
}

// The run-time values must be copied into SystemFlags before CaptureBanks reads them. The header
// is encoded before either output is touched, so a false return leaves `bytes` and `caption` as
// they were.
bool MakeSlotBytes(std::vector<uint8_t>* bytes, std::string* caption) {
  CopyRunTimeValuesToFlags();
  SlotFile file;
  const SlotHeader header = CaptureHeader();
  const std::optional<std::array<uint8_t, kHeaderBytes>> block = EncodeHeader(header);
  if (!block) return false;
  file.header = *block;
  file.thumbnail = MakeThumbnail();
  file.banks = CaptureBanks();
  *bytes = EncodeSlot(file);
  *caption = header.caption;
  return true;
}

bool WriteSlotFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  // The old check goes first: a crash before the new one is written leaves
  // the save unchecked, never paired with another save's check.
  RemoveCheck(path);
  // SaveGame reads errno after a false return, so a value left by an earlier call must not pass
  // for this write's failure.
  errno = 0;
  if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) return false;
  (void)WriteCheck(path, SlotCheck(bytes, ThumbWidth(), ThumbHeight()));
  return true;
}

// A slot saved: the latest save when its page is an ordinary one.
void NoteLatest(int slot) {
  if (IsRotationPage(PageOfSlot(slot))) return;
  SaveRecords.latestSave = slot;
  StoreLatest();
}

// The checks run from the whole file inwards: size, check file, header texts, then single values.
// The running game is not touched, but `out` may already be filled when the last check returns
// false.
bool ReadAndCheckSlot(int slot, CheckedSlot* out, std::string* why) {
  const std::filesystem::path path = SlotPath(slot);
  const size_t expected = SlotFileBytes(ThumbWidth(), ThumbHeight());
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, &bytes, expected + 1)) {
    *why = "cannot be read, or is larger than a save of this game";
    return false;
  }
  SlotFile file;
  if (!DecodeSlot(bytes, ThumbWidth(), ThumbHeight(), &file)) {
    *why = "has " + std::to_string(bytes.size()) + " bytes, a save of this game " +
           std::to_string(expected) + " (cut short, or made with another thumbnail size)";
    return false;
  }
  const uint8_t verdict = JudgeSlot(bytes, ThumbWidth(), ThumbHeight(), ReadCheck(path), why);
  // Just these two verdicts stop the load; with another one the header and value checks still
  // decide.
  if (verdict == SlotVerdict::Damaged || verdict == SlotVerdict::OtherGame) return false;
  std::optional<SlotHeader> header = DecodeHeader(file.header);
  if (!header) {
    *why = "has a damaged header (a text runs past its block)";
    return false;
  }
  out->header = std::move(*header);
  out->banks = file.banks;
  return CheckRestoredValues(out->banks, why);
}

}  // namespace save

bool SaveGame(int slot) {
  using namespace save;
  if (slot < 0 || !SavingAllowed(slot)) return false;
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  // Slot 0 ends with this result. For other slots a failed global write does not stop the slot
  // from being saved.
  const bool globalWritten = WriteGlobalFile(true);
  if (slot == 0) return globalWritten;
  if (SlotPath(slot).empty()) {
    ReportSaveFailure("save" + std::to_string(slot) + ": there is no save folder (not saved)");
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string caption;
  if (!MakeSlotBytes(&bytes, &caption)) {
    ReportSaveFailure(FileName(slot) + ": the scene's texts do not fit a save header (not saved)");
    return false;
  }
  if (!WriteSlotFile(SlotPath(slot), bytes)) {
    // Copied before the message is built, since the string work and calls in between may change
    // errno.
    const int error = errno;
    ReportSaveFailure(FileName(slot) + " could not be written" + WriteFailureReason(error) +
                      "; the old save is kept");
    return false;
  }
  // The caption cache and the latest-save record change once the file is in place, so a failed
  // save leaves them describing the old one.
  MarkSaved(slot, caption);
  NoteLatest(slot);
  SaveRecords.lastFailure.clear();
  return true;
}

bool LoadGame(int slot) {
  using namespace save;
  if (slot == 0) {
    LoadGlobalData();
    return true;
  }
  // An absent slot returns false without a report or a notice, unlike one that exists but is
  // refused below.
  if (slot < 0 || !SlotExists(slot)) return false;
  CheckedSlot checked;
  std::string why;
  // RestoreSlot runs only when the check passed, and whichever of the two fails leaves its reason
  // in `why`.
  if (!ReadAndCheckSlot(slot, &checked, &why) || !RestoreSlot(checked, &why)) {
    MarkUnusable(slot);
    ReportSaveFailure(FileName(slot) + " " + why + "; not loaded, the game goes on",
                      Told::LoadRefused);
    return false;
  }
  SaveRecords.lastFailure.clear();
  return true;
}

}  // namespace orvo
