#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include "platform/files/cp932.h"

namespace orvo::platform {

namespace fs = std::filesystem;

static fs::path gameFolder = ".";

void SetGameFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(folder, ec);
  gameFolder = ec ? folder : canonical;
}

const fs::path& GameFolder() { return gameFolder; }

bool IsSafeGamePath(std::string_view name) {
  if (name.empty() || name.front() == '\\') return false;
  size_t componentStart = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    const bool end = i == name.size();
    const unsigned char c = end ? '\\' : static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == ':') return false;
    if (c == '\\') {
      std::string_view component = name.substr(componentStart, i - componentStart);
      if (component.empty() || component == "." || component == "..") return false;
      componentStart = i + 1;
    }
  }
  return true;
}

static bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiLetter(a[i]) != UpperAsciiLetter(b[i])) return false;
  }
  return true;
}

// One component inside `folder`: the exact name when it exists, else the
// first directory entry equal to it ignoring ASCII letter case.
static std::optional<fs::path> FindComponent(const fs::path& folder, std::string_view component) {
  std::error_code ec;
  fs::path exact = folder / std::string(component);
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameNameIgnoringCase(entry, component)) return it->path();
  }
  return std::nullopt;
}

std::optional<fs::path> ResolveGamePath(std::string_view gamePath) {
  if (!IsSafeGamePath(gamePath)) return std::nullopt;
  fs::path current = gameFolder;
  size_t start = 0;
  while (start <= gamePath.size()) {
    size_t sep = gamePath.find('\\', start);
    if (sep == std::string_view::npos) sep = gamePath.size();
    auto next = FindComponent(current, gamePath.substr(start, sep - start));
    if (!next) return std::nullopt;
    current = *next;
    start = sep + 1;
  }
  // A symbolic link inside the game folder must not lead outside it.
  std::error_code ec;
  const fs::path real = fs::canonical(current, ec);
  if (ec) return std::nullopt;
  const fs::path root = fs::canonical(gameFolder, ec);
  if (ec) return std::nullopt;
  auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (rootEnd != root.end()) return std::nullopt;
  return current;
}

namespace {
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};
}  // namespace

static bool ReadAt(int fd, uint64_t offset, uint8_t* out, uint64_t length) {
  while (length > 0) {
    ssize_t n = pread(fd, out, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<uint64_t>(n);
  }
  return true;
}

std::optional<uint64_t> FileSize(const fs::path& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>* out, uint64_t maxBytes) {
  Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return false;
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > maxBytes) return false;
  out->resize(size);
  return ReadAt(file.fd, 0, out->data(), size);
}

bool ReadFileRange(const fs::path& path, uint64_t offset, uint64_t length,
                   std::vector<uint8_t>* out) {
  Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return false;
  struct stat st;
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (offset > size || length > size - offset) return false;
  out->resize(length);
  return ReadAt(file.fd, offset, out->data(), length);
}

AtomicFileWriter::AtomicFileWriter(const fs::path& path, uint8_t durability)
    : path_(path), durability_(durability) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  temp_ = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  fd_ = mkstemp(temp_.data());
  failed_ = fd_ < 0;
}

// Still open: never committed.
AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temp_.c_str());
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (!failed_ && done < size) {
    ssize_t n = write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failed_ = true;
    else
      done += static_cast<size_t>(n);
  }
  return !failed_;
}

// A rename over an existing file makes some file systems (ext4) start
// writing the new file back at once and wait on it; exchanging the two names
// replaces the file just as atomically without that, and the old file left
// under the temporary name is removed. Only a regular file is exchanged.
bool AtomicFileWriter::ReplaceUnsynced() {
  struct stat old {};
  if (lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(temp_.c_str());
    return true;
  }
  return rename(temp_.c_str(), path_.c_str()) == 0;
}

bool AtomicFileWriter::Commit() {
  if (failed_ || committed_) return false;
  const bool synced = durability_ == Durability::Synced;
  bool ok = fchmod(fd_, 0644) == 0 && (!synced || fsync(fd_) == 0);
  ok = close(fd_) == 0 && ok;
  fd_ = -2;  // closed; the temporary is still to be removed on failure
  if (ok) ok = synced ? rename(temp_.c_str(), path_.c_str()) == 0 : ReplaceUnsynced();
  if (!ok) {
    failed_ = true;
    unlink(temp_.c_str());
    return false;
  }
  committed_ = true;
  if (!synced) return true;
  const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) fsync(dir.fd);
  return true;
}

namespace {
void SyncFolderOf(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) fsync(dir.fd);
}
}  // namespace

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return false;
  SyncFolderOf(to);
  return true;
}

