// Slot numbering and pages, the caption cache, the latest save, and the
// slot operations of the save screens.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "save/save.h"
#include "save/save_check.h"
#include "save/save_internal.h"
#include "save/save_notice.h"
#include "script/script_error.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"

namespace orvo {

namespace {

// Maps slot numbers to files in the save folder and keeps SaveRecords, the in-memory caption
// cache, in step with them. Slots count from 1 and the cache index is one less; slot 0 has a path
// but no cache entry. The page geometry comes from the settings and is computed on first need.
// ReadCaptions rebuilds the whole cache from disk, while DeleteSlot and MarkSaved touch one entry;
// CopySlot and MoveSlot leave the cache alone, so their caller must run ReadCaptions afterwards.
// The latest slot lives in SaveRecords and is mirrored to Registry and the title settings by
// StoreLatest.
constexpr int kDefaultPages = 10;
// The caption cache reads this much of each file: the count and the caption.
constexpr size_t kCaptionBytes = 256;

// Guards each use of CacheIndex: for slot 0 the index would wrap round to a huge size_t.
bool SlotInCache(int slot) { return slot >= 1 && slot <= kCaptionSlots; }
size_t CacheIndex(int slot) { return static_cast<size_t>(slot - 1); }

using save::SlotExists;

void ForgetSlot(int slot) {
  if (!SlotInCache(slot)) return;
  SaveRecords.used[CacheIndex(slot)] = false;
  SaveRecords.unusable[CacheIndex(slot)] = false;
  SaveRecords.captions[CacheIndex(slot)].clear();
}

}  // namespace

// Slot 7 gives save07.sav and slot 123 gives save123.sav, since the two digits are a minimum. A
// negative slot or a missing save folder gives an empty path, which callers must test before
// touching the disk.
std::filesystem::path SlotPath(int slot) {
  const std::filesystem::path& folder = platform::SaveFolder();
  if (folder.empty() || slot < 0) return {};
  char name[32];
  std::snprintf(name, sizeof name, "save%02d.sav", slot);
  return folder / name;
}

// Leaves slotsPerPage at 1 or more, so a zero there means "not computed yet" and the other
// functions use it as the signal to call this. With 3 columns, 4 rows and 20 pages, 12 * 20 = 240
// is cut to 200.
void ComputeSlotGeometry() {
  const SaveScreenLayout& layout = Config.saveScreen;
  const int pages = layout.pages > 0 ? layout.pages : kDefaultPages;
  SaveRecords.slotsPerPage = std::max(1, layout.columns * layout.rows);
  // The caption cache holds 200 slots; pages past them hold none.
  SaveRecords.totalSlots = std::min(SaveRecords.slotsPerPage * pages, kCaptionSlots);
}

namespace save {

bool SlotExists(int slot) {
  const std::filesystem::path path = SlotPath(slot);
  return !path.empty() && platform::FileSize(path).has_value();
}

int ThumbWidth() { return std::max(0, static_cast<int>(Config.saveScreen.thumbnailWidth)); }
int ThumbHeight() { return std::max(0, static_cast<int>(Config.saveScreen.thumbnailHeight)); }

// Pages count from 1 here, while the save screen counts them from 0. At 12 slots a page, slot 13
// gives 12 / 12 + 1 = 2, and FirstSlotOfPage(2) gives 13 back.
int PageOfSlot(int slot) {
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  return (slot - 1) / SaveRecords.slotsPerPage + 1;
}

int FirstSlotOfPage(int page) {
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  return (page - 1) * SaveRecords.slotsPerPage + 1;
}

bool IsRotationPage(int page) {
  const SaveScreenLayout& layout = Config.saveScreen;
  // The test for page >= 1 keeps a page setting of 0 from matching anything.
  return page >= 1 && (page == layout.autoSavePage || page == layout.quickSavePage);
}

// Records the message as the last failure, sends it to the script error report and posts it to the
// player under a headline. `told` picks the headline, and a value past GlobalDamaged falls back to
// the first one, so the table is not read out of bounds.
void ReportSaveFailure(std::string_view message, uint8_t told) {
  SaveRecords.lastFailure = std::string(message);
  ReportScriptError(std::string(message));
  static constexpr const char* kHeadlines[] = {
      "セーブできませんでした。",
      "このセーブデータはロードできません。",
      "共通セーブデータ save00.sav が壊れていました。",
  };
  PostSaveNotice(std::string(kHeadlines[told <= Told::GlobalDamaged ? told : 0]) + "\n" +
                 std::string(message));
}

// Each reason starts with a space so that it can be appended straight to a message; an error of 0
// adds nothing.
std::string WriteFailureReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return " (the disk is full)";
    case EFBIG:
      return " (the file-size limit is reached)";
    case EROFS:
    case EACCES:
    case EPERM:
      return " (the save folder cannot be written)";
    case 0:
      return "";
    default:
      return std::string(" (") + std::strerror(error) + ")";
  }
}

// A slot just written: its caption in the cache, marked used.
void MarkSaved(int slot, const std::string& caption) {
  if (!SlotInCache(slot)) return;
  SaveRecords.captions[CacheIndex(slot)] = caption;
  SaveRecords.used[CacheIndex(slot)] = true;
  // A fresh write replaces whatever made the old file unusable.
  SaveRecords.unusable[CacheIndex(slot)] = false;
}

void MarkUnusable(int slot) {
  if (SlotInCache(slot)) SaveRecords.unusable[CacheIndex(slot)] = true;
}

}  // namespace save

