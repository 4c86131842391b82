/*
 * Turns a compiled script image into the contents of a script slot. Sizes and strings are first
 * checked against the image, and the slot is written only after the last check, so a refused image
 * leaves the slot's script as it was. Both filling and unpacking a slot draw a new code number
 * from one counter shared by all slots.
 */
#include "script/image/image.h"
#include "platform/files/byte_order.h"

#include <cstring>

namespace orvo {

std::array<ScriptSlot, kScriptSlotCount> ScriptSlots;

// Counting up before use makes the first number 1, which leaves 0 for slots never marked.
static uint64_t lastCodeVersion = 0;

void MarkCodeChanged(ScriptSlot& slot) { slot.codeVersion = ++lastCodeVersion; }

void AllocateScriptSlots() {
  for (auto& slot : ScriptSlots) {
    slot.code.assign(kMaxCodeSize, 0);
    slot.codeSize = 0;
    slot.strings.clear();
    slot.labelNames.clear();
    slot.labelOffsets.fill(0);
    slot.pc = 0;
    slot.currentLine = 0;
    MarkCodeChanged(slot);
  }
}

bool ReadImageHeader(std::span<const uint8_t> image, ScriptImageHeader* header) {
  if (image.size() < kImageHeaderSize) return false;
  header->payloadSize = Le32(&image[0]);
  header->codeSize = Le32(&image[4]);
  header->stringCount = Le16(&image[8]);
  header->labelCount = Le16(&image[10]);
  header->sourceLineCount = Le16(&image[12]);
  return true;
}

bool UnpackImage(std::span<const uint8_t> image, ScriptSlot& slot, std::string* error) {
  ScriptImageHeader h;
  if (!ReadImageHeader(image, &h)) {
    *error = "image shorter than its 16-byte header";
    return false;
  }
  if (h.codeSize > kMaxCodeSize) {
    *error = "code of " + std::to_string(h.codeSize) + " bytes exceeds 60000";
    return false;
  }
  if (h.labelCount > kMaxLabels) {
    *error = std::to_string(h.labelCount) + " labels exceed 256";
    return false;
  }
  // With codeSize 100 and 2 labels, the label table starts at 116 and the strings at 120.
  const size_t labelTable = kImageHeaderSize + h.codeSize;
  const size_t stringsStart = labelTable + 2 * size_t{h.labelCount};
  if (stringsStart > image.size()) {
    *error = "code or label table passes the end of the image";
    return false;
  }
  std::vector<std::string> texts;
  texts.reserve(size_t{h.stringCount} + h.labelCount);
  size_t pos = stringsStart;
  for (size_t i = 0; i < size_t{h.stringCount} + h.labelCount; ++i) {
    // pos equals the image size when the previous terminator was the last byte, so it is tested
    // before the image is indexed.
    const void* nul =
        pos < image.size() ? std::memchr(&image[pos], 0, image.size() - pos) : nullptr;
    if (!nul) {
      *error = "string " + std::to_string(i) + " passes the end of the image";
      return false;
    }
    const size_t end = static_cast<const uint8_t*>(nul) - image.data();
    texts.emplace_back(reinterpret_cast<const char*>(&image[pos]), end - pos);
    pos = end + 1;
  }

  if (slot.code.size() < kMaxCodeSize) slot.code.assign(kMaxCodeSize, 0);
  std::memcpy(slot.code.data(), &image[kImageHeaderSize], h.codeSize);
  // Past the code the area reads as zero, so a run off the end meets the
  // closing 0 rather than the previous script.
  std::memset(slot.code.data() + h.codeSize, 0, kMaxCodeSize - h.codeSize);
  // pc and currentLine keep their old values here; only code, labels and strings are replaced.
  slot.codeSize = h.codeSize;
  MarkCodeChanged(slot);
  slot.labelOffsets.fill(0);
  for (size_t i = 0; i < h.labelCount; ++i) slot.labelOffsets[i] = Le16(&image[labelTable + 2 * i]);
  // texts holds the strings first and the label names after them: with 3 strings and 2 labels,
  // entries 0 to 2 go here and 3 to 4 become names.
  slot.strings.assign(std::make_move_iterator(texts.begin()),
                      std::make_move_iterator(texts.begin() + h.stringCount));
  slot.labelNames.assign(std::make_move_iterator(texts.begin() + h.stringCount),
                         std::make_move_iterator(texts.end()));
  return true;
}

}  // namespace orvo
