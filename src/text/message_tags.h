#pragma once
// The tags a message may hold ("[" name, a space, operands separated by
// commas, "]"), as one table: the message layout runs them by it, and
// orvo lint checks the tags of every message against it.
#include <cstdint>
#include <string_view>

namespace orvo {

namespace MessageTagKind {
enum : uint8_t {
  Wait = 0,     // U, U CV, U SE
  StopEffects,  // SEOFF
  Voice,        // CV name
  SoundEffect,  // SE name
  Manpu,        // MANP name, slot
  Background,   // BG name, transition
  Face,         // FACE name, transition
  Sprite,       // SPR name, slot, transition
  Ignored,      // FLASH, SHAKE
  Name,         // NAME name
  WaitTime,     // W ms
  NewPage,      // P
  WaitClick,    // =
  Mark,         // |
  Speed,        // S n
  Effect,       // E n
  Size,         // F n
  Colour,       // C rgb
};
}

struct MessageTag {
  std::string_view name;  // upper case; "~" (ruby) is matched by its first character
  uint8_t kind;
  // Operands, one letter each: t a name, n a number, x three hexadecimal
  // digits, w an optional word.
  std::string_view operands;
};

inline constexpr MessageTag kMessageTags[] = {
    {"U", MessageTagKind::Wait, "w"},       {"SEOFF", MessageTagKind::StopEffects, ""},
    {"CV", MessageTagKind::Voice, "t"},     {"SE", MessageTagKind::SoundEffect, "t"},
    {"MANP", MessageTagKind::Manpu, "tn"},  {"BG", MessageTagKind::Background, "tn"},
    {"FACE", MessageTagKind::Face, "tn"},   {"SPR", MessageTagKind::Sprite, "tnn"},
    {"FLASH", MessageTagKind::Ignored, ""}, {"SHAKE", MessageTagKind::Ignored, ""},
    {"NAME", MessageTagKind::Name, "t"},    {"W", MessageTagKind::WaitTime, "n"},
    {"P", MessageTagKind::NewPage, ""},     {"=", MessageTagKind::WaitClick, ""},
    {"|", MessageTagKind::Mark, ""},        {"S", MessageTagKind::Speed, "n"},
    {"E", MessageTagKind::Effect, "n"},     {"F", MessageTagKind::Size, "n"},
    {"C", MessageTagKind::Colour, "x"},
};

// The tag of an upper-cased name, or nullptr: any other tag does nothing.
constexpr const MessageTag* FindMessageTag(std::string_view upperName) {
  for (const MessageTag& t : kMessageTags) {
    if (t.name == upperName) return &t;
  }
  return nullptr;
}

}  // namespace orvo
