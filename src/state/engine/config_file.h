#pragma once
// The layout of _CONFIG.OVD as one table: each entry names a stored field, its
// place in the file and the GameConfig field that holds it. The reader, the
// writer and the text form of the config tool all walk this table, so an
// offset is written down once.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/engine/settings.h"

namespace orvo {

namespace ConfigFieldType {
enum : uint8_t {
  Heading,  // no bytes: a group title for the text form
  U8,
  I8,
  I16,
  U16,
  U32,
  Text,  // CP932, ends at a NUL or the end of its field
  Rect,  // four int16: x1, y1, x2, y2
};
}

// When a stored rectangle counts as present; some elements add a condition of
// their own (see ApplyConfigRules).
namespace PresenceRule {
enum : uint8_t { AllPositive, X1NonZero, X1Positive };
}

struct ConfigField {
  std::string_view key;  // name in the text form; "element" + number for screen elements
  uint16_t offset = 0;
  uint8_t type = ConfigFieldType::Heading;
  uint8_t count = 1;     // items
  uint8_t stride = 0;    // bytes from one item to the next; 0: packed
  uint8_t textSize = 0;  // bytes of one Text item
  uint8_t rule = PresenceRule::AllPositive;
  int16_t firstElement = -1;  // Rect items that are screen elements
  int32_t* (*numbers)(GameConfig&) = nullptr;
  uint32_t* (*words)(GameConfig&) = nullptr;
  std::string* (*texts)(GameConfig&) = nullptr;
  ScreenElement* (*rects)(GameConfig&) = nullptr;
  // Numbers: the largest value the engine can use when below what the type
  // holds (-1: the type's whole range). A stored value above it reads as 0.
  int32_t usableHigh = -1;
};

std::span<const ConfigField> ConfigFields();

// Bytes one item of a field takes in the file.
int ConfigItemSize(const ConfigField& field);
// The text-form key of item `index` of a field ("element32" for a screen
// element, else the field's key).
std::string ConfigItemKey(const ConfigField& field, int index);

// "KEY: VALUE is above USABLE, the largest the engine can use" for each
// number of `config` above its field's usable limit.
std::vector<std::string> UnusableConfigValues(GameConfig& config);

// Fills the fields the engine derives from stored ones (defaults, presence,
// sizes). ParseConfigFile calls it; the config tool calls it after reading
// the text form.
void ApplyConfigRules(GameConfig* config);

// The 4096-byte file holding the stored fields of `config`; every byte that is
// no field is zero.
std::vector<uint8_t> WriteConfigFile(const GameConfig& config);

}  // namespace orvo
