// Archive catalogs and resource loading.
#include "archive/file.h"

#include <cstdio>

#include "archive/packed_image.h"
#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"

namespace orvo {

// Loads scripts, pictures, movies and music by name out of numbered archives. LoadCatalogs has to
// run before any lookup: it resets Archives and fills one Catalog per archive, storing names in
// upper case, so every lookup upper-cases its argument first. A lookup turns a name into a
// position, and the catalog's offset and length at that position say which bytes to read. Scripts
// are unpacked into a slot, pictures become image handles, and movies and extracted music become
// temporary files that DeleteTempFile removes.
ArchiveSet Archives;
int32_t ReadFlagBase = 0;
// Decides names that start with '#' for ImageExists; while it is empty, such names do not exist.
std::function<bool(std::string_view)> SetNameExists;

namespace {

// Entries larger than these are refused before anything is allocated: no
// script image (60000 bytes of code, at most 65535 strings) or packed picture
// (kMaxPackedImageBytes of pixels) comes near them.
constexpr uint32_t kMaxScriptEntryBytes = kMaxScriptImageBytes;
constexpr uint32_t kMaxImageEntryBytes = 1024u << 20;

std::filesystem::path lastTempFile;
ScrambleKey activeKey{};
bool activeKeyRead = false;

// Reads the key on first use and keeps it. LoadCatalogs reads it afresh, so a changed setting
// takes effect at the next LoadCatalogs and not in between.
const ScrambleKey& ActiveKey() {
  if (!activeKeyRead) {
    activeKey = ReadScrambleKey();
    activeKeyRead = true;
  }
  return activeKey;
}

// "ov_gra.ovd" for index 0, "ov_gra2.ovd" for index 1, …
std::string NumberedName(std::string_view stem, size_t index, std::string_view extension) {
  std::string name(stem);
  if (index > 0) name += std::to_string(index + 1);
  return name + std::string(extension);
}

// Takes the message as CP932, the encoding of the entry names put into it, and converts it here;
// callers must not convert it first. The file name is printed with an explicit length because a
// string_view need not end in a zero.
void Report(std::string_view fileName, std::string_view message) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(fileName.size()), fileName.data(),
               platform::Cp932ToUtf8(message).c_str());
}

enum class HeaderCheck { None, Scripts, Images };

// Opens and reads one catalog. False when the file cannot be opened; a file
// that opens but is refused leaves the catalog empty and answers true.
bool LoadCatalog(Catalog* catalog, HeaderCheck check) {
  const auto path = platform::ResolveGamePath(catalog->fileName);
  // With an error_code, a file system failure counts as "not a regular file" instead of throwing.
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec) || !platform::FileSize(*path))
    return false;
  catalog->path = *path;
  // Set before the contents are checked, so a refused archive is present but has no names, and its
  // refusal text says why.
  catalog->present = true;
  const size_t tail =
      check == HeaderCheck::Scripts ? platform::kScriptEntryTail : platform::kPlainEntryTail;
  platform::OvCatalog parsed;
  std::string error;
  if (!platform::ReadOvCatalogFile(*path, tail, &parsed, &error)) {
    catalog->refusal = error;
    Report(catalog->fileName, error + " (read as empty)");
    return true;
  }
  const platform::OvHeader& h = parsed.header;
  // A wrong magic, kind or mode leaves the archive empty; the reason is kept
  // for the message of whatever is then missing.
  if (check == HeaderCheck::Scripts) {
    if (!h.HasMagic() || h.kind != platform::kKindScripts) {
      catalog->refusal = "not a script archive (its header is not \"OV\" with kind 0)";
      return true;
    }
    if (h.mode != 'E' && h.mode != 'N') {
      catalog->refusal = "not a script archive (its mode byte is neither E nor N)";
      return true;
    }
    catalog->scrambled = h.mode == 'E';
  } else if (check == HeaderCheck::Images) {
    if (!h.HasMagic() || h.kind != platform::kKindImages) {
      catalog->refusal = "not a picture archive (its header is not \"OV\" with kind 1)";
      return true;
    }
  }
  for (const std::string& problem : parsed.problems)
    Report(catalog->fileName, problem + " (skipped)");
  // Reached only once the header has passed, which is what keeps a refused archive's names out of
  // every lookup.
  FillCatalog(parsed, catalog);
  return true;
}

