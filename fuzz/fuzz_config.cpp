// _CONFIG.OVD bytes and the config tool's text form. Besides not crashing,
// both round trips must hold: bytes -> text -> bytes keeps every field, and
// text that reads once reads the same after it is written out again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "state/engine/config_file.h"
#include "state/engine/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvo;
  std::span<const uint8_t> bytes(data, size);

  GameConfig fromFile;
  ParseConfigFile(bytes, &fromFile);
  std::vector<uint8_t> file = WriteConfigFile(fromFile);
  GameConfig fromDump;
  std::string error;
  if (!ParseConfigText(FormatConfigText(fromFile), "dump", &fromDump, &error)) std::abort();
  if (WriteConfigFile(fromDump) != file) std::abort();

  GameConfig fromText;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ParseConfigText(text, "fuzz.ini", &fromText, &error)) {
    std::vector<uint8_t> built = WriteConfigFile(fromText);
    GameConfig again;
    if (!ParseConfigText(FormatConfigText(fromText), "again", &again, &error)) std::abort();
    if (WriteConfigFile(again) != built) std::abort();
  }
  return 0;
}
