/*
 * Packs a folder into an OV archive, lists an archive's catalog and extracts its entries. Packing
 * collects files, converts their names to CP932, sorts them and refuses clashing names, then
 * prepares the content by kind and passes the entries to the writer; scripts first go through a
 * step that checks the images and assigns read-flag bases. The writer settles header, catalog and
 * offsets in memory before it opens a file, so the sizes recorded there must match what is copied
 * afterwards. Unpacking builds on the same listing step as the list command. Failures travel back
 * as "file: message" strings.
 */
#include "archive/packer.h"
#include "platform/files/byte_order.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "archive/file.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// Upper bound of 16 MiB for a copy buffer, so a long movie or music file never has to fit in
// memory whole.
constexpr uint64_t kCopyChunk = uint64_t{16} << 20;

// Ties a kind to its command word and to the digit stored in byte 3 of the header. The table is
// searched by kind, by word and by digit, so all three must stay unique.
struct KindInfo {
  ArchiveKind kind;
  std::string_view word;
  uint8_t digit;
};

constexpr KindInfo kKinds[] = {
    {ArchiveKind::Scripts, "scr", platform::kKindScripts},
    {ArchiveKind::Images, "gra", platform::kKindImages},
    {ArchiveKind::StreamedMusic, "bgm", platform::kKindStreamedMusic},
    {ArchiveKind::ExtractedMusic, "ogm", platform::kKindExtractedMusic},
    {ArchiveKind::Movies, "anim", platform::kKindMovies},
    {ArchiveKind::Platform, "data", platform::kKindPlatform},
};

// A kind without a row falls back to the first row, the one for scripts, so a new kind needs a row
// of its own to get the right word and digit.
const KindInfo& Info(ArchiveKind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

// Both layouts end in a four-byte length and a four-byte offset; a script entry has four more
// bytes before them for the read-flag base. Writing and reading must use the same tail, or the
// fields are taken from the wrong place.
size_t TailFor(ArchiveKind kind) {
  return kind == ArchiveKind::Scripts ? platform::kScriptEntryTail : platform::kPlainEntryTail;
}

// Returns false so that a caller can report and leave in one statement. `error` is written without
// a check and must not be null.
bool Fail(std::string* error, const std::string& file, const std::string& message) {
  *error = file + ": " + message;
  return false;
}

// Changes the letters A to Z alone; the bytes of multi-byte UTF-8 characters lie above 0x7F and
// pass through untouched.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Copies `length` bytes at `offset` of `in` to `out` through a bounded buffer.
bool CopyStream(std::istream& in, uint64_t length, std::ostream& out) {
  // The buffer is no larger than the copy needs, but at least one byte, so a zero length still
  // allocates something and then skips the loop.
  std::unique_ptr<char[]> buffer(new char[std::max<uint64_t>(1, std::min(length, kCopyChunk))]);
  for (uint64_t done = 0; done < length;) {
    // The last round takes what is left: 40 MiB goes as 16, 16 and 8.
    const auto n = static_cast<std::streamsize>(std::min(kCopyChunk, length - done));
    // A short read puts the stream in its fail state, so a source with fewer than `length` bytes
    // gives false instead of a silently truncated copy.
    if (!in.read(buffer.get(), n) || !out.write(buffer.get(), n)) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the stream is tested after it; a full disk may not show
  // before this point.
  out.close();
  return static_cast<bool>(out);
}

// Streamed music is WADY: a WAV source is encoded (looping over its "smpl"
// loop, else the whole sound), a .wady source must pass the stream's header
// checks, and other files go in as they are.
bool PrepareMusicEntry(const fs::path& file, PackEntry* e, std::string* error) {
  const std::string ext = LowerAscii(file.extension().string());
  // Leaving `data` empty tells PackFolder to have the file streamed from disk later.
  if (ext != ".wav" && ext != ".wady") return true;
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(file, &bytes)) return Fail(error, e->label, "cannot be read");
  std::string why;
  if (ext == ".wav") {
    if (!EncodeSoundFileAsWady(bytes, {}, &e->data, &why)) return Fail(error, e->label, why);
    return true;
  }
  WadyHeader header;
  std::span<const uint8_t> coded;
  // The parse serves as a check alone: the header and the coded span are dropped, and the whole
  // file becomes the entry.
  if (!ParseWady(bytes, &header, &coded, &why)) return Fail(error, e->label, why);
  e->data = std::move(bytes);
  return true;
}

}  // namespace

