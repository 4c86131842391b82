// The save file readers. The input is the start of a file: read as a global
// file as it is and padded to the global file's size; as the header block of
// a slot (padded with zeros), whose texts must then write back to a block
// that reads as the same texts; and as a whole slot file of a small
// thumbnail, padded to that size, whose banks go through the checks a load
// makes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "save/save_format.h"
#include "save/save_header.h"
#include "save/save_internal.h"

namespace {

using namespace orvo::save;

bool SameTexts(const SlotHeader& a, const SlotHeader& b) {
  if (a.caption != b.caption || a.script != b.script || a.callStack != b.callStack ||
      a.sprites != b.sprites || a.message != b.message || a.names != b.names ||
      a.objects != b.objects || a.manpuPrevious != b.manpuPrevious ||
      a.backgroundVoice != b.backgroundVoice || a.backlog.size() < b.backlog.size())
    return false;
  for (size_t i = 0; i < b.backlog.size(); ++i)
    if (a.backlog[i].text != b.backlog[i].text || a.backlog[i].sprites != b.backlog[i].sprites)
      return false;
  return true;
}

std::vector<uint8_t> Padded(std::span<const uint8_t> input, size_t size) {
  std::vector<uint8_t> out(size, 0);
  std::memcpy(out.data(), input.data(), std::min(size, input.size()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);

  GlobalData global;
  if (DecodeGlobal(input, &global) && size != kGlobalFileBytes) std::abort();
  const std::vector<uint8_t> globalFile = Padded(input, kGlobalFileBytes);
  if (!DecodeGlobal(globalFile, &global)) std::abort();
  if (GlobalChecksumMatches(globalFile) && EncodeGlobal(global) != globalFile) std::abort();

  std::array<uint8_t, kHeaderBytes> block{};
  std::memcpy(block.data(), data, std::min(size, kHeaderBytes));
  if (const std::optional<SlotHeader> header = DecodeHeader(block)) {
    // What was read writes back and reads again the same (the backlog may
    // only lose entries the writer's stricter end keeps out).
    const auto again = EncodeHeader(*header);
    if (!again) std::abort();
    const std::optional<SlotHeader> reread = DecodeHeader(*again);
    if (!reread || !SameTexts(*header, *reread)) std::abort();
  }
  (void)CaptionOf(input.first(std::min<size_t>(size, 256)));

  SlotFile slot;
  if (DecodeSlot(input, 2, 2, &slot) && size != SlotFileBytes(2, 2)) std::abort();
  if (!DecodeSlot(Padded(input, SlotFileBytes(2, 2)), 2, 2, &slot)) std::abort();
  std::string why;
  (void)CheckRestoredValues(slot.banks, &why);
  return 0;
}
