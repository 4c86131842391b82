#pragma once
// The two stored save formats, byte for byte, and the one description of
// each that both the writer and the reader walk (so the two cannot drift).
// Pure: nothing here touches the engine's records or the disk.
//
// All numbers are little-endian.
//
// save00.sav, the global data, 78,629 bytes:
//   offset      size    content
//   0           4       reserved; written back as read (0 in a new file)
//   4           65,536  read-message bits (bit i in byte i / 8, bit i % 8)
//   65,540      2,048   seen-image bits
//   67,588      512     reserved area
//   68,100      125     E bits
//   68,225      400     G0..G99, signed 32-bit
//   68,625      4       CRC-32 of bytes 0..68,624 (reflected 0xEDB88320,
//                       start 0, no final inversion)
//   68,629      10,000  B20000..B29999
//
// save%02d.sav, one slot, 100,018 + 4 x thumbW x thumbH bytes:
//   0           32,768  header block (save_header.h)
//   32,768      4xWxH   thumbnail: 32-bit pixels as bytes B, G, R, A, rows
//                       top to bottom
//   then        20,000  V0..V9999, signed 16-bit
//   then        30,000  B0..B29999
//   then        1,250   F bits
//   then        4,000   D, signed 32-bit
//   then        4,000   R, signed 32-bit
//   then        4,000   L0..L999 (signed 16-bit), then S0..S499 (signed 32-bit)
//   then        4,000   S0..S999, signed 32-bit
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvo::save {

inline constexpr size_t kGlobalFileBytes = 78629;
inline constexpr size_t kGlobalChecksumOffset = 68625;
inline constexpr size_t kReadBitBytes = 65536;
inline constexpr size_t kSeenBitBytes = 2048;
inline constexpr size_t kReservedAreaBytes = 512;
inline constexpr size_t kEBitBytes = 125;
inline constexpr int kGCount = 100;
inline constexpr int kGlobalBCount = 10000;

inline constexpr size_t kHeaderBytes = 32768;
inline constexpr size_t kSlotBytesWithoutThumbnail = 100018;
inline constexpr int kLCount = 1000;
inline constexpr int kLTrailingSCount = 500;  // the copy of S0..S499 after L

// The global file as stored.
struct GlobalData {
  uint32_t reserved = 0;
  std::array<uint8_t, kReadBitBytes> readBits{};
  std::array<uint8_t, kSeenBitBytes> seenBits{};
  std::array<uint8_t, kReservedAreaBytes> reservedArea{};
  std::array<uint8_t, kEBitBytes> eBits{};
  std::array<int32_t, kGCount> g{};
  uint32_t checksum = 0;  // as read; the writer puts the computed one
  std::array<uint8_t, kGlobalBCount> globalB{};
};

// The variable banks of a slot as stored.
struct SlotBanks {
  std::array<int16_t, 10000> v{};
  std::array<uint8_t, 30000> b{};
  std::array<uint8_t, 1250> f{};
  std::array<int32_t, 1000> d{};
  std::array<int32_t, 1000> r{};
  std::array<int16_t, kLCount> l{};
  std::array<int32_t, kLTrailingSCount> sAfterL{};
  std::array<int32_t, 1000> s{};
};

// A slot file as stored: the header block kept raw (save_header.h reads
// and writes its texts), the thumbnail's pixels (0xAARRGGBB) and the banks.
struct SlotFile {
  std::array<uint8_t, kHeaderBytes> header{};
  std::vector<uint32_t> thumbnail;  // thumbW x thumbH
  SlotBanks banks;
};

// CRC-32 over `bytes` from `start`, table-driven, without final inversion.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t start = 0);

// The 78,629 bytes of the global file; the checksum is computed and put.
std::vector<uint8_t> EncodeGlobal(const GlobalData& data);
// False unless `bytes` is exactly one global file. The checksum is read,
// not judged: GlobalChecksumMatches says whether it is right.
[[nodiscard]] bool DecodeGlobal(std::span<const uint8_t> bytes, GlobalData* out);
bool GlobalChecksumMatches(std::span<const uint8_t> bytes);

// The size of a slot file made with a thumbnail of width x height.
size_t SlotFileBytes(int thumbWidth, int thumbHeight);
std::vector<uint8_t> EncodeSlot(const SlotFile& file);
// False unless `bytes` is exactly a slot file of that thumbnail size.
[[nodiscard]] bool DecodeSlot(std::span<const uint8_t> bytes, int thumbWidth, int thumbHeight,
                              SlotFile* out);

}  // namespace orvo::save