// The path of a private temporary copy of a catalogued entry, or "".
std::string ExtractEntry(const Catalog& catalog, std::string_view name, std::string_view strip,
                         std::string_view extension, bool reuseSameSize) {
  std::string upper = platform::UpperCaseCp932(name);
  // Removes the extension wherever it stands, and again if a removal forms a new one: "A.M.MPGPG"
  // becomes "A.MPG", then "A". The strip text must be upper case to match, and must not be empty,
  // since an empty text is found at 0 forever and the loop would not end.
  for (size_t at; (at = upper.find(strip)) != std::string::npos;) upper.erase(at, strip.size());
  const int e = catalog.Find(upper);
  if (e < 0) return "";
  // One safe component inside the private folder; a name that had to be
  // changed gets its hash so that two such names never share a file.
  std::string file = platform::SafeFileComponent(upper);
  if (file != upper) {
    char hash[20];
    std::snprintf(hash, sizeof hash, "~%08x",
                  static_cast<unsigned>(platform::HashName(upper) & 0xFFFFFFFFu));
    file += hash;
  }
  const std::filesystem::path& folder = platform::TempFolder();
  if (folder.empty()) {
    Report(catalog.fileName, "no private temporary folder for " + upper);
    return "";
  }
  const std::filesystem::path target = folder / (file + std::string(extension));
  std::string error;
  const size_t i = static_cast<size_t>(e);
  if (!platform::ExtractFileRange(catalog.path, catalog.offsets[i], catalog.lengths[i], target,
                                  reuseSameSize, nullptr, &error)) {
    Report(catalog.fileName, error);
    return "";
  }
  // Recorded only after a successful extraction; a failed one leaves the earlier path for
  // DeleteTempFile.
  lastTempFile = target;
  return target.string();
}

}  // namespace

// Gives a position that is valid in names, offsets, lengths and readFlagBases alike, or a negative
// number when the name is absent. The name must already be in upper case.
int Catalog::Find(std::string_view upperName) const {
  return platform::FindInNameIndex(names, index, upperName);
}

void Catalog::BuildIndex() { platform::BuildNameIndex(names, &index); }

// Keeps the four vectors parallel: each entry adds one element to each of them. The index is built
// last because it is derived from the finished names and has to be rebuilt whenever they change.
void FillCatalog(const platform::OvCatalog& parsed, Catalog* catalog) {
  catalog->names.clear();
  catalog->offsets.clear();
  catalog->lengths.clear();
  catalog->readFlagBases.clear();
  catalog->names.reserve(parsed.entries.size());
  for (const platform::OvEntry& e : parsed.entries) {
    catalog->names.push_back(platform::UpperCaseCp932(e.name));
    catalog->offsets.push_back(e.offset);
    catalog->lengths.push_back(e.length);
    catalog->readFlagBases.push_back(e.readFlagBase);
  }
  catalog->BuildIndex();
}

ScrambleKey ReadScrambleKey() {
  std::string value = platform::ReadSettingString("Software\\Dovrasoft", "ORVO", "ARCHIVE_KEY",
                                                  kDefaultScrambleKey);
  // A setting of any other length is replaced whole by the default, neither padded nor cut.
  if (value.size() != 16) value = std::string(kDefaultScrambleKey);
  ScrambleKey key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(value[i]);
  return key;
}

// Leaves the first 16 bytes as they are and subtracts the key from the rest modulo 256, so byte 16
// uses key[0] and byte 17 key[1]. With key byte 0x41, 0x05 becomes 0xC4. An entry of 16 bytes or
// fewer does not change.
void ScrambleEntry(std::span<uint8_t> entry, const ScrambleKey& key) {
  for (size_t p = 16; p < entry.size(); ++p)
    entry[p] = static_cast<uint8_t>(entry[p] - key[p % 16]);
}

// Exact inverse of ScrambleEntry: 0xC4 plus 0x41 is 0x105, stored as 0x05. The key position
// follows the offset in the entry, so the span must begin at the entry's first byte.
void DescrambleEntry(std::span<uint8_t> entry, const ScrambleKey& key) {
  for (size_t p = 16; p < entry.size(); ++p)
    entry[p] = static_cast<uint8_t>(entry[p] + key[p % 16]);
}

