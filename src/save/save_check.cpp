/*
 * Writes a small text record beside a save file and later compares the save's bytes with it. The
 * record holds the game's key name, the file size, a mark taken from the save itself and a CRC for
 * each part of the file. SlotCheck and GlobalCheck build it from the bytes being saved, and
 * WriteCheck encodes it; ReadCheck decodes it for JudgeSlot or TrustedGlobalParts. Both sides cut
 * the file at the same part ends, so a change to those ends makes existing records disagree with
 * their files.
 */
#include "save/save_check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "save/save_format.h"
#include "save/save_header.h"
#include "state/engine/settings.h"

namespace orvo::save {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "orvo-save-check 1\n";
constexpr size_t kMaxCheckBytes = 4096;

// The loop variable is unsigned so that bytes from 0x80 up give digit indexes 8 to 15, not
// negative ones: 0xA7 becomes "a7".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // The end test catches a pair such as "1g", where from_chars succeeds on the first digit and
    // stops there.
    if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(value);
  }
  return out;
}

std::string Crc8Digits(uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc);
  return text;
}

// Accepts the text only when from_chars uses all of it: "12x", a leading space or plus sign, and a
// number too large for the type all fail.
template <typename Number>
bool ParseNumber(std::string_view text, Number* out, int base) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Cut to the header at most; the min keeps first() within a file shorter than that.
std::string CaptionOfSlot(std::span<const uint8_t> bytes) {
  return CaptionOf(bytes.first(std::min<size_t>(bytes.size(), kHeaderBytes)));
}

}  // namespace

// Appended to the whole name, not swapped for its extension: save01.sav gives save01.sav.check.
fs::path CheckPath(const fs::path& saveFile) {
  fs::path path = saveFile;
  path += ".check";
  return path;
}

// The game and mark go out as hex, so a newline inside them cannot end their line early. The
// closing CRC covers everything before the "end" line, magic included.
std::string EncodeCheck(const SaveCheck& check) {
  std::string text(kMagic);
  text += "game " + Hex(check.game) + "\n";
  text += "size " + std::to_string(check.size) + "\n";
  text += "mark " + Hex(check.mark) + "\n";
  for (uint32_t crc : check.parts) text += "part " + Crc8Digits(crc) + "\n";
  text += "end " + Crc8Digits(Crc32(AsBytes(text))) + "\n";
  return text;
}

// Succeeds only at a valid "end" line; an unknown key or a line without a space refuses the whole
// text. The other lines may come in any order, but parts keep the order they are read in, since
// they are compared by index.
std::optional<SaveCheck> DecodeCheck(std::string_view text) {
  if (text.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  SaveCheck check;
  bool haveGame = false, haveSize = false, haveMark = false;
  size_t at = kMagic.size();
  while (at < text.size()) {
    const size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(at, eol - at);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "end") {
      uint32_t crc = 0;
      // Nothing may follow the end line, and `at` still points to its start, so the CRC runs over
      // the same bytes EncodeCheck summed.
      if (!ParseNumber(value, &crc, 16) || eol + 1 != text.size() ||
          Crc32(AsBytes(text.substr(0, at))) != crc || !haveGame || !haveSize || !haveMark)
        return std::nullopt;
      return check;
    }
    if (key == "game" || key == "mark") {
      std::optional<std::string> bytes = Unhex(value);
      if (!bytes) return std::nullopt;
      (key == "game" ? check.game : check.mark) = std::move(*bytes);
      (key == "game" ? haveGame : haveMark) = true;
    } else if (key == "size") {
      if (!ParseNumber(value, &check.size, 10)) return std::nullopt;
      haveSize = true;
    } else if (key == "part") {
      uint32_t crc = 0;
      if (value.size() != 8 || !ParseNumber(value, &crc, 16)) return std::nullopt;
      check.parts.push_back(crc);
    } else {
      return std::nullopt;
    }
    at = eol + 1;
  }
  return std::nullopt;  // cut before its end line
}

// Each part runs from the previous end up to its own, both clamped to the file. With ends 4 and
// 10, a 6-byte file gives bytes 0-3 and 4-5; a 3-byte file gives 0-2 and an empty part. The count
// therefore always equals that of `ends`.
std::vector<uint32_t> PartChecksums(std::span<const uint8_t> bytes, std::span<const size_t> ends) {
  std::vector<uint32_t> out;
  size_t start = 0;
  for (size_t end : ends) {
    const size_t from = std::min(start, bytes.size()), to = std::min(end, bytes.size());
    out.push_back(Crc32(bytes.subspan(from, to - from)));
    start = end;
  }
  return out;
}