// The match is exact, case included; an unknown word gives an empty optional.
std::optional<ArchiveKind> ArchiveKindFromWord(std::string_view word) {
  for (const KindInfo& k : kKinds)
    if (k.word == word) return k.kind;
  return std::nullopt;
}

std::string_view ArchiveKindWord(ArchiveKind kind) { return Info(kind).word; }

bool WriteArchive(const fs::path& out, uint8_t mode, uint8_t kind, size_t tailSize,
                  const std::vector<PackEntry>& entries, std::string* error) {
  const std::string outName = out.filename().string();
  // The header stores the count in 16 bits.
  if (entries.size() > 0xFFFF)
    return Fail(error, outName, std::to_string(entries.size()) + " entries (at most 65535)");
  size_t longest = 0;
  for (const PackEntry& e : entries) longest = std::max(longest, e.name.size());
  // The extra byte guarantees a zero after the longest name. With a longest name of 8 bytes and
  // the script tail of 12, an entry takes 21 bytes.
  const size_t entrySize = longest + 1 + tailSize;
  if (entrySize > 0xFFFF) return Fail(error, outName, "an entry name is too long");

  // Zero filling supplies the padding behind shorter names and the header bytes that are not set
  // below.
  std::vector<uint8_t> head(platform::kOvHeaderSize + entrySize * entries.size(), 0);
  head[0] = 'O';
  head[1] = 'V';
  head[2] = mode;
  head[3] = kind;
  PutLe16(&head[4], static_cast<uint32_t>(entrySize));
  PutLe16(&head[6], static_cast<uint32_t>(entries.size()));
  // Data starts right behind the catalog: two entries of 14 bytes after the 16-byte header put the
  // first data at 44.
  uint64_t offset = head.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& e = entries[i];
    const uint64_t length = e.source.empty() ? e.data.size() : e.size;
    // Length and offset are 32-bit fields, so the end of the entry has to fit before the casts
    // below. The temporary file does not exist yet, so a refusal leaves nothing to clean up.
    if (offset + length > UINT32_MAX)
      return Fail(error, outName,
                  "the data passes 4 GiB at " + (e.label.empty() ? e.name : e.label));
    uint8_t* at = &head[platform::kOvHeaderSize + i * entrySize];
    std::memcpy(at, e.name.data(), e.name.size());
    // The numeric fields are placed from the end of the entry, so their position does not depend
    // on the length of this name.
    if (tailSize >= platform::kScriptEntryTail)
      PutLe32(at + entrySize - 12, static_cast<uint32_t>(e.readFlagBase));
    PutLe32(at + entrySize - 8, static_cast<uint32_t>(length));
    PutLe32(at + entrySize - 4, static_cast<uint32_t>(offset));
    offset += length;
  }

  const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
  // The temporary file lies in the target's folder so that the rename stays within one file
  // system. The process id keeps parallel runs apart, and the leading dot makes PackFolder pass
  // over a leftover.
  const fs::path temp = folder / ("." + outName + "." + std::to_string(::getpid()) + ".tmp");
  bool ok = true;
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) return Fail(error, outName, "cannot be written");
    file.write(reinterpret_cast<const char*>(head.data()),
               static_cast<std::streamsize>(head.size()));
    for (const PackEntry& e : entries) {
      if (!ok || !file) break;
      if (e.source.empty()) {
        file.write(reinterpret_cast<const char*>(e.data.data()),
                   static_cast<std::streamsize>(e.data.size()));
        continue;
      }
      std::ifstream in(e.source, std::ios::binary);
      // The catalog already holds `e.size`, so exactly that many bytes are copied: a file that has
      // shrunk fails here, and one that has grown is cut at the recorded length.
      if (!in || !CopyStream(in, e.size, file)) {
        Fail(error, e.source.filename().string(), "cannot be read (changed while packing?)");
        ok = false;
      }
    }
    file.close();
    // Testing `ok` first keeps an earlier message about a source file from being overwritten.
    if (ok && !file) ok = Fail(error, outName, "cannot be written");
  }
  std::error_code ec;
  if (ok) {
    // The stream's scope has ended, so the file is closed before it takes the final name. Until
    // then an existing archive at `out` is untouched.
    fs::rename(temp, out, ec);
    if (ec) ok = Fail(error, outName, ec.message());
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

bool WriteScriptArchive(const fs::path& out, std::vector<PackEntry> scripts, std::string* error) {
  // One slot serves as scratch space for all the images; unpacking into it shows whether a slot
  // accepts the image, and the result is not used.
  ScriptSlot probe;
  int64_t lineBase = 0;
  for (PackEntry& s : scripts) {
    const std::string label = s.label.empty() ? s.name : s.label;
    if (!s.source.empty()) {
      if (!platform::ReadWholeFile(s.source, &s.data)) return Fail(error, label, "cannot be read");
      // With `source` cleared, WriteArchive takes the bytes checked here instead of opening the
      // file again.
      s.source.clear();
    }
    ScriptImageHeader h;
    if (!ReadImageHeader(s.data, &h))
      return Fail(error, label, "shorter than a compiled script's 16-byte header");
    // The sum is made in 64 bits, so a huge payload size in a damaged header cannot wrap round and
    // match by chance.
    if (uint64_t{h.payloadSize} + kImageHeaderSize != s.data.size())
      return Fail(error, label,
                  "payload size " + std::to_string(h.payloadSize) + " + 16 does not match " +
                      std::to_string(s.data.size()) + " bytes");
    std::string why;
    if (!UnpackImage(s.data, probe, &why))
      return Fail(error, label, "not a compiled script image: " + why);
    if (lineBase > INT32_MAX) return Fail(error, label, "line base passes 2^31");
    // Images with 100, 50 and 30 source lines get the bases 0, 100 and 150. The bases depend on
    // the order, so inserting a script shifts those behind it.
    s.readFlagBase = static_cast<int32_t>(lineBase);
    lineBase += h.sourceLineCount;
  }
  return WriteArchive(out, 'N', platform::kKindScripts, platform::kScriptEntryTail, scripts, error);
}

bool PackFolder(ArchiveKind kind, const fs::path& folder, const fs::path& out, std::string* error,
                const PackedImageOptions& imageOptions) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail(error, folder.string(), "not a folder");
  // The output may lie in the folder being packed; comparing resolved paths keeps an archive from
  // an earlier run out of the new one.
  const fs::path outCanonical = fs::weakly_canonical(out, ec);
  std::vector<fs::path> files;
  // An error while stepping ends the loop and is reported behind it, so a partial file list is
  // never packed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !it->is_regular_file()) continue;
    std::error_code same;
    // `same` is kept apart from `ec`: a path that cannot be resolved stays in the list and does
    // not end the scan.
    if (fs::weakly_canonical(it->path(), same) == outCanonical && !same) continue;
    // Lower-casing lets "A.PNG" count as a picture. Files with another extension are passed over
    // without a message in script and image archives.
    const std::string ext = LowerAscii(it->path().extension().string());
    if (kind == ArchiveKind::Scripts && ext != ".cmp") continue;
    if (kind == ArchiveKind::Images && ext != ".png") continue;
    files.push_back(it->path());
  }
  if (ec) return Fail(error, folder.string(), ec.message());

  std::vector<PackEntry> entries;
  for (const fs::path& file : files) {
    PackEntry e;
    e.label = file.filename().string();
    // "bg01.png" becomes the entry "bg01", while a platform file keeps its extension as part of
    // the name.
    const std::string utf8 =
        kind == ArchiveKind::Platform ? file.filename().string() : file.stem().string();
    const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8);
    if (!cp932) return Fail(error, e.label, "the name has no Shift-JIS (CP932) form");
    if (cp932->empty()) return Fail(error, e.label, "empty entry name");
    e.name = *cp932;
    entries.push_back(std::move(e));
  }
  // Directory order is unspecified, so sorting is what makes the output repeatable. The label
  // breaks ties, which also settles the file that the clash message below names.
  std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) {
    const std::string ua = platform::UpperCaseCp932(a.name), ub = platform::UpperCaseCp932(b.name);
    return ua != ub ? ua < ub : a.label < b.label;
  });
  for (size_t i = 1; i < entries.size(); ++i) {
    // Sorting has put equal names side by side, so comparing neighbours is enough. In a music
    // archive "a.wav" and "A.ogg" clash, because both lose their extension.
    if (platform::UpperCaseCp932(entries[i - 1].name) == platform::UpperCaseCp932(entries[i].name))
      return Fail(error, entries[i].label,
                  "names the same entry as " + entries[i - 1].label + " (names ignore case)");
  }

  for (PackEntry& e : entries) {
    const fs::path file = folder / e.label;
    if (kind == ArchiveKind::Scripts) {
      const std::optional<uint64_t> size = platform::FileSize(file);
      // An unknown size is let through; WriteScriptArchive reports the file when it fails to read
      // it.
      if (size && *size > kMaxScriptImageBytes)
        return Fail(error, e.label,
                    std::to_string(*size) + " bytes: larger than the engine loads as a script (" +
                        std::to_string(kMaxScriptImageBytes >> 20) + " MiB at most)");
      e.source = file;
    } else if (kind == ArchiveKind::Images) {
      std::vector<uint8_t> png;
      platform::SoftImage image;
      std::string why;
      if (!platform::ReadWholeFile(file, &png)) return Fail(error, e.label, "cannot be read");
      if (!platform::DecodeImageFile(png, &image, &why)) return Fail(error, e.label, why);
      if (image.paletted) return Fail(error, e.label, "a paletted picture; give it 24 or 32 bits");
      // The encoded pictures stay in memory until the archive is written, so a large folder is
      // held as a whole.
      if (!EncodePackedImage(image, &e.data, &why, imageOptions)) return Fail(error, e.label, why);
    } else if (kind == ArchiveKind::StreamedMusic && !PrepareMusicEntry(file, &e, error)) {
      // PrepareMusicEntry has already filled `error`. When it succeeds, control moves on to the
      // next condition, which streams the file if no bytes were produced.
      return false;
    } else if (e.data.empty()) {
      // This size goes into the catalog, while the content is read later, during writing.
      const std::optional<uint64_t> size = platform::FileSize(file);
      if (!size) return Fail(error, e.label, "cannot be read");
      e.source = file;
      e.size = *size;
    }
  }
  if (kind == ArchiveKind::Scripts) return WriteScriptArchive(out, std::move(entries), error);
  return WriteArchive(out, 'N', Info(kind).digit, TailFor(kind), entries, error);
}