// False only when the first script archive cannot be opened, and then nothing after it is loaded.
// A first archive that opens but is refused still gives true; its reason shows up later in
// LoadScript's message.
bool LoadCatalogs() {
  Archives = ArchiveSet{};
  activeKey = ReadScrambleKey();
  activeKeyRead = true;
  platform::ForgetGameArchives();
  for (size_t i = 0; i < Archives.scripts.size(); ++i)
    Archives.scripts[i].fileName = NumberedName("ov_scr", i, ".ovd");
  for (size_t i = 0; i < Archives.images.size(); ++i)
    Archives.images[i].fileName = NumberedName("ov_gra", i, ".ovd");
  Archives.streamedMusic.fileName = "ov_bgm.ovd";
  Archives.extractedMusic.fileName = "ov_ogm.ovd";
  Archives.movies.fileName = "ov_anim.ovd";

  // 1. Scripts: only the first archive is required.
  for (size_t i = 0; i < Archives.scripts.size(); ++i) {
    // A gap in the numbering does not end the loop; later archives are still tried.
    if (!LoadCatalog(&Archives.scripts[i], HeaderCheck::Scripts) && i == 0) return false;
  }
  // 2. Images: the presence flag is set as soon as the file opens.
  for (Catalog& c : Archives.images) LoadCatalog(&c, HeaderCheck::Images);
  // 3, 4. Music: the extracted-music archive takes precedence.
  if (LoadCatalog(&Archives.streamedMusic, HeaderCheck::None)) Archives.streamedMusicInUse = true;
  // Must come after the streamed archive, because the later assignment wins. With both archives
  // opened the flag ends false, even if this one was refused, since LoadCatalog also answers true
  // then.
  if (LoadCatalog(&Archives.extractedMusic, HeaderCheck::None)) Archives.streamedMusicInUse = false;
  // 5. The platform's own archives: presence and prefix only.
  const std::pair<std::array<PrefixedArchive, 10>*, const char*> kinds[] = {
      {&Archives.voices, "ov_cv"},
      {&Archives.effects, "ov_se"},
      {&Archives.loosePictures, "ov_pg"}};
  for (const auto& [set, stem] : kinds) {
    for (size_t i = 0; i < set->size(); ++i) {
      // Index 1 of the loose pictures gives "ov_pg2" and the prefix "ov_pg2\", to which a file
      // name is appended directly.
      const std::string name = NumberedName(stem, i, "");
      (*set)[i].present = platform::GameArchivePresent(name);
      (*set)[i].prefix = name + "\\";
    }
  }
  // 6. Movies.
  LoadCatalog(&Archives.movies, HeaderCheck::None);
  return true;
}

bool LoadScript(std::string_view name, int slot) { return LoadScript(name, slot, nullptr); }

bool LoadScript(std::string_view name, int slot, std::string* why) {
  std::string unused;
  if (!why) why = &unused;
  // A slot out of range fails before why is written, so the caller's text stays as it was.
  if (slot < 0 || slot >= kScriptSlotCount) return false;
  const std::string upper = platform::UpperCaseCp932(name);
  bool loaded = false;
  // The newest catalog holding the name decides, whether its entry loads or not.
  const bool held = NewestHolderFirst(Archives.scripts, upper, [&](const Catalog& c, size_t at) {
    // Returns true to end the search: held becomes true while loaded stays false, so a damaged
    // newer script is never replaced by an older one. The reason is still CP932 here; Report
    // converts its own copy and why receives UTF-8.
    const auto refuse = [&](const std::string& reason) {
      Report(c.fileName, reason);
      *why = c.fileName + ": " + platform::Cp932ToUtf8(reason);
      return true;
    };
    std::vector<uint8_t> image;
    if (c.lengths[at] > kMaxScriptEntryBytes)
      return refuse("script " + upper + " is larger than a script image can be (" +
                    std::to_string(c.lengths[at]) + " bytes, " +
                    std::to_string(kMaxScriptEntryBytes >> 20) + " MiB at most)");
    if (!platform::ReadFileRange(c.path, c.offsets[at], c.lengths[at], &image))
      return refuse("script " + upper + " cannot be read");
    if (c.scrambled) DescrambleEntry(image, ActiveKey());
    std::string error;
    if (!UnpackImage(image, ScriptSlots[static_cast<size_t>(slot)], &error))
      return refuse("script " + upper + " refused: " + error);
    // Only slot 0 moves the base; loading a script into another slot leaves it alone, and so does
    // a refused script.
    if (slot == 0) ReadFlagBase = c.readFlagBases[at];
    loaded = true;
    return true;
  });
  // When some archive held the name, why already carries the refusal, if there was one. The text
  // below is for names found nowhere.
  if (held) return loaded;
  *why = "no script archive holds the script " + platform::Cp932ToUtf8(name);
  // Adds the archives that were refused as a whole, since the script may be in one of them.
  for (const Catalog& c : Archives.scripts)
    if (!c.refusal.empty()) *why += " (" + c.fileName + ": " + c.refusal + ")";
  return false;
}

