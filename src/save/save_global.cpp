// The global data: save00.sav read at start-up, merged on every save,
// written from memory after the flag commands cleared bits.
#include <algorithm>
#include <span>

#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "save/save.h"
#include "save/save_internal.h"
#include "save/state/save_state.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace orvo {

namespace save {

namespace {

std::filesystem::path GlobalPath() {
  const std::filesystem::path& folder = platform::SaveFolder();
  return folder.empty() ? std::filesystem::path() : folder / "save00.sav";
}

// The global file as on disk, when it is whole: the exact size and a right
// checksum. A damaged file counts as none.
bool ReadVerifiedGlobal(GlobalData* out, bool* damaged) {
  *damaged = false;
  const std::filesystem::path path = GlobalPath();
  if (path.empty() || !platform::FileSize(path)) return false;
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(path, &bytes, kGlobalFileBytes + 1) ||
      !GlobalChecksumMatches(bytes) || !DecodeGlobal(bytes, out)) {
    *damaged = true;
    return false;
  }
  return true;
}

template <size_t N>
void OrInto(std::array<uint8_t, N>& into, const std::array<uint8_t, N>& from) {
  for (size_t i = 0; i < N; ++i) into[i] |= from[i];
}

}  // namespace

GlobalData GlobalFromMemory() {
  GlobalData g;
  g.reserved = SaveState.globalReserved;
  g.readBits = ReadMessageBits();
  g.seenBits = SaveState.seenImageBits;
  g.reservedArea = SaveState.globalReservedArea;
  g.eBits = Variables.e;
  g.g = Variables.g;
  std::copy_n(Variables.b.begin() + kGlobalBFirst, kGlobalBCount, g.globalB.begin());
  return g;
}

bool WriteGlobalFile(bool orBits) {
  const std::filesystem::path path = GlobalPath();
  if (path.empty()) {
    ReportSaveFailure("save00.sav: there is no save folder");
    return false;
  }
  GlobalData data = GlobalFromMemory();
  GlobalData disk;
  bool damaged = false;
  if (ReadVerifiedGlobal(&disk, &damaged)) {
    data.reserved = disk.reserved;
    if (orBits) {
      OrInto(data.readBits, disk.readBits);
      OrInto(data.seenBits, disk.seenBits);
      OrInto(data.reservedArea, disk.reservedArea);
      OrInto(data.eBits, disk.eBits);
    }
  }
  const std::vector<uint8_t> bytes = EncodeGlobal(data);
  if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
    ReportSaveFailure("save00.sav could not be written (the old file is kept)");
    return false;
  }
  return true;
}

}  // namespace save

bool WriteGlobal() { return save::WriteGlobalFile(false); }

void LoadGlobalData() {
  using namespace save;
  GlobalData disk;
  bool damaged = false;
  auto& readBits = ReadMessageBits();
  if (ReadVerifiedGlobal(&disk, &damaged)) {
    OrInto(readBits, disk.readBits);
    OrInto(SaveState.seenImageBits, disk.seenBits);
    OrInto(SaveState.globalReservedArea, disk.reservedArea);
    OrInto(Variables.e, disk.eBits);
    // The movie type is the setting's (MOVIE_TYPE), put in G before the file
    // is read: what the file holds does not replace it.
    const int32_t movieType = Variables.g[G::movieType];
    Variables.g = disk.g;
    Variables.g[G::movieType] = movieType;
    std::copy(disk.globalB.begin(), disk.globalB.end(), Variables.b.begin() + kGlobalBFirst);
    SaveState.globalReserved = disk.reserved;
    return;
  }
  if (!damaged) return;  // no file: the configured defaults stand
  // A damaged file is not trusted, and it does not wipe what is held: the
  // configured settings stay (as for a missing file), and the next save
  // writes the marks held in memory into a sound file.
  ReportSaveFailure(
      "save00.sav is damaged (wrong size or checksum): it is not read; the next save "
      "replaces it");
}

}  // namespace orvo
