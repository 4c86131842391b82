#include "save/save_header.h"

#include <algorithm>
#include <cstring>

#include "platform/files/byte_order.h"

namespace orvo::save {

namespace {

constexpr size_t kTextsStart = 2;

// Puts each text and its NUL after the last; refuses (and stays refused)
// once a text would not fit the block.
struct TextWriter {
  std::array<uint8_t, kHeaderBytes>* block;
  size_t at = kTextsStart;
  bool ok = true;
  void Text(const std::string& text) {
    if (!ok || text.size() + 1 > kHeaderBytes - at) {
      ok = false;
      return;
    }
    std::memcpy(block->data() + at, text.data(), text.size());
    at += text.size() + 1;  // the block is zero-filled: the NUL is there
  }
};

// Takes each text up to its NUL, never past the block's end.
struct TextReader {
  std::span<const uint8_t, kHeaderBytes> block;
  size_t at = kTextsStart;
  bool ok = true;
  void Text(std::string& text) {
    if (!ok || at >= kHeaderBytes) {
      ok = false;
      return;
    }
    const auto* start = block.data() + at;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(start, 0, kHeaderBytes - at));
    if (nul == nullptr) {
      ok = false;
      return;
    }
    text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(nul - start));
    at += static_cast<size_t>(nul - start) + 1;
  }
};

template <typename Io, typename Array>
void Texts(Io& io, Array& texts) {
  for (auto& t : texts) io.Text(t);
}

// The fixed texts, in the block's order: the one description the writer
// and the reader share.
template <typename Io, typename Header>
void VisitFixedTexts(Io& io, Header& h) {
  io.Text(h.caption);
  io.Text(h.script);
  Texts(io, h.callStack);
  io.Text(h.background);
  io.Text(h.overlay);
  io.Text(h.mask);
  Texts(io, h.sprites);
  io.Text(h.namePlate);
  io.Text(h.lastVoice);
  io.Text(h.thumbnailImage);
  io.Text(h.message);
  Texts(io, h.names);
  io.Text(h.loops);
  Texts(io, h.objects);
  io.Text(h.face);
  io.Text(h.windowStyle);
  io.Text(h.pendingSpeaker);
  io.Text(h.pendingVoices);
  io.Text(h.backgroundAnimation);
  io.Text(h.backgroundVoice);
  Texts(io, h.manpu);
  Texts(io, h.manpuPrevious);
}

// The four texts of a backlog entry, in the block's order.
template <typename Entry>
auto BacklogFields(Entry& e) {
  return std::array{&e.sprites, &e.background, &e.speakerAndVoices, &e.text};
}

}  // namespace

std::optional<std::array<uint8_t, kHeaderBytes>> EncodeHeader(const SlotHeader& header) {
  std::array<uint8_t, kHeaderBytes> block{};
  TextWriter writer{&block};
  VisitFixedTexts(writer, header);
  if (!writer.ok) return std::nullopt;
  // Entries are written as far as they go; one that ends past 32,767 is
  // cut at the block's end and not counted.
  uint16_t count = 0;
  size_t at = writer.at;
  for (const BacklogEntry& entry : header.backlog) {
    size_t end = at;
    for (const std::string* t : BacklogFields(entry)) {
      if (end < kHeaderBytes)
        std::memcpy(block.data() + end, t->data(), std::min(t->size(), kHeaderBytes - end));
      end += t->size() + 1;
    }
    if (end > kHeaderBytes - 1 || count == UINT16_MAX) break;
    at = end;
    ++count;
  }
  PutLe16(block.data(), count);
  return block;
}

std::optional<SlotHeader> DecodeHeader(std::span<const uint8_t, kHeaderBytes> block) {
  SlotHeader header;
  TextReader reader{block};
  VisitFixedTexts(reader, header);
  // Every counted entry was written whole, so one that runs off the block
  // marks a damaged file; the count is thereby capped by what the block holds.
  const uint16_t count = Le16(block.data());
  // Each entry takes at least its four NULs.
  if (!reader.ok || count > (kHeaderBytes - reader.at) / 4) return std::nullopt;
  header.backlog.reserve(count);
  for (uint16_t i = 0; reader.ok && i < count; ++i) {
    BacklogEntry entry;
    for (std::string* t : BacklogFields(entry)) reader.Text(*t);
    if (reader.ok) header.backlog.push_back(std::move(entry));
  }
  if (!reader.ok) return std::nullopt;
  return header;
}

std::string CaptionOf(std::span<const uint8_t> head) {
  if (head.size() <= kTextsStart) return {};
  const auto* start = head.data() + kTextsStart;
  const size_t room = head.size() - kTextsStart;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(start, 0, room));
  const size_t length = nul ? static_cast<size_t>(nul - start) : room;
  return std::string(reinterpret_cast<const char*>(start), length);
}

}  // namespace orvo::save
