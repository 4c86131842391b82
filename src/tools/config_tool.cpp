#include "tools/config_tool.h"

#include <cstdio>

#include "engine/state/config_file.h"
#include "engine/state/config_text.h"
#include "platform/files/files.h"

namespace orvo {

namespace {

constexpr uint64_t kMaxTextBytes = 16u << 20;

int Usage() {
  std::fputs(
      "usage: orvo config build FILE.ini OUT\n"
      "       orvo config dump _CONFIG.OVD\n",
      stderr);
  return 2;
}

int Build(const std::string& textPath, const std::string& outPath) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(textPath, &bytes, kMaxTextBytes)) {
    std::fprintf(stderr, "%s: cannot read the file\n", textPath.c_str());
    return 1;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  GameConfig config;
  std::string error;
  if (!ParseConfigText(text, textPath, &config, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> file = WriteConfigFile(config);
  if (!platform::WriteFileAtomic(outPath, file.data(), file.size())) {
    std::fprintf(stderr, "%s: cannot write the file\n", outPath.c_str());
    return 1;
  }
  return 0;
}

int Dump(const std::string& path) {
  std::vector<uint8_t> bytes;
  // Only the first 4096 bytes are configuration; the rest is never read.
  std::optional<uint64_t> size = platform::FileSize(path);
  if (!size ||
      !platform::ReadFileRange(path, 0, std::min<uint64_t>(*size, kConfigFileBytes), &bytes)) {
    std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return 1;
  }
  GameConfig config;
  ParseConfigFile(bytes, &config);
  std::string text = FormatConfigText(config);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int RunConfigCommand(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "build") return Build(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  return Usage();
}

}  // namespace orvo
