#include "tools/archive_tools.h"

#include <cstdio>

#include "archive/packer.h"

namespace orvo {

namespace {

int Usage(const char* text) {
  std::fprintf(stderr, "usage: orvo %s\n", text);
  return 2;
}

}  // namespace

int RunPack(std::vector<std::string> args) {
  constexpr const char* kUsage = "pack scr|gra|bgm|ogm|anim|data SRC_DIR OUT.ovd";
  if (args.size() != 3) return Usage(kUsage);
  const std::optional<ArchiveKind> kind = ArchiveKindFromWord(args[0]);
  if (!kind) {
    std::fprintf(stderr, "orvo pack: unknown kind \"%s\"\n", args[0].c_str());
    return Usage(kUsage);
  }
  std::string error;
  if (!PackFolder(*kind, args[1], args[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

int RunUnpack(std::vector<std::string> args) {
  if (args.size() != 2) return Usage("unpack ARCHIVE OUT_DIR");
  std::vector<std::string> messages;
  const bool ok = UnpackArchive(args[0], args[1], &messages);
  for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
  return ok ? 0 : 1;
}

int RunList(std::vector<std::string> args) {
  if (args.size() != 1) return Usage("list ARCHIVE");
  ArchiveListing listing;
  std::string error;
  if (!ReadArchiveListing(args[0], &listing, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::fputs(FormatArchiveListing(args[0], listing).c_str(), stdout);
  return listing.catalog.problems.empty() ? 0 : 1;
}

}  // namespace orvo