std::optional<SaveCheck> ReadCheck(const fs::path& saveFile) {
  std::vector<uint8_t> bytes;
  const fs::path path = CheckPath(saveFile);
  if (!platform::FileSize(path) || !platform::ReadWholeFile(path, &bytes, kMaxCheckBytes))
    return std::nullopt;
  return DecodeCheck(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool WriteCheck(const fs::path& saveFile, const SaveCheck& check) {
  const std::string text = EncodeCheck(check);
  return platform::WriteFileAtomic(CheckPath(saveFile), text.data(), text.size(),
                                   platform::Durability::Rebuildable);
}

void RemoveCheck(const fs::path& saveFile) {
  std::error_code ec;
  fs::remove(CheckPath(saveFile), ec);
}

// When the source has no check, the target's old one is removed, as it would describe the file
// being replaced.
void MoveCheck(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::exists(CheckPath(from), ec))
    fs::rename(CheckPath(from), CheckPath(to), ec);
  else
    fs::remove(CheckPath(to), ec);
}

// Header, thumbnail, variables, in the order of kPartNames. The last part is measured back from
// the end of the file, so the thumbnail takes whatever lies between.
std::vector<size_t> SlotPartEnds(int thumbWidth, int thumbHeight) {
  const size_t total = SlotFileBytes(thumbWidth, thumbHeight);
  return {kHeaderBytes, total - (kSlotBytesWithoutThumbnail - kHeaderBytes), total};
}

SaveCheck SlotCheck(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight) {
  SaveCheck check;
  check.game = ThisGame();
  check.size = bytes.size();
  check.mark = CaptionOfSlot(bytes);
  check.parts = PartChecksums(bytes, SlotPartEnds(thumbWidth, thumbHeight));
  return check;
}

// `why` is set only for OtherGame and Damaged.
uint8_t JudgeSlot(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight,
                  const std::optional<SaveCheck>& check, std::string* why) {
  const std::vector<size_t> ends = SlotPartEnds(thumbWidth, thumbHeight);
  if (!check || check->parts.size() != ends.size()) return SlotVerdict::Unchecked;
  const std::vector<uint32_t> parts = PartChecksums(bytes, ends);
  static constexpr const char* kPartNames[] = {"header", "thumbnail", "variables"};
  std::string damaged;
  size_t matching = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == check->parts[i]) {
      ++matching;
      continue;
    }
    damaged += damaged.empty() ? "" : ", ";
    damaged += kPartNames[i];
  }
  // A check that shares neither the header, nor the variables, nor the time
  // of saving with the file belongs to a save written over this one by an
  // engine that keeps no checks (the thumbnail of the same scene may well
  // be the same).
  if (parts[0] != check->parts[0] && parts[2] != check->parts[2] &&
      check->mark != CaptionOfSlot(bytes))
    return SlotVerdict::Unchecked;
  // An empty name on either side skips this comparison.
  if (!check->game.empty() && !ThisGame().empty() && check->game != ThisGame()) {
    *why = "was made by another game (" + check->game + ")";
    return SlotVerdict::OtherGame;
  }
  // Bytes added after the last part leave all three CRCs matching; only the size reveals them, and
  // the message then names "size".
  if (check->size != bytes.size() || matching != parts.size()) {
    *why = "is damaged (" + (damaged.empty() ? std::string("size") : damaged) + " not as written)";
    return SlotVerdict::Damaged;
  }
  return SlotVerdict::Whole;
}

std::vector<size_t> GlobalPartEnds() {
  return {4, 65540, 67588, 68100, 68225, 68625, kGlobalChecksumOffset + 4, kGlobalFileBytes};
}

SaveCheck GlobalCheck(std::span<const uint8_t> bytes) {
  SaveCheck check;
  check.game = ThisGame();
  check.size = bytes.size();
  // A shorter file leaves the mark empty, which can never equal the four bytes TrustedGlobalParts
  // compares.
  if (bytes.size() >= kGlobalChecksumOffset + 4)
    check.mark.assign(reinterpret_cast<const char*>(bytes.data() + kGlobalChecksumOffset), 4);
  check.parts = PartChecksums(bytes, GlobalPartEnds());
  return check;
}

// No result means the check does not belong to these bytes: wrong part count, wrong size, or a
// stored checksum that differs from the mark. Otherwise each part is judged alone, so one damaged
// part does not condemn the rest.
std::optional<std::vector<bool>> TrustedGlobalParts(std::span<const uint8_t> bytes,
                                                    const std::optional<SaveCheck>& check) {
  if (!check || check->parts.size() != GlobalPart::Count || bytes.size() != kGlobalFileBytes)
    return std::nullopt;
  const std::string stored(reinterpret_cast<const char*>(bytes.data() + kGlobalChecksumOffset), 4);
  if (stored != check->mark) return std::nullopt;
  const std::vector<uint32_t> parts = PartChecksums(bytes, GlobalPartEnds());
  std::vector<bool> trusted(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) trusted[i] = parts[i] == check->parts[i];
  return trusted;
}

std::string ThisGame() { return Config.registryKeyName; }

}  // namespace orvo::save
