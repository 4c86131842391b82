#pragma once
// Compiled script images and the four resident script slots.
//
// Image layout (little-endian):
//   0   u32  payload size (image size - 16)
//   4   u32  codeSize
//   8   u16  stringCount
//   10  u16  labelCount
//   12  u16  sourceLineCount (lines of the source as read)
//   14  u16  0
//   16  code[codeSize]            instructions, then one closing 0 byte
//   ..  u16 labelOffsets[labelCount]
//   ..  stringCount NUL-terminated strings, then labelCount label names
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvo {

inline constexpr int kScriptSlotCount = 4;
inline constexpr uint32_t kMaxCodeSize = 60000;
inline constexpr int kMaxLabels = 256;
// Blocks nest at most this deep: the compiler refuses more, the interpreter
// and a save slot keep this many.
inline constexpr int kMaxBlockDepth = 10;
inline constexpr size_t kImageHeaderSize = 16;
// The largest script image the engine loads (an archive entry above it is
// refused before anything is allocated); the compiler keeps its images below.
inline constexpr uint32_t kMaxScriptImageBytes = 64u << 20;

struct ScriptImageHeader {
  uint32_t payloadSize = 0;
  uint32_t codeSize = 0;
  uint16_t stringCount = 0;
  uint16_t labelCount = 0;
  uint16_t sourceLineCount = 0;
};

struct ScriptSlot {
  std::vector<uint8_t> code;  // kMaxCodeSize bytes once allocated
  uint32_t codeSize = 0;
  std::vector<std::string> strings;     // CP932, index = `str` operand
  std::vector<std::string> labelNames;  // index = label index
  std::array<uint16_t, kMaxLabels> labelOffsets{};
  uint32_t pc = 0;
  int32_t currentLine = 0;
  // A new number whenever code or codeSize change; what the interpreter
  // keeps about the code (instruction starts, decoded instructions) holds
  // while it stays. 0: never marked, nothing is kept.
  uint64_t codeVersion = 0;
};

extern std::array<ScriptSlot, kScriptSlotCount> ScriptSlots;

// The readable bytes of a slot's code: codeSize, never more than the area
// holds.
inline uint32_t CodeLimit(const ScriptSlot& slot) {
  return slot.codeSize <= slot.code.size() ? slot.codeSize
                                           : static_cast<uint32_t>(slot.code.size());
}

// Every change of a slot's code or codeSize goes through UnpackImage or
// AllocateScriptSlots, or is followed by this call.
void MarkCodeChanged(ScriptSlot& slot);

// Gives every slot its code area (start-up).
void AllocateScriptSlots();

[[nodiscard]] bool ReadImageHeader(std::span<const uint8_t> image, ScriptImageHeader* header);

// Unpacks an image into a slot. Refuses (false, slot unchanged, *error set)
// an image whose code exceeds 60000 bytes, whose label count exceeds 256, or
// whose tables or strings do not lie inside the image.
[[nodiscard]] bool UnpackImage(std::span<const uint8_t> image, ScriptSlot& slot,
                               std::string* error);

}  // namespace orvo
