#pragma once
// What the save module's files share: the slot geometry, the global data
// of memory, the header of the running game and its restore.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "save/save_format.h"
#include "save/save_header.h"

namespace orvo::save {

// The global file's contents as memory holds them (the checksum is put by
// the encoder).
GlobalData GlobalFromMemory();
// The global data merged into save00.sav: with orBits the file's bit areas
// are kept and memory's OR-ed in (bits once set stay set), else memory's
// replace them. The file is merged from only when it has the exact size and
// a right checksum; otherwise from zeros.
[[nodiscard]] bool WriteGlobalFile(bool orBits);

bool SlotExists(int slot);
// The thumbnail size the configuration gives (0 x 0 for none).
int ThumbWidth();
int ThumbHeight();
// The page of slot n (1-based) and the first slot of page p (1-based).
int PageOfSlot(int slot);
int FirstSlotOfPage(int page);
bool IsRotationPage(int page);

// The header and the banks of the running game; the run-time values are
// copied into SystemFlags first (so they travel in S).
SlotHeader CaptureHeader();
void CopyRunTimeValuesToFlags();
SlotBanks CaptureBanks();
// The thumbnail from its first source: "thm1_" + background, the SAVE_THMB
// picture, the screen capture. thumbW x thumbH pixels (0xAARRGGBB).
std::vector<uint32_t> MakeThumbnail();
// Nearest-neighbour scaling of a width x height picture with the given
// step factor and shift (8 for pictures, 4 for the screen capture).
std::vector<uint32_t> ScalePixels(const std::vector<uint32_t>& source, int width, int height,
                                  int thumbWidth, int thumbHeight, int shift);

// A slot file read and checked whole, ready to be restored.
struct CheckedSlot {
  SlotHeader header;
  SlotBanks banks;
};
// Reads slot `slot`'s file and checks every value a restore uses; on
// failure `why` says what is wrong (for the report).
[[nodiscard]] bool ReadAndCheckSlot(int slot, CheckedSlot* out, std::string* why);
// The values a restore uses from the banks, each in its range (the script
// position is checked against the script itself in the restore).
[[nodiscard]] bool CheckRestoredValues(const SlotBanks& banks, std::string* why);
// Puts the checked slot into the running game and resumes the script;
// false only when the saved script cannot be loaded (nothing changed then).
[[nodiscard]] bool RestoreSlot(const CheckedSlot& slot, std::string* why);

// The caption cache after a slot was written, or found unloadable.
void MarkSaved(int slot, const std::string& caption);
void MarkUnusable(int slot);

// The bytes of slot file for the running game (the run-time values copied
// into S first); false when its header texts do not fit the block.
[[nodiscard]] bool MakeSlotBytes(std::vector<uint8_t>* bytes, std::string* caption);
// A slot file written whole (temporary file, sync, rename) with its check
// file; false (the old file kept) when the write failed.
[[nodiscard]] bool WriteSlotFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
// Whether the running game may be saved into a slot now.
bool SavingAllowed(int slot);

// The failure of a save or load: reported on the script error log (the
// developer's), kept for the screens and told to the player by a notice
// whose first line says which kind of failure it is.
namespace Told {
enum : uint8_t {
  SaveFailed = 0,
  LoadRefused = 1,
  GlobalDamaged = 2,
};
}
void ReportSaveFailure(std::string_view message, uint8_t told = Told::SaveFailed);
// Why a write failed, from its errno: " (the disk is full)" and the like.
std::string WriteFailureReason(int error);

}  // namespace orvo::save
