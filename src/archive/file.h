#pragma once
// Archive catalogs and resource loading: scripts into slots, pictures into
// soft images, movies and extracted music into the private temporary folder.
// Names are CP932; lookups compare with ASCII letters upper-cased, first match
// wins, numbered companions searched from the highest index down.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ov_archive.h"

namespace orvo {

// One catalogued archive in memory.
struct Catalog {
  std::string fileName;            // e.g. "ov_gra2.ovd"
  std::filesystem::path path;      // the file found for it in the game folder
  bool present = false;            // the file opened
  bool scrambled = false;          // script archives: mode byte "E"
  std::string refusal;             // why a file that opened reads as empty; "" when it did not
  std::vector<std::string> names;  // upper-cased, catalog order
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> lengths;
  std::vector<int32_t> readFlagBases;  // script archives only
  // First index holding `upperName` (already upper-cased), or -1.
  int Find(std::string_view upperName) const;
  // Private hash index, rebuilt by the loader.
  std::vector<std::pair<uint64_t, int>> index;
  // Rebuilds `index` from `names` (after filling the lists by hand).
  void BuildIndex();
};

// A kind the platform reads as folders ("ov_cv\name.ogg").
struct PrefixedArchive {
  bool present = false;
  std::string prefix;  // "ov_cv\" , "ov_cv2\" ...
};

struct ArchiveSet {
  std::array<Catalog, 3> scripts;
  std::array<Catalog, 10> images;
  Catalog streamedMusic;   // ov_bgm.ovd
  Catalog extractedMusic;  // ov_ogm.ovd
  Catalog movies;          // ov_anim.ovd
  bool streamedMusicInUse = false;
  std::array<PrefixedArchive, 10> voices, effects, loosePictures;
};

extern ArchiveSet Archives;

// The 16-byte scramble key of "E" script archives: the setting ARCHIVE_KEY
// (key "Software\\Dovrasoft", section "ORVO") when it is exactly 16 bytes,
// else kDefaultScrambleKey. Entry bytes at p >= 16 are stored as
// plain - key[p % 16] (mod 256); the first 16 are stored plain.
using ScrambleKey = std::array<uint8_t, 16>;
inline constexpr std::string_view kDefaultScrambleKey = "Orvo:VN/pack#K16";
ScrambleKey ReadScrambleKey();
void ScrambleEntry(std::span<uint8_t> entry, const ScrambleKey& key);
void DescrambleEntry(std::span<uint8_t> entry, const ScrambleKey& key);

// Fills the catalog's lists (names upper-cased) and index from parsed entries.
void FillCatalog(const platform::OvCatalog& parsed, Catalog* catalog);

// The lookup order of every numbered archive set: the newest (highest
// numbered) archive first, so that a later archive overrides an earlier one.
// Calls tryOne(archive) until it answers true; false when none did.
template <typename Set, typename TryOne>
bool NewestFirst(const Set& archives, TryOne tryOne) {
  for (size_t i = archives.size(); i-- > 0;)
    if (tryOne(archives[i])) return true;
  return false;
}

// NewestFirst over the catalogs that hold `upperName`, with the entry.
template <typename Set, typename TryOne>
bool NewestHolderFirst(const Set& catalogs, std::string_view upperName, TryOne tryOne) {
  return NewestFirst(catalogs, [&](const Catalog& c) {
    const int e = c.Find(upperName);
    return e >= 0 && tryOne(c, static_cast<size_t>(e));
  });
}

// Catalog read-flag base of the script last loaded into slot 0.
extern int32_t ReadFlagBase;

// Reads every catalog of the game folder; false when ov_scr.ovd cannot be
// opened. A file that opens but whose header or catalog is wrong as
// a whole (platform::ParseOvCatalog) leaves its catalog empty; an entry that
// passes the end of its file is left out alone. Both are written to stderr
// as "ov_gra2.ovd: entry 14 passes the end of the file (skipped)". Also takes
// the scramble key (ReadScrambleKey) for later LoadScript calls.
[[nodiscard]] bool LoadCatalogs();

// False when no script archive holds the name (or its image does not fit a
// slot; that case is also reported on the error log).
[[nodiscard]] bool LoadScript(std::string_view name, int slot);
// LoadScript that also says why it failed ("ov_scr.ovd: script _START
// refused: ...", "ov_scr.ovd: not a script archive (...)", or "no script
// archive holds the script _start").
[[nodiscard]] bool LoadScript(std::string_view name, int slot, std::string* why);
// A 32-bit soft-image handle, or -1.
[[nodiscard]] int LoadImage(std::string_view name);
int ImageExists(std::string_view name);
// Path of a private temporary copy of the entry, or "" when absent. The name
// is upper-cased and ".MPG" (".OGG" for music) removed; the file is
// TempFolder() / (SafeFileComponent(name) + ".mpg"), with a hash of the name
// added when SafeFileComponent had to change it. A movie file already there
// is reused only when it is a regular file of the entry's length; music is
// always copied afresh (new file, renamed over). Either way the path becomes
// the one DeleteTempFile removes.
std::string ExtractMovie(std::string_view name);
std::string ExtractMusic(std::string_view name);
// The archive path and entry offset; false when "M%02d" is not catalogued.
[[nodiscard]] bool FindStreamedMusic(int number, std::string* archivePath, uint32_t* offset);
void DeleteTempFile();

// Set-name lists of the sprite and background sets ("#..." names), asked by
// ImageExists; installed by the picture subsystem.
extern std::function<bool(std::string_view)> SetNameExists;

}  // namespace orvo
