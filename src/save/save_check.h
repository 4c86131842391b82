#pragma once
// The check file written beside every save file ("save05.sav.check",
// "save00.sav.check"): which game made the file and a CRC-32 of each of its
// parts, so that damage is found without changing a byte of the save
// formats (the games' own saves stay readable both ways). A save without a
// check file (made by the game's own engine, or copied alone) is read as
// before, unchecked.
//
// The check file is short ASCII text, one "key value" a line:
//   orvo-save-check 1
//   game    HEX           the game's settings key name (CP932 bytes in hex)
//   size    N             the save file's size in bytes
//   mark    HEX           what tells this save from another one of the same
//                         slot: the caption of a slot (it holds the time of
//                         saving), the stored checksum of the global file
//   part    CRC           one line per part, in the file's order (8 hex digits)
//   end     CRC           CRC-32 of every byte before this line
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::save {

struct SaveCheck {
  std::string game;  // CP932
  uint64_t size = 0;
  std::string mark;  // bytes
  std::vector<uint32_t> parts;
};

// The check file of a save file.
std::filesystem::path CheckPath(const std::filesystem::path& saveFile);

std::string EncodeCheck(const SaveCheck& check);
// Nullopt when the text is not a whole check file (damaged or cut short).
std::optional<SaveCheck> DecodeCheck(std::string_view text);

// The CRC-32 of each part of `bytes`; `ends` gives each part's end offset
// in order (a part past the end of `bytes` is cut there).
std::vector<uint32_t> PartChecksums(std::span<const uint8_t> bytes, std::span<const size_t> ends);

// Reads the check file of `saveFile`; nullopt when there is none or it is
// not whole.
std::optional<SaveCheck> ReadCheck(const std::filesystem::path& saveFile);
// Written without a sync of its own: a check file lost in a crash leaves
// its save unchecked, never wrongly refused.
bool WriteCheck(const std::filesystem::path& saveFile, const SaveCheck& check);
void RemoveCheck(const std::filesystem::path& saveFile);
// The check of `from` becomes the check of `to` (any check of `to` goes).
void MoveCheck(const std::filesystem::path& from, const std::filesystem::path& to);

// The parts of a slot file made with a thumbnail of width x height: the
// header block, the thumbnail, the variable banks.
std::vector<size_t> SlotPartEnds(int thumbWidth, int thumbHeight);
// The check written with a slot file's bytes; the caption is the mark.
SaveCheck SlotCheck(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight);

// What the check file says of a slot file.
namespace SlotVerdict {
enum : uint8_t {
  Unchecked = 0,  // no check file, or one that belongs to another save
  Whole = 1,
  Damaged = 2,    // `why` names the damaged parts
  OtherGame = 3,  // `why` names the game
};
}
uint8_t JudgeSlot(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight,
                  const std::optional<SaveCheck>& check, std::string* why);

// The parts of the global file: reserved word, read-message bits,
// seen-image bits, reserved area, E bits, G variables, checksum,
// B20000..B29999.
std::vector<size_t> GlobalPartEnds();
namespace GlobalPart {
enum : uint8_t {
  Reserved = 0,
  ReadBits = 1,
  SeenBits = 2,
  ReservedArea = 3,
  EBits = 4,
  G = 5,
  Checksum = 6,
  GlobalB = 7,
  Count = 8,
};
}
// The check written with the global file's bytes; the stored checksum is
// the mark.
SaveCheck GlobalCheck(std::span<const uint8_t> bytes);
// Which parts of a global file the check vouches for: nullopt when the
// check is missing or belongs to another file, else one flag per part.
std::optional<std::vector<bool>> TrustedGlobalParts(std::span<const uint8_t> bytes,
                                                    const std::optional<SaveCheck>& check);

// The game's own name in the check files: its settings key name.
std::string ThisGame();

}  // namespace orvo::save