bool ReadArchiveListing(const fs::path& archive, ArchiveListing* out, std::string* error) {
  const std::string fileName = archive.filename().string();
  const std::optional<uint64_t> size = platform::FileSize(archive);
  if (!size) return Fail(error, fileName, "cannot be opened");
  out->fileSize = *size;
  std::vector<uint8_t> head;
  platform::OvHeader header;
  if (*size < platform::kOvHeaderSize ||
      !platform::ReadFileRange(archive, 0, platform::kOvHeaderSize, &head) ||
      !platform::ParseOvHeader(head, &header))
    return Fail(error, fileName, "shorter than its 16-byte header");

  const std::string stem = LowerAscii(archive.stem().string());
  std::optional<ArchiveKind> kind;
  // The name prefix wins over the header: "ov_bgm2.ovd" is streamed music whatever its kind digit,
  // even without the magic.
  if (stem.starts_with("ov_bgm"))
    kind = ArchiveKind::StreamedMusic;
  else if (stem.starts_with("ov_ogm"))
    kind = ArchiveKind::ExtractedMusic;
  else if (stem.starts_with("ov_anim"))
    kind = ArchiveKind::Movies;
  else if (header.HasMagic())
    for (const KindInfo& k : kKinds)
      if (k.digit == header.kind) kind = k.kind;
  if (!kind) return Fail(error, fileName, "not an OV archive of a known kind");
  if (*kind == ArchiveKind::Scripts && header.mode != 'E' && header.mode != 'N')
    return Fail(error, fileName, "script archive mode is neither E nor N");
  out->kind = *kind;
  std::string why;
  // The kind has to be known by now, since it decides the tail. `out` is filled step by step, so
  // its contents count only when the result is true.
  if (!platform::ReadOvCatalogFile(archive, TailFor(*kind), &out->catalog, &why))
    return Fail(error, fileName, why);
  return true;
}

