#pragma once
// The "OV" catalog layout shared by every archive of a game, and the
// platform's own archives ("ov_cv.ovd", "ov_se.ovd", "ov_pg.ovd", …) that the
// engine reads through game paths such as "ov_cv\A001.ogg".
//
// Archive layout (all integers little-endian):
//
//   offset  size   field
//   0       2      "OV"
//   2       1      mode: 'E' entries scrambled, 'N' plain (script archives)
//   3       1      kind digit: '0' scripts, '1' images, '2' platform archive;
//                  Orvo's packer writes '3' streamed music, '4' extracted
//                  music, '5' movies (those kinds are read without a check)
//   4       u16    entry size S
//   6       u16    entry count N
//   8       8      reserved, zero
//   16      S × N  catalog entries, S bytes each:
//                    0       S − T  name, CP932, NUL-terminated inside the
//                                   field (no NUL: the whole field is the name)
//                    S − 12  i32    read-flag base (script archives only, T = 12)
//                    S − 8   u32    length of the entry data
//                    S − 4   u32    offset of the entry data from the file start
//   …              entry data
//
// T (the entry tail) is 12 for script archives and 8 for every other kind.
//
// The platform's own format is this layout with mode 'N', kind '2', T = 8 and
// entry names that keep their extension ("A001.ogg"). A plain folder of the
// archive's name ("ov_cv/") serves in its place and is looked at first.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/cp932.h"

namespace orvo::platform {

inline constexpr size_t kOvHeaderSize = 16;
inline constexpr size_t kScriptEntryTail = 12;
inline constexpr size_t kPlainEntryTail = 8;
inline constexpr uint8_t kKindScripts = '0';
inline constexpr uint8_t kKindImages = '1';
inline constexpr uint8_t kKindPlatform = '2';
inline constexpr uint8_t kKindStreamedMusic = '3';
inline constexpr uint8_t kKindExtractedMusic = '4';
inline constexpr uint8_t kKindMovies = '5';

struct OvHeader {
  uint8_t magic[2] = {0, 0};
  uint8_t mode = 0;
  uint8_t kind = 0;
  uint16_t entrySize = 0;
  uint16_t entryCount = 0;
  bool HasMagic() const { return magic[0] == 'O' && magic[1] == 'V'; }
  uint64_t CatalogBytes() const { return uint64_t{entrySize} * entryCount; }
};

struct OvEntry {
  std::string name;  // as stored (not upper-cased)
  uint32_t offset = 0;
  uint32_t length = 0;
  int32_t readFlagBase = 0;  // 0 unless T = 12
};

struct OvCatalog {
  OvHeader header;
  std::vector<OvEntry> entries;       // catalog order, rejected entries left out
  std::vector<std::string> problems;  // one line per rejected entry
};

// Header fields from the first 16 bytes; false when fewer are given.
[[nodiscard]] bool ParseOvHeader(std::span<const uint8_t> bytes, OvHeader* out);

// Parses the catalog from `bytes`, the first bytes of an archive of
// `fileSize` bytes (at least header and catalog for success), with entry
// tail `tailSize` (12 or 8). The header's magic, mode and kind are not judged
// here; callers check what their kind requires.
//
// Whole-archive rejection (false, *error set, no entries): a header shorter
// than 16 bytes; N > 0 with S < T + 1 (no room for a name); a catalog that
// passes the end of the file (16 + S × N > fileSize) or of `bytes`. S = 0 or
// N = 0 is a valid, empty catalog.
// Per-entry rejection (the entry is left out, the others kept, a line added
// to out->problems): offset + length > fileSize. An entry that lies is a
// local fault; the header and the catalog itself still make sense.
[[nodiscard]] bool ParseOvCatalog(std::span<const uint8_t> bytes, size_t tailSize,
                                  uint64_t fileSize, OvCatalog* out, std::string* error);

// Reads the header and catalog of the file at `path` and parses them as
// ParseOvCatalog does. *error does not name the file.
[[nodiscard]] bool ReadOvCatalogFile(const std::filesystem::path& path, size_t tailSize,
                                     OvCatalog* out, std::string* error);

// The resource-name case rule is UpperCaseCp932 (platform/files/cp932.h).

// A hashed name index over a list of upper-cased names: (hash, position)
// pairs sorted by hash, then position, so the first match in list order wins.
using NameIndex = std::vector<std::pair<uint64_t, int>>;
uint64_t HashName(std::string_view upperName);
void BuildNameIndex(const std::vector<std::string>& upperNames, NameIndex* index);
// First position holding `upperName`, or -1. Falls back to a linear search
// when the index does not match the list (built by hand, say).
[[nodiscard]] int FindInNameIndex(const std::vector<std::string>& upperNames,
                                  const NameIndex& index, std::string_view upperName);

// Where a game path's bytes are: a whole file, or a range of an archive.
struct GameFileLocation {
  std::filesystem::path file;
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Game paths ("ov_cv\A001.ogg", "OV_JPG\OP1.JPG", "_CONFIG.OVD"): first the
// file itself inside the game folder (case-insensitive, `\` separators); then,
// when the path has a first component, the entry named by the rest inside the
// archive "<first component>.ovd" of the game folder (mode 'N', kind '2'; the
// entry name compared by the resource-name case rule, first match wins).
// Unsafe paths (platform::IsSafeGamePath) find nothing.
[[nodiscard]] bool LocateGameFile(std::string_view gamePath, GameFileLocation* where);
// The whole file or entry (at most 2 GiB; stream larger ones through
// LocateGameFile).
[[nodiscard]] bool LoadGameFile(std::string_view gamePath, std::vector<uint8_t>* out);
bool GameFileExists(std::string_view gamePath);
// True when "<name>" is a folder or "<name>.ovd" a file of the game folder
// (name without extension: "ov_cv", "ov_se2").
bool GameArchivePresent(std::string_view name);
// Forgets the catalogs of platform archives read so far (they are kept per
// file while its size and modification time stay the same).
void ForgetGameArchives();

// Copies `length` bytes at `offset` of `source` to `target`, a file in a
// private folder. Unless `reuseSameSize` finds a regular file (not a link)
// of exactly `length` bytes already at `target`, the copy goes to a new file
// created exclusively (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600) beside it,
// in chunks of at most 16 MiB, and is renamed over `target` when complete.
// *reused (when given) tells which happened.
[[nodiscard]] bool ExtractFileRange(const std::filesystem::path& source, uint64_t offset,
                                    uint64_t length, const std::filesystem::path& target,
                                    bool reuseSameSize, bool* reused, std::string* error);

}  // namespace orvo::platform
