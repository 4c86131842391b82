#include "save/save_format.h"

#include <cstring>

#include "platform/files/byte_order.h"

namespace orvo::save {

namespace {

// Writes the fields it is shown, in order, as little-endian bytes.
struct FieldWriter {
  std::vector<uint8_t>* out;
  uint8_t* Grow(size_t size) {
    const size_t at = out->size();
    out->resize(at + size);
    return out->data() + at;
  }
  void Bytes(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
  }
  void U32(const uint32_t& value) { PutLe32(Grow(4), value); }
  void Values(std::span<const int16_t> values) {
    uint8_t* p = Grow(2 * values.size());
    for (size_t i = 0; i < values.size(); ++i) PutLe16(p + 2 * i, static_cast<uint16_t>(values[i]));
  }
  void Values(std::span<const int32_t> values) {
    uint8_t* p = Grow(4 * values.size());
    for (size_t i = 0; i < values.size(); ++i) PutLe32(p + 4 * i, static_cast<uint32_t>(values[i]));
  }
  void Values(std::span<const uint32_t> values) {
    uint8_t* p = Grow(4 * values.size());
    for (size_t i = 0; i < values.size(); ++i) PutLe32(p + 4 * i, values[i]);
  }
};

// Reads the same fields back. The caller has checked the whole size, so
// every read lies inside `in`; a read past it would be a fault of ours and
// fails instead.
struct FieldReader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;
  const uint8_t* Take(size_t size) {
    if (!ok || in.size() - at < size) {
      ok = false;
      return nullptr;
    }
    const uint8_t* p = in.data() + at;
    at += size;
    return p;
  }
  void Bytes(std::span<uint8_t> bytes) {
    if (const uint8_t* p = Take(bytes.size())) std::memcpy(bytes.data(), p, bytes.size());
  }
  void U32(uint32_t& value) {
    if (const uint8_t* p = Take(4)) value = Le32(p);
  }
  void Values(std::span<int16_t> values) {
    const uint8_t* p = Take(values.size() * 2);
    for (size_t i = 0; p && i < values.size(); ++i)
      values[i] = static_cast<int16_t>(Le16(p + 2 * i));
  }
  void Values(std::span<int32_t> values) {
    const uint8_t* p = Take(values.size() * 4);
    for (size_t i = 0; p && i < values.size(); ++i)
      values[i] = static_cast<int32_t>(Le32(p + 4 * i));
  }
  void Values(std::span<uint32_t> values) {
    const uint8_t* p = Take(values.size() * 4);
    for (size_t i = 0; p && i < values.size(); ++i) values[i] = Le32(p + 4 * i);
  }
};

// The one description of each file: the writer and the reader both walk
// these, so their orders and sizes are the same by construction.
template <typename Io, typename Global>
void VisitGlobal(Io& io, Global& g) {
  io.U32(g.reserved);
  io.Bytes(g.readBits);
  io.Bytes(g.seenBits);
  io.Bytes(g.reservedArea);
  io.Bytes(g.eBits);
  io.Values(g.g);
  io.U32(g.checksum);
  io.Bytes(g.globalB);
}

template <typename Io, typename Slot>
void VisitSlot(Io& io, Slot& s) {
  io.Bytes(s.header);
  io.Values(std::span(s.thumbnail));
  io.Values(s.banks.v);
  io.Bytes(s.banks.b);
  io.Bytes(s.banks.f);
  io.Values(s.banks.d);
  io.Values(s.banks.r);
  io.Values(s.banks.l);
  io.Values(s.banks.sAfterL);
  io.Values(s.banks.s);
}

// Eight tables, so that eight bytes are folded in a step: table k gives
// a byte's effect on the register k bytes further on. Table 0 is the
// byte-at-a-time table.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (size_t k = 1; k < 8; ++k)
    for (uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  return t;
}

// Thumbnail sides the engine accepts; the configuration stores 16-bit
// values, and a negative one is no thumbnail.
int ThumbSide(int side) { return side > 0 ? side : 0; }

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t start) {
  static const CrcTables t = MakeCrcTables();
  uint32_t reg = start;
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    const uint32_t low = reg ^ Le32(p), high = Le32(p + 4);
    reg = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; n > 0; ++p, --n) reg = t[0][(reg ^ *p) & 0xFF] ^ (reg >> 8);
  return reg;
}

std::vector<uint8_t> EncodeGlobal(const GlobalData& data) {
  std::vector<uint8_t> out;
  out.reserve(kGlobalFileBytes);
  FieldWriter writer{&out};
  VisitGlobal(writer, data);
  const uint32_t crc = Crc32(std::span(out).first(kGlobalChecksumOffset));
  PutLe32(out.data() + kGlobalChecksumOffset, crc);
  return out;
}

bool DecodeGlobal(std::span<const uint8_t> bytes, GlobalData* out) {
  if (bytes.size() != kGlobalFileBytes) return false;
  FieldReader reader{bytes};
  VisitGlobal(reader, *out);
  return reader.ok && reader.at == bytes.size();
}

bool GlobalChecksumMatches(std::span<const uint8_t> bytes) {
  if (bytes.size() != kGlobalFileBytes) return false;
  return Crc32(bytes.first(kGlobalChecksumOffset)) == Le32(bytes.data() + kGlobalChecksumOffset);
}

size_t SlotFileBytes(int thumbWidth, int thumbHeight) {
  return kSlotBytesWithoutThumbnail + 4 * static_cast<size_t>(ThumbSide(thumbWidth)) *
                                          static_cast<size_t>(ThumbSide(thumbHeight));
}

std::vector<uint8_t> EncodeSlot(const SlotFile& file) {
  std::vector<uint8_t> out;
  out.reserve(kSlotBytesWithoutThumbnail + 4 * file.thumbnail.size());
  FieldWriter writer{&out};
  VisitSlot(writer, file);
  return out;
}

bool DecodeSlot(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight, SlotFile* out) {
  if (bytes.size() != SlotFileBytes(thumbWidth, thumbHeight)) return false;
  out->thumbnail.assign(
      static_cast<size_t>(ThumbSide(thumbWidth)) * static_cast<size_t>(ThumbSide(thumbHeight)), 0);
  FieldReader reader{bytes};
  VisitSlot(reader, *out);
  return reader.ok && reader.at == bytes.size();
}

}  // namespace orvo::save
