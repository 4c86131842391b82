#pragma once
// Writing, listing and unpacking archives: the work behind `orvo pack`,
// `orvo unpack` and `orvo list`, and the script-archive writer of the build.
// The layout is platform/ov_archive.h's. Output is deterministic: entries
// sorted by upper-cased name, reserved bytes zero, archives written through a
// temporary file renamed over the target.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/packed_image.h"
#include "platform/files/ov_archive.h"

namespace orvo {

enum class ArchiveKind {
  Scripts,         // "scr": compiled images (.CMP), T = 12, kind '0'
  Images,          // "gra": PNG files as packed images, kind '1'
  StreamedMusic,   // "bgm": WAV encoded as WADY, other files as they are, names without
                   // extension, kind '3'
  ExtractedMusic,  // "ogm": as bgm, kind '4'
  Movies,          // "anim": as bgm, kind '5'
  Platform,        // "data": files as they are, names with extension, kind '2'
};

[[nodiscard]] std::optional<ArchiveKind> ArchiveKindFromWord(std::string_view word);
std::string_view ArchiveKindWord(ArchiveKind kind);

// One entry to write: bytes in memory, or (when `source` is set) a file
// copied as it is. `name` is CP932, exactly as the catalog stores it.
struct PackEntry {
  std::string name;
  std::string label;  // for messages (the source file's name); `name` when empty
  std::vector<uint8_t> data;
  std::filesystem::path source;
  uint64_t size = 0;  // bytes of `source`; ignored for in-memory data
  int32_t readFlagBase = 0;
};

// Header "OV" + mode + kind, S = longest name + 1 + T, entries in the order
// given, data laid out consecutively after the catalog. Refuses more than
// 65535 entries, names longer than S allows, data past 4 GiB.
[[nodiscard]] bool WriteArchive(const std::filesystem::path& out, uint8_t mode, uint8_t kind,
                                size_t tailSize, const std::vector<PackEntry>& entries,
                                std::string* error);

// A plain script archive ("OVN0", S = longest name + 13) from compiled images
// in the order given; each read-flag base is the running sum of the
// sourceLineCount of the images before it. Each image must be a whole image
// (payload size + 16 bytes) that a script slot accepts.
[[nodiscard]] bool WriteScriptArchive(const std::filesystem::path& out,
                                      std::vector<PackEntry> scripts, std::string* error);

// `orvo pack KIND SRC_DIR OUT.ovd`. *error is "file: message".
[[nodiscard]] bool PackFolder(ArchiveKind kind, const std::filesystem::path& folder,
                              const std::filesystem::path& out, std::string* error,
                              const PackedImageOptions& imageOptions = {});

struct ArchiveListing {
  ArchiveKind kind = ArchiveKind::Platform;
  uint64_t fileSize = 0;
  platform::OvCatalog catalog;
};

// The kind comes from the file name for "ov_bgm", "ov_ogm" and "ov_anim"
// archives (the engine reads those without a header check), else from the
// header's kind digit.
[[nodiscard]] bool ReadArchiveListing(const std::filesystem::path& archive, ArchiveListing* out,
                                      std::string* error);

// `orvo list`: one line per entry (name as UTF-8, offset, length, and the
// line base of scripts) under a heading.
std::string FormatArchiveListing(const std::filesystem::path& archive,
                                 const ArchiveListing& listing);

// `orvo unpack`: every entry into `folder` (made when missing). Scripts are
// descrambled and written as NAME.CMP, packed images as NAME.png, platform
// entries under their own names, music and movies under their names with an
// extension guessed from their first bytes. Names become UTF-8 file-name
// components that cannot leave the folder; a later entry of an earlier name
// is skipped, as lookups never reach it. *messages gets one "file: message"
// line per problem; false when the archive cannot be read or an entry failed.
[[nodiscard]] bool UnpackArchive(const std::filesystem::path& archive,
                                 const std::filesystem::path& folder,
                                 std::vector<std::string>* messages);

}  // namespace orvo
