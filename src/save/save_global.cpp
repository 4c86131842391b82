// The global data: save00.sav read at start-up, merged on every save,
// written from memory after the flag commands cleared bits.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <span>

#include "platform/files/files.h"
#include "platform/files/save_folder.h"
#include "save/save.h"
#include "save/save_check.h"
#include "save/save_internal.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "state/save/save_state.h"

namespace orvo {

namespace save {

namespace {

namespace fs = std::filesystem;

fs::path GlobalPath() {
  const fs::path& folder = platform::SaveFolder();
  return folder.empty() ? fs::path() : folder / "save00.sav";
}

// The global file as on disk. Whole: the exact size, a right checksum, and
// no part its check file (when it has one) finds changed.
struct GlobalOnDisk {
  bool exists = false;
  bool whole = false;
  std::vector<uint8_t> bytes;
  GlobalData data;            // when the size is right
  std::vector<bool> trusted;  // per GlobalPart: what may be taken from it
};

GlobalOnDisk ReadGlobalOnDisk() {
  GlobalOnDisk disk;
  const fs::path path = GlobalPath();
  if (path.empty() || !platform::FileSize(path)) return disk;
  disk.exists = true;
  disk.trusted.assign(GlobalPart::Count, false);
  if (!platform::ReadWholeFile(path, &disk.bytes, kGlobalFileBytes + 1) ||
      !DecodeGlobal(disk.bytes, &disk.data))
    return disk;
  const std::optional<std::vector<bool>> vouched = TrustedGlobalParts(disk.bytes, ReadCheck(path));
  if (GlobalChecksumMatches(disk.bytes)) {
    // The format's checksum covers everything before B20000; the check file
    // also covers the B part.
    disk.trusted.assign(GlobalPart::Count, true);
    if (vouched) disk.trusted[GlobalPart::GlobalB] = (*vouched)[GlobalPart::GlobalB];
  } else if (vouched) {
    disk.trusted = *vouched;  // the parts the check file still finds as written
    disk.trusted[GlobalPart::Checksum] = false;
  }
  disk.whole = std::all_of(disk.trusted.begin(), disk.trusted.end(), [](bool t) { return t; });
  return disk;
}

template <size_t N>
void OrInto(std::array<uint8_t, N>& into, const std::array<uint8_t, N>& from) {
  for (size_t i = 0; i < N; ++i) into[i] |= from[i];
}

// A damaged global file is copied aside once, before anything replaces it,
// as "save00.sav.damaged-YYYYMMDD-hhmmss".
bool KeepDamagedAside(const GlobalOnDisk& disk, std::string* asideName) {
  if (SaveRecords.damagedGlobalKept) return true;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof name, "save00.sav.damaged-%Y%m%d-%H%M%S", &local);
  if (!platform::WriteFileAtomic(GlobalPath().parent_path() / name, disk.bytes.data(),
                                 disk.bytes.size()))
    return false;
  *asideName = name;
  SaveRecords.damagedGlobalKept = true;
  return true;
}

const char* PartName(int part) {
  static constexpr const char* kNames[] = {"reserved word", "read marks",    "gallery unlocks",
                                           "reserved area", "E flags",       "settings (G)",
                                           "checksum",      "B20000..B29999"};
  return kNames[part];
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
  const fs::path path = GlobalPath();
  if (path.empty()) {
    ReportSaveFailure("save00.sav: there is no save folder");
    return false;
  }
  GlobalData data = GlobalFromMemory();
  const GlobalOnDisk disk = ReadGlobalOnDisk();
  if (disk.exists && !disk.whole) {
    // Only what the file's checks vouch for was taken at start-up (and is
    // in memory now); the file itself goes aside before it is replaced.
    std::string aside;
    if (!KeepDamagedAside(disk, &aside)) {
      ReportSaveFailure("save00.sav is damaged and could not be kept aside; it is not replaced",
                        Told::GlobalDamaged);
      return false;
    }
  } else if (disk.whole) {
    data.reserved = disk.data.reserved;
    if (orBits) {
      OrInto(data.readBits, disk.data.readBits);
      OrInto(data.seenBits, disk.data.seenBits);
      OrInto(data.reservedArea, disk.data.reservedArea);
      OrInto(data.eBits, disk.data.eBits);
    }
  }
  const std::vector<uint8_t> bytes = EncodeGlobal(data);
  errno = 0;
  if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
    const int error = errno;
    ReportSaveFailure("save00.sav could not be written" + WriteFailureReason(error) +
                      "; the old file is kept");
    return false;
  }
  // After the file: a crash between the two leaves a check that names
  // another stored checksum, which is then not used.
  (void)WriteCheck(path, GlobalCheck(bytes));
  return true;
}

}  // namespace save

bool WriteGlobal() { return save::WriteGlobalFile(false); }

void LoadGlobalData() {
  using namespace save;
  const GlobalOnDisk disk = ReadGlobalOnDisk();
  if (!disk.exists) return;  // no file: the configured defaults stand
  auto& readBits = ReadMessageBits();
  const auto& t = disk.trusted;
  const GlobalData& d = disk.data;
  if (t[GlobalPart::ReadBits]) OrInto(readBits, d.readBits);
  if (t[GlobalPart::SeenBits]) OrInto(SaveState.seenImageBits, d.seenBits);
  if (t[GlobalPart::ReservedArea]) OrInto(SaveState.globalReservedArea, d.reservedArea);
  if (t[GlobalPart::EBits]) OrInto(Variables.e, d.eBits);
  if (t[GlobalPart::G]) {
    // The movie type is the setting's (MOVIE_TYPE), put in G before the
    // file is read: what the file holds does not replace it.
    const int32_t movieType = Variables.g[G::movieType];
    Variables.g = d.g;
    Variables.g[G::movieType] = movieType;
  }
  if (t[GlobalPart::GlobalB])
    std::copy(d.globalB.begin(), d.globalB.end(), Variables.b.begin() + kGlobalBFirst);
  if (t[GlobalPart::Reserved]) SaveState.globalReserved = d.reserved;
  if (disk.whole) return;
  // A damaged file is not merged from blindly: only the parts its check
  // file still finds as written were taken (none without a check file);
  // the settings held stay for the rest, as for a missing file. The file
  // is kept aside and replaced now, so the player is told once.
  std::string kept, lost;
  for (int part = 0; part < GlobalPart::Count; ++part) {
    if (part == GlobalPart::Checksum || part == GlobalPart::Reserved) continue;
    std::string& list = t[static_cast<size_t>(part)] ? kept : lost;
    list += list.empty() ? "" : ", ";
    list += PartName(part);
  }
  std::string aside;
  if (!KeepDamagedAside(disk, &aside)) {
    ReportSaveFailure("save00.sav is damaged and could not be kept aside; it is not replaced",
                      Told::GlobalDamaged);
    return;
  }
  (void)WriteGlobalFile(true);
  ReportSaveFailure("kept as " + aside + "; lost: " + (lost.empty() ? "nothing" : lost) +
                        (kept.empty() ? std::string() : "; carried over: " + kept),
                    Told::GlobalDamaged);
}

}  // namespace orvo
