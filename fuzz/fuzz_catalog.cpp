// Catalog parsing of arbitrary archive bytes: the parser must never read
// outside them, and every entry it keeps must lie inside the file.
#include <cstdlib>
#include <span>

#include "archive/file.h"
#include "platform/files/ov_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (size_t tail : {orvo::platform::kPlainEntryTail, orvo::platform::kScriptEntryTail}) {
    orvo::platform::OvCatalog parsed;
    std::string error;
    if (!orvo::platform::ParseOvCatalog(bytes, tail, size, &parsed, &error)) continue;
    for (const auto& e : parsed.entries) {
      if (uint64_t{e.offset} + e.length > size) std::abort();
      if (e.name.size() + tail > parsed.header.entrySize) std::abort();
    }
    orvo::Catalog catalog;
    orvo::FillCatalog(parsed, &catalog);
    for (size_t i = 0; i < catalog.names.size(); ++i) {
      // Upper-casing is idempotent and the first holder of a name is found.
      if (orvo::platform::UpperCaseCp932(catalog.names[i]) != catalog.names[i]) std::abort();
      const int found = catalog.Find(catalog.names[i]);
      if (found < 0 || static_cast<size_t>(found) > i) std::abort();
      if (catalog.names[static_cast<size_t>(found)] != catalog.names[i]) std::abort();
    }
  }
  return 0;
}