std::string FormatArchiveListing(const fs::path& archive, const ArchiveListing& listing) {
  const platform::OvHeader& h = listing.catalog.header;
  const bool scripts = listing.kind == ArchiveKind::Scripts;
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line, "# %s: %s archive, mode %c, %u entries of %u bytes\n",
                archive.filename().string().c_str(),
                std::string(ArchiveKindWord(listing.kind)).c_str(),
                h.mode >= 0x20 && h.mode < 0x7F ? h.mode : '?', h.entryCount, h.entrySize);
  text += line;
  std::vector<std::string> names;
  // Starts at the length of the heading "name". Widths are counted in UTF-8 bytes, not in screen
  // columns.
  size_t width = 4;
  for (const platform::OvEntry& e : listing.catalog.entries) {
    names.push_back(platform::Cp932ToUtf8(e.name));
    width = std::max(width, names.back().size());
  }
  std::snprintf(line, sizeof line, "%-*s %10s %10s%s\n", static_cast<int>(width), "name", "offset",
                "length", scripts ? "  line base" : "");
  text += line;
  for (size_t i = 0; i < names.size(); ++i) {
    const platform::OvEntry& e = listing.catalog.entries[i];
    std::string row = names[i];
    // The name goes into the string directly, because the 512 bytes of `line` would cut a long
    // one.
    row.resize(std::max(row.size(), width), ' ');
    std::snprintf(line, sizeof line, " %10" PRIu32 " %10" PRIu32, e.offset, e.length);
    row += line;
    if (scripts) {
      std::snprintf(line, sizeof line, " %10" PRId32, e.readFlagBase);
      row += line;
    }
    text += row + "\n";
  }
  for (const std::string& problem : listing.catalog.problems)
    text += "# " + problem + " (skipped)\n";
  return text;
}

