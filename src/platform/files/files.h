#pragma once
// Files of the game folder, the private temporary folder and the checks that
// keep names from game data inside them. Game paths use `\` separators and any
// letter case, as the scripts and archives write them; they are resolved one
// component at a time, case-insensitively, inside the game folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::platform {

// The folder the game runs in (canonical). Every game path is relative to it.
void SetGameFolder(const std::filesystem::path& folder);
const std::filesystem::path& GameFolder();

// True when `name` is a safe relative game path: not empty, no NUL or control
// bytes, no `/` or `:`, no leading `\`, no `.` or `..` component.
bool IsSafeGamePath(std::string_view name);
// The existing file or folder that `gamePath` names inside the game folder,
// matched case-insensitively per component; nullopt when unsafe or missing.
[[nodiscard]] std::optional<std::filesystem::path> ResolveGamePath(std::string_view gamePath);

// Whole file, refused when larger than maxBytes.
[[nodiscard]] bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>* out,
                                 uint64_t maxBytes = uint64_t{1} << 31);
// Exactly `length` bytes at `offset`; false when the file is shorter.
[[nodiscard]] bool ReadFileRange(const std::filesystem::path& path, uint64_t offset,
                                 uint64_t length, std::vector<uint8_t>* out);
[[nodiscard]] std::optional<uint64_t> FileSize(const std::filesystem::path& path);
// How a replaced file survives a crash of the machine. Either way a reader
// sees the whole old file or the whole new one, never a torn one.
namespace Durability {
enum : uint8_t {
  Synced = 0,       // on disk before the rename, and the rename itself: saves, settings
  Rebuildable = 1,  // written back by the system in its time: outputs made again from
                    // their sources (compiled script images)
};
}

// A file written in pieces through a temporary file in its folder and
// renamed over the path by Commit. Until then the path keeps what it held; a
// writer dropped without a successful Commit removes its temporary file, so a
// failed write leaves nothing behind. Any failure sticks: later writes and
// the commit then fail too.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::filesystem::path& path,
                            uint8_t durability = Durability::Synced);
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter();

  bool ok() const { return !failed_; }
  [[nodiscard]] bool Write(const void* data, size_t size);
  [[nodiscard]] bool Commit();

 private:
  bool ReplaceUnsynced();

  std::filesystem::path path_;
  std::string temp_;
  int fd_ = -1;  // -2 once closed by Commit
  uint8_t durability_ = Durability::Synced;
  bool failed_ = false;
  bool committed_ = false;
};

// Writes through a temporary file in the same folder and renames it over.
[[nodiscard]] bool WriteFileAtomic(const std::filesystem::path& path, const void* data, size_t size,
                                   uint8_t durability = Durability::Synced);

// Renames `from` to `to` in one step and syncs the folder; refused (false,
// nothing changed) when `to` exists.
[[nodiscard]] bool RenameNoReplace(const std::filesystem::path& from,
                                   const std::filesystem::path& to);
// Exchanges the two files' names in one step and syncs the folder; both
// must exist.
[[nodiscard]] bool ExchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b);
// Removes a file and syncs the folder; true when it is gone (or was not there).
[[nodiscard]] bool RemoveFile(const std::filesystem::path& path);

// A name from game data reduced to one safe file-name component: separators,
// control bytes and leading dots become `_`; never empty.
std::string SafeFileComponent(std::string_view name);

// The engine's folder in a user base folder: $VARIABLE/orvo, else
// $HOME/underHome/orvo (absolute paths only); empty when neither is known.
// Not made.
std::filesystem::path UserFolder(const char* variable, const char* underHome);
// The user's cache folder: UserFolder("XDG_CACHE_HOME", ".cache").
std::filesystem::path CacheFolder();

// The private temporary folder (mkdtemp, mode 0700), made on first use and
// removed with its contents at exit.
const std::filesystem::path& TempFolder();
void RemoveTempFolder();

// Single-instance guard of one game: flock on NAME-GAMEKEY.lock in
// $XDG_RUNTIME_DIR (or on NAME-GAMEKEY-UID.lock in /tmp, so that it is the
// user's own). False when another process holds it; that process is then
// asked to raise its window (TakeRaiseRequest). GAMEKEY is UTF-8.
[[nodiscard]] bool AcquireInstanceGuard(std::string_view name, std::string_view gameKey);
// True when a second start of this game asked, since the last call, for the
// window to come to the front (the holder's backend raises it).
bool TakeRaiseRequest();
void ReleaseInstanceGuard();

}  // namespace orvo::platform