// Looks at the files and not at the cache, so it works before any ReadCaptions. The flag is
// inverted: 1 means that none of slots 1 to kCaptionSlots has a file. Slot 0 does not count.
void AnySaveExists() {
  bool any = false;
  for (int n = 1; n <= kCaptionSlots && !any; ++n) any = SlotExists(n);
  SystemFlags[S::noSaveExists] = any ? 0 : 1;
}

// Every slot is reread, not just those of `page`; the page is merely remembered, and StoreLatest
// later saves it.
void ReadCaptions(int page) {
  SaveRecords.currentPage = page;
  const size_t size = save::SlotFileBytes(save::ThumbWidth(), save::ThumbHeight());
  for (int n = 1; n <= kCaptionSlots; ++n) {
    // Cleared first, so a slot whose file has vanished does not keep its old caption when the loop
    // moves on.
    ForgetSlot(n);
    const std::filesystem::path path = SlotPath(n);
    const std::optional<uint64_t> bytes = path.empty() ? std::nullopt : platform::FileSize(path);
    if (!bytes) continue;
    std::vector<uint8_t> head;
    const size_t i = CacheIndex(n);
    SaveRecords.used[i] = true;
    // A file of another size (another thumbnail size, cut short) cannot be
    // loaded; the screens show it as such.
    SaveRecords.unusable[i] = *bytes != size;
    // The range is clipped to the file's length. If the read fails the slot stays marked used with
    // an empty caption.
    if (platform::ReadFileRange(path, 0, std::min<uint64_t>(kCaptionBytes, *bytes), &head))
      SaveRecords.captions[i] = save::CaptionOf(head);
  }
}

// The page stored is the one last given to ReadCaptions, not one worked out from the slot. If the
// first setting cannot be written, the second is not tried.
void StoreLatest() {
  Registry.latestSave = SaveRecords.latestSave;
  Registry.latestSavePage = SaveRecords.currentPage;
  if (!WriteTitleSettingInt("LATEST_SAVE", SaveRecords.latestSave) ||
      !WriteTitleSettingInt("LATEST_SAVE_PAGE", SaveRecords.currentPage))
    save::ReportSaveFailure("LATEST_SAVE could not be written to the settings");
}

void ReadLatest() {
  if (SaveRecords.slotsPerPage == 0) ComputeSlotGeometry();
  // Rounded up so a partly filled last page counts: 200 slots at 12 a page give 211 / 12 = 17.
  const int pages =
      (SaveRecords.totalSlots + SaveRecords.slotsPerPage - 1) / SaveRecords.slotsPerPage;
  const int32_t slot = Registry.latestSave;
  const int32_t page = Registry.latestSavePage;
  // Stored values may come from a larger grid, so a slot or page outside the present one becomes
  // 0. For the slot that means none; for the page it is the first.
  SaveRecords.latestSave = slot >= 1 && slot <= SaveRecords.totalSlots ? slot : 0;
  SaveRecords.latestPage = page >= 0 && page < pages ? page : 0;
}

// A slot's check file travels with it, as it is: a copy or a move never
// vouches for a file the check did not vouch for.
bool CopySlot(int from, int to) {
  const std::filesystem::path source = SlotPath(from), target = SlotPath(to);
  std::vector<uint8_t> bytes;
  if (source.empty() || target.empty() || from == to ||
      !platform::ReadWholeFile(source, &bytes, uint64_t{1} << 28))
    return false;
  // The check is read before the target is touched, and the target's old check goes before its
  // file is replaced. If the write then fails, the target keeps its file but has no check.
  const std::optional<save::SaveCheck> check = save::ReadCheck(source);
  save::RemoveCheck(target);
  if (!platform::WriteFileAtomic(target, bytes.data(), bytes.size())) return false;
  if (check) (void)save::WriteCheck(target, *check);
  return true;
}

// An occupied target is swapped with the source, not overwritten; an empty one takes the file by a
// rename that refuses to replace.
bool MoveSlot(int from, int to) {
  const std::filesystem::path source = SlotPath(from), target = SlotPath(to);
  if (source.empty() || target.empty() || from == to || !SlotExists(from)) return false;
  bool ok = false;
  if (SlotExists(to)) {
    const std::optional<save::SaveCheck> a = save::ReadCheck(source), b = save::ReadCheck(target);
    // Both checks are taken off before the swap, so that at no moment does one stand beside the
    // other slot's file.
    save::RemoveCheck(source);
    save::RemoveCheck(target);
    ok = platform::ExchangeFiles(source, target);
    // After a swap the checks cross over with their files; after a failed one each returns to
    // where it was read.
    const std::optional<save::SaveCheck>& atSource = ok ? b : a;
    const std::optional<save::SaveCheck>& atTarget = ok ? a : b;
    if (atSource) (void)save::WriteCheck(source, *atSource);
    if (atTarget) (void)save::WriteCheck(target, *atTarget);
  } else {
    // The check goes ahead of its file and is brought back if the rename fails.
    save::MoveCheck(source, target);
    ok = platform::RenameNoReplace(source, target);
    if (!ok) save::MoveCheck(target, source);
  }
  if (!ok) return false;
  if (SaveRecords.latestSave == from) {
    SaveRecords.latestSave = to;
    StoreLatest();
  }
  return true;
}

bool DeleteSlot(int slot) {
  const std::filesystem::path path = SlotPath(slot);
  // A file that cannot be removed keeps its check, its cache entry and its latest mark.
  if (path.empty() || !platform::RemoveFile(path)) return false;
  save::RemoveCheck(path);
  ForgetSlot(slot);
  if (SaveRecords.latestSave == slot) {
    SaveRecords.latestSave = 0;
    StoreLatest();
  }
  return true;
}

}  // namespace orvo
