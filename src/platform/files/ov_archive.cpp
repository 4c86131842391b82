/*
 * Finds game files, loose in the game folder or packed in .ovd archives, and reads or extracts
 * their bytes. LocateGameFile turns a game path into a host file, an offset and a length, and
 * LoadGameFile and GameFileExists build on it. Archive lookups go through a shared cache of parsed
 * catalogs, parsed again when the archive's size or time changes. The cache has no lock of its
 * own, so callers must not use it from several threads at once. Extraction works apart from the
 * cache, on a range its caller supplies.
 */
#include "platform/files/ov_archive.h"
#include "platform/files/byte_order.h"
#include "platform/files/cp932.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/files/files.h"

namespace orvo::platform {

namespace {

// LoadGameFile reads whole files into memory; larger ones are streamed by
// their readers through LocateGameFile.
constexpr uint64_t kMaxGameFileBytes = uint64_t{1} << 31;

}  // namespace

// Checks the size alone. Magic, mode and kind are copied unjudged, so the caller decides what it
// accepts, as PlatformArchive does.
bool ParseOvHeader(std::span<const uint8_t> bytes, OvHeader* out) {
  if (bytes.size() < kOvHeaderSize) return false;
  out->magic[0] = bytes[0];
  out->magic[1] = bytes[1];
  out->mode = bytes[2];
  out->kind = bytes[3];
  out->entrySize = Le16(&bytes[4]);
  out->entryCount = Le16(&bytes[6]);
  return true;
}

// `bytes` starts at the header and needs to reach only to the end of the catalog, while `fileSize`
// is the whole file's size, against which entry ranges are checked. `tailSize` counts the bytes
// after the name field and must be at least 8, since length and offset are read from there. A bad
// header or catalog size gives false and an error; a single bad entry is noted in `problems` and
// the result stays true.
bool ParseOvCatalog(std::span<const uint8_t> bytes, size_t tailSize, uint64_t fileSize,
                    OvCatalog* out, std::string* error) {
  out->entries.clear();
  out->problems.clear();
  if (!ParseOvHeader(bytes, &out->header)) {
    *error = "shorter than its 16-byte header";
    return false;
  }
  const size_t S = out->header.entrySize;
  const size_t N = out->header.entryCount;
  // An archive without entries is valid and gives an empty catalog.
  if (S == 0 || N == 0) return true;
  if (S < tailSize + 1) {
    *error = "entry size " + std::to_string(S) + " leaves no room for a name (at least " +
             std::to_string(tailSize + 1) + ")";
    return false;
  }
  const uint64_t catalogEnd = kOvHeaderSize + out->header.CatalogBytes();
  if (catalogEnd > fileSize || catalogEnd > bytes.size()) {
    *error = "catalog of " + std::to_string(N) + " entries of " + std::to_string(S) +
             " bytes passes the end of the file";
    return false;
  }
  out->entries.reserve(N);
  const size_t nameField = S - tailSize;
  for (size_t i = 0; i < N; ++i) {
    const uint8_t* e = &bytes[kOvHeaderSize + i * S];
    OvEntry entry;
    // A name that fills its whole field has no terminating NUL, so the search stops at the field's
    // end and the full width is the name.
    const void* nul = std::memchr(e, 0, nameField);
    const size_t nameLength = nul ? static_cast<const uint8_t*>(nul) - e : nameField;
    // The tail is addressed from the entry's end. With S = 32 and tailSize = 8 the name has bytes
    // 0 to 23, the length 24 to 27 and the offset 28 to 31.
    entry.length = Le32(e + S - 8);
    entry.offset = Le32(e + S - 4);
    if (tailSize >= kScriptEntryTail) entry.readFlagBase = static_cast<int32_t>(Le32(e + S - 12));
    // The sum is made in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits
    // and pass. Skipped entries leave no gap, so a position in `entries` can differ from the one
    // in the file.
    if (uint64_t{entry.offset} + entry.length > fileSize) {
      out->problems.push_back("entry " + std::to_string(i) + " passes the end of the file");
      continue;
    }
    entry.name.assign(reinterpret_cast<const char*>(e), nameLength);
    out->entries.push_back(std::move(entry));
  }
  return true;
}

bool ReadOvCatalogFile(const std::filesystem::path& path, size_t tailSize, OvCatalog* out,
                       std::string* error) {
  out->entries.clear();
  out->problems.clear();
  const std::optional<uint64_t> size = FileSize(path);
  if (!size) {
    *error = "cannot be opened";
    return false;
  }
  std::vector<uint8_t> head;
  if (*size < kOvHeaderSize || !ReadFileRange(path, 0, kOvHeaderSize, &head)) {
    *error = "shorter than its 16-byte header";
    return false;
  }
  OvHeader header;
  (void)ParseOvHeader(head, &header);  // 16 bytes were read: it cannot fail
  // The catalog is read only when it fits the file, which keeps a wrong header from causing a
  // large read. Otherwise the parser gets the bare header and itself reports the error, or
  // succeeds when there are no entries.
  const uint64_t catalogEnd = kOvHeaderSize + header.CatalogBytes();
  if (header.entrySize != 0 && header.entryCount != 0 && header.entrySize > tailSize &&
      catalogEnd <= *size) {
    std::vector<uint8_t> catalog;
    if (!ReadFileRange(path, kOvHeaderSize, header.CatalogBytes(), &catalog)) {
      *error = "cannot be read";
      return false;
    }
    head.insert(head.end(), catalog.begin(), catalog.end());
  }
  return ParseOvCatalog(head, tailSize, *size, out, error);
}

uint64_t HashName(std::string_view upperName) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : upperName) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Pairs sort by hash, then by position. The index must be rebuilt whenever the names change.
void BuildNameIndex(const std::vector<std::string>& upperNames, NameIndex* index) {
  index->clear();
  index->reserve(upperNames.size());
  for (size_t i = 0; i < upperNames.size(); ++i)
    index->emplace_back(HashName(upperNames[i]), static_cast<int>(i));
  std::sort(index->begin(), index->end());
}

