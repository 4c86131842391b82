/*
 * Packs a folder into an archive, unpacks an archive and lists one, from the command line. Each
 * command checks its argument count, hands the work to the archive layer and passes that layer's
 * messages through WholePath, so a report shows the path as typed.
 */
#include "tools/archive_tools.h"

#include <cstdio>
#include <filesystem>

#include "archive/packer.h"
#include "tools/report.h"

namespace orvo {

namespace {

// The archive layer names an archive by its file name; the tools name the
// path the user gave.
std::string WholePath(const std::string& message, const std::filesystem::path& archive) {
  // The colon in the prefix stops a longer name from matching, and size() - 1 keeps it in the
  // result: for out/a.ovd, "a.ovd: bad" becomes "out/a.ovd: bad".
  const std::string name = archive.filename().string() + ":";
  if (message.rfind(name, 0) == 0) return archive.string() + message.substr(name.size() - 1);
  return message;
}

}  // namespace

int RunPack(std::vector<std::string> args) {
  constexpr const char* kUsage = "usage: orvo pack scr|gra|bgm|ogm|anim|data SRC_DIR OUT.ovd\n";
  if (args.size() != 3) return UsageError("pack", "give KIND, SRC_DIR and OUT.ovd", kUsage);
  const std::optional<ArchiveKind> kind = ArchiveKindFromWord(args[0]);
  if (!kind) return UsageError("pack", "unknown kind \"" + args[0] + "\"", kUsage);
  ToolReport report{"pack"};
  std::string error;
  if (!PackFolder(*kind, args[1], args[2], &error)) {
    // The packer names an entry by its file name inside SRC_DIR.
    const std::filesystem::path folder = args[1];
    // The text before the first colon counts as an entry only if that name exists in SRC_DIR; with
    // SRC_DIR art, "x.png: bad" becomes "art/x.png: bad". Other messages go on to WholePath
    // unchanged.
    const size_t colon = error.find(':');
    std::error_code ec;
    if (colon != std::string::npos && colon > 0 &&
        std::filesystem::exists(folder / error.substr(0, colon), ec))
      error = (folder / error).string();
    ReportToolError(report, WholePath(error, args[2]));
    return kExitFailure;
  }
  return 0;
}

int RunUnpack(std::vector<std::string> args) {
  if (args.size() != 2)
    return UsageError("unpack", "give ARCHIVE and OUT_DIR", "usage: orvo unpack ARCHIVE OUT_DIR\n");
  ToolReport report{"unpack"};
  std::vector<std::string> messages;
  const bool ok = UnpackArchive(args[0], args[1], &messages);
  // Messages are printed on success too, since ok alone decides the exit status.
  for (const std::string& m : messages) ReportToolError(report, WholePath(m, args[0]));
  return ok ? 0 : kExitFailure;
}

int RunList(std::vector<std::string> args) {
  if (args.size() != 1) return UsageError("list", "give one ARCHIVE", "usage: orvo list ARCHIVE\n");
  ToolReport report{"list"};
  ArchiveListing listing;
  std::string error;
  if (!ReadArchiveListing(args[0], &listing, &error)) {
    ReportToolError(report, WholePath(error, args[0]));
    return kExitFailure;
  }
  std::fputs(FormatArchiveListing(args[0], listing).c_str(), stdout);
  // The listing has already gone to stdout by now; bad entries still make the command fail.
  if (!listing.catalog.problems.empty()) {
    ReportToolError(report, args[0] + ": " + std::to_string(listing.catalog.problems.size()) +
                                " entries lie outside the file (marked # in the listing)");
  }
  return listing.catalog.problems.empty() ? 0 : kExitFailure;
}

}  // namespace orvo