namespace {

// A loose picture as a 32-bit image with alpha.
bool DecodeLoosePicture(const PrefixedArchive& set, const std::string& upper,
                        platform::SoftImage* image) {
  std::vector<uint8_t> bytes;
  if (!platform::LoadGameFile(set.prefix + upper + ".png", &bytes)) return false;
  std::string why;
  if (!platform::DecodeImageFile(bytes, image, &why)) {
    Report(set.prefix.substr(0, set.prefix.size() - 1), upper + ".png: " + why);
    return false;
  }
  // Sets the top byte of every pixel, so 0x00102030 becomes 0xFF102030 and the picture is fully
  // opaque whatever the decoder left there.
  if (!image->hasAlpha) {
    for (uint32_t& px : image->pixels) px |= 0xFF000000u;
    image->hasAlpha = true;
  }
  return true;
}

}  // namespace

// Tries loose pictures before the packed archives and returns a handle, or -1 when no source
// yields one. A picture that decodes but gets no handle also lets the search go on.
int LoadImage(std::string_view name) {
  const std::string upper = platform::UpperCaseCp932(name);
  if (upper.empty()) return -1;
  int handle = -1;
  const auto adopt = [&](platform::SoftImage&& image) {
    handle = platform::AdoptSoftImage(std::move(image));
    return handle >= 0;
  };
  if (NewestFirst(Archives.loosePictures, [&](const PrefixedArchive& set) {
        platform::SoftImage image;
        return set.present && DecodeLoosePicture(set, upper, &image) && adopt(std::move(image));
      }))
    return handle;
  // A picture that cannot be read or decoded gives way to an older archive.
  if (NewestHolderFirst(Archives.images, upper, [&](const Catalog& c, size_t at) {
        std::vector<uint8_t> entry;
        platform::SoftImage image;
        std::string error;
        // The length is tested first, so an oversized entry is never read into memory.
        if (c.lengths[at] > kMaxImageEntryBytes ||
            !platform::ReadFileRange(c.path, c.offsets[at], c.lengths[at], &entry)) {
          Report(c.fileName, "picture " + upper + " cannot be read");
          return false;
        }
        if (!DecodePackedImage(entry, &image, &error)) {
          Report(c.fileName, "picture " + upper + ": " + error);
          return false;
        }
        return adopt(std::move(image));
      }))
    return handle;
  return -1;
}

int ImageExists(std::string_view name) {
  if (name.empty()) return 0;
  if (name[0] == '#') return SetNameExists && SetNameExists(name) ? 1 : 0;
  const std::string upper = platform::UpperCaseCp932(name);
  // Four-byte names beginning with S, such as "s001", count as existing without a lookup;
  // LoadImage has no such rule.
  if (upper.size() == 4 && upper[0] == 'S') return 1;
  const bool loose = NewestFirst(Archives.loosePictures, [&](const PrefixedArchive& set) {
    platform::SoftImage image;
    return set.present && DecodeLoosePicture(set, upper, &image);
  });
  if (loose) return 1;
  // Here the name in a catalog is enough, whereas a loose picture has to decode. An answer of 1
  // therefore does not promise that LoadImage succeeds.
  return NewestHolderFirst(Archives.images, upper, [](const Catalog&, size_t) { return true; }) ? 1
                                                                                                : 0;
}

// "intro.mpg" and "INTRO" both look up the entry INTRO; the copy's name ends in ".mpg". The result
// is empty on failure.
std::string ExtractMovie(std::string_view name) {
  return ExtractEntry(Archives.movies, name, ".MPG", ".mpg", /*reuseSameSize=*/true);
}

std::string ExtractMusic(std::string_view name) {
  return ExtractEntry(Archives.extractedMusic, name, ".OGG", ".ogg", /*reuseSameSize=*/false);
}

// Pads the number to at least two digits: 7 looks up "M07", 123 "M123". Nothing is extracted; the
// caller gets the archive's path and the entry's offset in it. Either pointer may be null, and
// both targets stay untouched when the entry is absent.
bool FindStreamedMusic(int number, std::string* archivePath, uint32_t* offset) {
  char name[24];
  std::snprintf(name, sizeof name, "M%02d", number);
  const Catalog& c = Archives.streamedMusic;
  const int e = c.Find(name);
  if (e < 0) return false;
  if (archivePath) *archivePath = c.path.string();
  if (offset) *offset = c.offsets[static_cast<size_t>(e)];
  return true;
}

// Forgets the path even if the removal fails, so a second call does nothing.
void DeleteTempFile() {
  if (lastTempFile.empty()) return;
  std::error_code ec;
  std::filesystem::remove(lastTempFile, ec);
  lastTempFile.clear();
}

}  // namespace orvo