int FindInNameIndex(const std::vector<std::string>& upperNames, const NameIndex& index,
                    std::string_view upperName) {
  // An index of another size does not belong to these names, so they are compared one by one
  // instead.
  if (index.size() != upperNames.size()) {
    for (size_t i = 0; i < upperNames.size(); ++i)
      if (upperNames[i] == upperName) return static_cast<int>(i);
    return -1;
  }
  const uint64_t h = HashName(upperName);
  // Position -1 sorts before every real one, so the search lands on the first pair with this hash.
  // Names are still compared because different names can share a hash; among duplicates the lowest
  // position wins, as in the linear search.
  auto it = std::lower_bound(index.begin(), index.end(), std::pair<uint64_t, int>(h, -1));
  for (; it != index.end() && it->first == h; ++it) {
    const size_t i = static_cast<size_t>(it->second);
    if (i < upperNames.size() && upperNames[i] == upperName) return it->second;
  }
  return -1;
}

namespace {

// A platform archive's catalog, kept while the file's size and time stay.
struct CachedArchive {
  uint64_t size = 0;
  std::filesystem::file_time_type time;
  bool usable = false;
  std::vector<std::string> names;  // upper-cased
  std::vector<OvEntry> entries;
  NameIndex index;
};

std::map<std::string, std::unique_ptr<CachedArchive>>& ArchiveCache() {
  static std::map<std::string, std::unique_ptr<CachedArchive>> cache;
  return cache;
}

// Returns null when the file's time or size cannot be read. The pointer belongs to the cache and
// dies when the archive is parsed again after a change or when ForgetGameArchives runs.
const CachedArchive* PlatformArchive(const std::filesystem::path& path) {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return nullptr;
  const std::optional<uint64_t> size = FileSize(path);
  if (!size) return nullptr;
  auto& slot = ArchiveCache()[path.string()];
  // An archive found unusable is kept too, so a bad file is not parsed again on each lookup until
  // its size or time changes.
  if (slot && slot->size == *size && slot->time == time) return slot.get();
  slot = std::make_unique<CachedArchive>();
  slot->size = *size;
  slot->time = time;
  OvCatalog catalog;
  std::string error;
  if (ReadOvCatalogFile(path, kPlainEntryTail, &catalog, &error) && catalog.header.HasMagic() &&
      catalog.header.mode == 'N' && catalog.header.kind == kKindPlatform) {
    slot->usable = true;
    slot->entries = std::move(catalog.entries);
    slot->names.reserve(slot->entries.size());
    // `names` runs parallel to `entries`: a position found through the index is used directly in
    // `entries`.
    for (const OvEntry& e : slot->entries) slot->names.push_back(UpperCaseCp932(e.name));
    BuildNameIndex(slot->names, &slot->index);
  }
  return slot.get();
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// A loose file wins over an archive entry of the same path. Otherwise the first component names
// the archive and the whole rest is the entry name: `bg\sky\a.png` looks in `bg.ovd` for
// `SKY\A.PNG`. `where` is written only on success.
bool LocateGameFile(std::string_view gamePath, GameFileLocation* where) {
  if (!IsSafeGamePath(gamePath)) return false;
  if (auto direct = ResolveGamePath(gamePath); direct && IsRegularFile(*direct)) {
    const std::optional<uint64_t> size = FileSize(*direct);
    if (!size) return false;
    *where = {*direct, 0, *size};
    return true;
  }
  const size_t slash = gamePath.find('\\');
  if (slash == std::string_view::npos || slash + 1 >= gamePath.size()) return false;
  const std::string archiveName = std::string(gamePath.substr(0, slash)) + ".ovd";
  const auto archivePath = ResolveGamePath(archiveName);
  if (!archivePath || !IsRegularFile(*archivePath)) return false;
  const CachedArchive* archive = PlatformArchive(*archivePath);
  if (!archive || !archive->usable) return false;
  const int i =
      FindInNameIndex(archive->names, archive->index, UpperCaseCp932(gamePath.substr(slash + 1)));
  if (i < 0) return false;
  const OvEntry& e = archive->entries[static_cast<size_t>(i)];
  *where = {*archivePath, e.offset, e.length};
  return true;
}

bool LoadGameFile(std::string_view gamePath, std::vector<uint8_t>* out) {
  GameFileLocation where;
  // The size limit is tested before ReadFileRange allocates the buffer. That call also checks the
  // range against the file's present size, so an archive that has shrunk since it was located
  // gives false.
  if (!LocateGameFile(gamePath, &where) || where.length > kMaxGameFileBytes) return false;
  return ReadFileRange(where.file, where.offset, where.length, out);
}

bool GameFileExists(std::string_view gamePath) {
  GameFileLocation where;
  return LocateGameFile(gamePath, &where);
}

// Takes a single component and accepts either a folder or an .ovd file of that name. The archive
// is not opened, so true does not mean that its catalog can be used.
bool GameArchivePresent(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos) return false;
  std::error_code ec;
  if (auto folder = ResolveGamePath(name); folder && std::filesystem::is_directory(*folder, ec))
    return true;
  auto file = ResolveGamePath(std::string(name) + ".ovd");
  return file && IsRegularFile(*file);
}

void ForgetGameArchives() { ArchiveCache().clear(); }

namespace {

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// pread takes an explicit offset and leaves the descriptor's position alone. End of file before
// `size` bytes counts as failure.
bool ReadAllAt(int fd, uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool ExtractFileRange(const std::filesystem::path& source, uint64_t offset, uint64_t length,
                      const std::filesystem::path& target, bool reuseSameSize, bool* reused,
                      std::string* error) {
  if (reused) *reused = false;
  // Only the size is compared, not the content, so the caller should ask for reuse only where a
  // target of equal length may stand for the entry. lstat keeps a symbolic link from counting as
  // the file.
  if (reuseSameSize) {
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) == length) {
      if (reused) *reused = true;
      return true;
    }
  }
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) {
    *error = source.filename().string() + ": " + ErrnoText();
    return false;
  }
  // A fresh name beside the target; O_EXCL refuses anything already there,
  // O_NOFOLLOW a link planted in its place.
  std::filesystem::path partial;
  int outFd = -1;
  // Only a name already taken moves on to the next number; another error ends the loop at once,
  // leaving errno for the message below.
  for (int attempt = 0; attempt < 100 && outFd < 0; ++attempt) {
    partial = target;
    partial += "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".part";
    outFd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (outFd < 0 && errno != EEXIST) break;
  }
  if (outFd < 0) {
    *error = target.filename().string() + ": " + ErrnoText();
    return false;
  }
  Fd out(outFd);
  constexpr uint64_t kChunk = uint64_t{16} << 20;
  // Memory stays at one chunk at most: a 40 MiB entry is copied as 16, 16 and 8 MiB. A zero length
  // skips the loop and yields an empty target.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[std::max<uint64_t>(1, std::min(length, kChunk))]);
  uint64_t done = 0;
  bool ok = true;
  while (ok && done < length) {
    const size_t n = static_cast<size_t>(std::min(kChunk, length - done));
    if (!ReadAllAt(in.fd, buffer.get(), n, offset + done)) {
      *error = source.filename().string() + ": entry passes the end of the file";
      ok = false;
    } else if (!WriteAll(out.fd, buffer.get(), n)) {
      *error = target.filename().string() + ": " + ErrnoText();
      ok = false;
    }
    done += n;
  }
  // The target keeps its old content until this rename, which stays within one folder and so
  // replaces it in one step.
  if (ok && ::rename(partial.c_str(), target.c_str()) != 0) {
    *error = target.filename().string() + ": " + ErrnoText();
    ok = false;
  }
  if (!ok) ::unlink(partial.c_str());
  return ok;
}

}  // namespace orvo::platform
