#pragma once
// The archives of a game folder made from the files of its source folders:
// gra/ -> ov_gra.ovd and the rest. Every message names the author's file.
#include <filesystem>
#include <string>
#include <vector>

#include "archive/packer.h"
#include "tools/report.h"

namespace orvo {

struct PackSpec {
  const char* folder;   // the source folder: "gra"
  const char* archive;  // the archive it becomes: "ov_gra.ovd"
  ArchiveKind kind;
};

inline constexpr PackSpec kGamePacks[] = {
    {"gra", "ov_gra.ovd", ArchiveKind::Images},
    {"bgm", "ov_bgm.ovd", ArchiveKind::StreamedMusic},
    {"ogm", "ov_ogm.ovd", ArchiveKind::ExtractedMusic},
    {"anim", "ov_anim.ovd", ArchiveKind::Movies},
    {"cv", "ov_cv.ovd", ArchiveKind::Platform},
    {"se", "ov_se.ovd", ArchiveKind::Platform},
    {"pg", "ov_pg.ovd", ArchiveKind::Platform},
};

// A source root and how messages name the files under it.
struct SourceRoot {
  std::filesystem::path folder;
  std::string label;  // "" for the author's folder (its paths as they are)
};

struct PackInput {
  std::filesystem::path path;
  std::string label;  // for messages
  std::string name;   // the catalog name, CP932
};

// The label a message shows for `relative` under `root`.
std::string RootLabel(const SourceRoot& root, const std::filesystem::path& relative);

// The files of spec.folder in every root that the archive takes (pictures:
// *.png only; hidden files never), with their catalog names. Two files
// naming one entry (names ignore case) are reported; false then.
[[nodiscard]] bool CollectPackInputs(const PackSpec& spec, const std::vector<SourceRoot>& roots,
                                     std::vector<PackInput>* inputs, ToolReport& report);

// Writes the archive from the inputs (pictures become packed images). With
// `progress`, a line on standard error counts the pictures while they pack.
[[nodiscard]] bool PackInputs(const PackSpec& spec, const std::vector<PackInput>& inputs,
                              const std::filesystem::path& out, bool progress, ToolReport& report);

}  // namespace orvo