namespace {

std::string GuessExtension(ArchiveKind kind, const std::vector<uint8_t>& head) {
  auto starts = [&](std::string_view magic) {
    // The size test keeps the comparison inside a head shorter than the magic.
    return head.size() >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
  };
  // Ogg sound and Ogg video begin with the same bytes, so the archive's kind decides.
  if (starts("OggS")) return kind == ArchiveKind::Movies ? ".ogv" : ".ogg";
  if (starts("RIFF")) return ".wav";
  if (starts("WADY")) return ".wady";
  if (starts("ID3")) return ".mp3";
  // 00 00 01 BA opens an MPEG program stream pack, 00 00 01 B3 a video sequence header.
  if (head.size() >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 &&
      (head[3] == 0xBA || head[3] == 0xB3))
    return ".mpg";
  return ".bin";
}

}  // namespace

bool UnpackArchive(const fs::path& archive, const fs::path& folder,
                   std::vector<std::string>* messages) {
  const std::string archiveName = archive.filename().string();
  ArchiveListing listing;
  std::string error;
  if (!ReadArchiveListing(archive, &listing, &error)) {
    messages->push_back(error);
    return false;
  }
  bool ok = true;
  for (const std::string& problem : listing.catalog.problems) {
    messages->push_back(archiveName + ": " + problem + " (skipped)");
    // The other entries are still unpacked, but the result will be false.
    ok = false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    messages->push_back(folder.string() + ": cannot be made");
    return false;
  }
  const bool descramble =
      listing.kind == ArchiveKind::Scripts && listing.catalog.header.mode == 'E';
  const ScrambleKey key = descramble ? ReadScrambleKey() : ScrambleKey{};
  std::set<std::string> seenNames, usedFiles;

  for (size_t i = 0; i < listing.catalog.entries.size(); ++i) {
    const platform::OvEntry& e = listing.catalog.entries[i];
    const std::string utf8 = platform::Cp932ToUtf8(e.name);
    auto report = [&](const std::string& message) {
      messages->push_back(archiveName + ": entry " + std::to_string(i) + " (" + utf8 +
                          "): " + message);
    };
    // A repeat is reported without clearing `ok`, so it does not count as a failure.
    if (!seenNames.insert(platform::UpperCaseCp932(e.name)).second) {
      report("repeats an earlier name (skipped; lookups never reach it)");
      continue;
    }
    std::vector<uint8_t> data;
    std::string extension;
    // These two kinds are handled in memory as a whole; the others are streamed from the archive.
    const bool inMemory =
        listing.kind == ArchiveKind::Scripts || listing.kind == ArchiveKind::Images;
    if (inMemory && !platform::ReadFileRange(archive, e.offset, e.length, &data)) {
      report("cannot be read");
      ok = false;
      continue;
    }
    switch (listing.kind) {
      case ArchiveKind::Scripts:
        if (descramble) DescrambleEntry(data, key);
        extension = ".CMP";
        break;
      case ArchiveKind::Images: {
        platform::SoftImage image;
        std::string why;
        std::vector<uint8_t> png;
        if (!DecodePackedImage(data, &image, &why) || !platform::EncodePng(image, &png)) {
          report(why.empty() ? "cannot be written as PNG" : why);
          ok = false;
          // Inside the switch this continues the entry loop, so no file is created for the
          // picture.
          continue;
        }
        data = std::move(png);
        extension = ".png";
        break;
      }
      case ArchiveKind::Platform:
        break;
      default: {
        std::vector<uint8_t> head;
        // An unreadable head guesses from nothing; copying the entry then fails, reported.
        (void)platform::ReadFileRange(archive, e.offset, std::min<uint32_t>(e.length, 16), &head);
        extension = GuessExtension(listing.kind, head);
      }
    }
    // One safe component inside the folder, never the same file twice.
    std::string file = platform::SafeFileComponent(utf8);
    // Different names can reduce to the same component; entry 7 then becomes "x~7.png" beside
    // "x.png". Lower-casing covers file systems that ignore case.
    if (!usedFiles.insert(LowerAscii(file + extension)).second) {
      file += "~" + std::to_string(i);
      usedFiles.insert(LowerAscii(file + extension));
    }
    const fs::path target = folder / (file + extension);
    bool written;
    if (inMemory) {
      written = WriteBytes(target, data);
    } else {
      std::ifstream in(archive, std::ios::binary);
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      in.seekg(static_cast<std::streamoff>(e.offset));
      written = in && out && CopyStream(in, e.length, out);
      out.close();
      written = written && static_cast<bool>(out);
    }
    if (!written) {
      report("cannot be written to " + target.string());
      ok = false;
    }
  }
  return ok;
}

}  // namespace orvo