bool ExchangeFiles(const fs::path& a, const fs::path& b) {
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return false;
  SyncFolderOf(a);
  return true;
}

bool RemoveFile(const fs::path& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  SyncFolderOf(path);
  return true;
}

bool WriteFileAtomic(const fs::path& path, const void* data, size_t size, uint8_t durability) {
  AtomicFileWriter writer(path, durability);
  return writer.Write(data, size) && writer.Commit();
}

fs::path UserFolder(const char* variable, const char* underHome) {
  const char* base = std::getenv(variable);
  if (base && base[0] == '/') return fs::path(base) / "orvo";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / underHome / "orvo";
  return {};
}

fs::path CacheFolder() { return UserFolder("XDG_CACHE_HOME", ".cache"); }

std::string SafeFileComponent(std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (unsigned char c : name) {
    const bool bad = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':';
    safe += bad ? '_' : static_cast<char>(c);
  }
  // No hidden names and no "." or "..": leading dots become underscores.
  for (char& c : safe) {
    if (c != '.') break;
    c = '_';
  }
  if (safe.empty()) safe = "_";
  if (safe.size() > 200) safe.resize(200);
  return safe;
}

static fs::path tempFolder;

const fs::path& TempFolder() {
  if (tempFolder.empty()) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!base || !fs::is_directory(base, ec)) base = std::getenv("TMPDIR");
    if (!base || !fs::is_directory(base, ec)) base = "/tmp";
    std::string pattern = (fs::path(base) / "orvo-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
      tempFolder = pattern;
      std::atexit(RemoveTempFolder);
    }
  }
  return tempFolder;
}

void RemoveTempFolder() {
  if (tempFolder.empty()) return;
  std::error_code ec;
  fs::remove_all(tempFolder, ec);
  tempFolder.clear();
}

// The guard of one running game: the lock held for the process's life and
// the socket beside it through which a second start asks for the window.
struct InstanceGuardRecord {
  int lock = -1;
  int listener = -1;
  fs::path socketPath;
};
static InstanceGuardRecord instanceGuard;

// A unix socket's path must fit its address (108 bytes with the NUL).
static bool FillSocketAddress(const fs::path& path, sockaddr_un* address) {
  const std::string text = path.string();
  if (text.size() + 1 > sizeof address->sun_path) return false;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, text.c_str(), text.size() + 1);
  return true;
}

// The first instance of the game is told to raise its window. Nothing is
// read back: the start that asked ends either way.
static void AskFirstInstanceToRaise(const fs::path& socketPath) {
  sockaddr_un address;
  if (!FillSocketAddress(socketPath, &address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    static const char kRaise[] = "raise\n";
    (void)!write(fd, kRaise, sizeof kRaise - 1);
  }
  close(fd);
}

// Listens beside the lock; only this user's processes may connect (the
// folder is the user's own, the socket is 0600 and each peer's uid is
// checked on accept).
static void ListenForRaise(const fs::path& socketPath) {
  sockaddr_un address;
  if (!FillSocketAddress(socketPath, &address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // A socket left by a game that crashed: the lock is ours, so it is stale.
  unlink(socketPath.c_str());
  const mode_t oldMask = umask(077);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  umask(oldMask);
  if (!bound || listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  instanceGuard.listener = fd;
  instanceGuard.socketPath = socketPath;
}

bool AcquireInstanceGuard(std::string_view name, std::string_view gameKey) {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  std::string file = SafeFileComponent(std::string(name) + "-" + std::string(gameKey));
  // /tmp is every user's: the lock there is the user's own, so that one
  // player's game does not keep another's from starting.
  if (!base || !fs::is_directory(base, ec)) {
    base = "/tmp";
    file += "-" + std::to_string(getuid());
  }
  const fs::path lockPath = fs::path(base) / (file + ".lock");
  const fs::path socketPath = fs::path(base) / (file + ".sock");
  int fd = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    AskFirstInstanceToRaise(socketPath);
    return false;
  }
  instanceGuard.lock = fd;
  ListenForRaise(socketPath);
  return true;
}

bool TakeRaiseRequest() {
  if (instanceGuard.listener < 0) return false;
  bool asked = false;
  for (;;) {
    const int peer = accept4(instanceGuard.listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) break;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
        credentials.uid == getuid())
      asked = true;
    close(peer);
  }
  return asked;
}

void ReleaseInstanceGuard() {
  if (instanceGuard.listener >= 0) {
    close(instanceGuard.listener);
    unlink(instanceGuard.socketPath.c_str());
  }
  if (instanceGuard.lock >= 0) {
    flock(instanceGuard.lock, LOCK_UN);
    close(instanceGuard.lock);
  }
  instanceGuard = InstanceGuardRecord();
}

}  // namespace orvo::platform
