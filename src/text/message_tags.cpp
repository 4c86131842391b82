// The tags of a message: the text between "[" and "]". A tag's name is
// compared in upper case and followed by a space and its operands,
// separated by commas. Event tags (voice, sound, manpu, background, face,
// sprite, name) are kept in the page's event table and fire when the reveal
// reaches them; waits become control items; the rest change the layout.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "fields/line_fields.h"
#include "platform/files/ov_archive.h"
#include "text/message_internal.h"

namespace orvo::layout {

namespace {

std::vector<std::string_view> SplitOperands(std::string_view text) {
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    out.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) return out;
    from = comma + 1;
  }
}

std::string_view Operand(const std::vector<std::string_view>& ops, size_t n) {
  return n < ops.size() ? ops[n] : std::string_view{};
}

int32_t Number(const std::vector<std::string_view>& ops, size_t n) {
  return ParseNumber(Operand(ops, n));
}

// A transition number as the scripts write it: up to 128 an effect number,
// more a cross-fade in milliseconds (stored as ms / 100 + 127, at most 255).
int TransitionOperand(int32_t n) {
  if (n <= 128) return n;
  return std::min(255, n / 100 + 127);
}

void AddEvent(int32_t type, std::string_view text, int32_t first, int32_t second) {
  MessagePageRecord& page = MessagePage;
  const int number = page.eventCount + 1;
  if (number >= kPageEventSlots) return;  // 19 events a page; the rest are dropped
  if (AppendControl(number, 1) == nullptr) return;
  page.eventCount = number;
  PageEvent& e = page.events[static_cast<size_t>(number)];
  e.type = type;
  e.text = std::string(text);
  e.first = first;
  e.second = second;
}

// Three hexadecimal digits, red first; a digit d gives d x 16, anything
// else (a missing digit too) 255.
uint32_t TagColour(std::string_view digits) {
  uint32_t colour = 0;
  for (size_t i = 0; i < 3; ++i) {
    int value = 255;
    if (i < digits.size()) {
      const char c = digits[i];
      if (c >= '0' && c <= '9') value = (c - '0') * 16;
      if (c >= 'A' && c <= 'F') value = (c - 'A' + 10) * 16;
    }
    colour = colour << 8 | static_cast<uint32_t>(value);
  }
  return colour;
}

void NewPageInsideMessage() {
  MessagePageRecord& page = MessagePage;
  page.row = 0;
  page.column = 0;
  page.speedOverride = 0;
  AppendControl(ControlCode::NewPage, 1);
}

using Operands = std::vector<std::string_view>;

struct TagHandler {
  std::string_view name;  // upper case
  void (*run)(const Operands& ops);
};

void Nothing(const Operands&) {}

// Every tag the layout knows, by name; the ruby ("[~text]") is told by its
// first character before the table.
constexpr TagHandler kTags[] = {
    {"U",
     [](const Operands& ops) {
       const std::string which = platform::UpperCaseCp932(Operand(ops, 0));
       AppendControl(which == "CV"   ? ControlCode::WaitVoice
                     : which == "SE" ? ControlCode::WaitSound
                                     : ControlCode::WaitVoiceOrSound,
                     1);
     }},
    {"SEOFF", [](const Operands&) { AppendControl(ControlCode::StopEffects, 1); }},
    {"CV", [](const Operands& ops) { AddEvent(PageEventType::Voice, Operand(ops, 0), 0, 0); }},
    {"SE",
     [](const Operands& ops) { AddEvent(PageEventType::SoundEffect, Operand(ops, 0), 0, 0); }},
    {"MANP",
     [](const Operands& ops) {
       AddEvent(PageEventType::Manpu, Operand(ops, 0), Number(ops, 1), 0);
     }},
    {"BG",
     [](const Operands& ops) {
       AddEvent(PageEventType::Background, Operand(ops, 0), TransitionOperand(Number(ops, 1)), 0);
     }},
    {"FACE",
     [](const Operands& ops) {
       AddEvent(PageEventType::Face, Operand(ops, 0), TransitionOperand(Number(ops, 1)), 0);
     }},
    {"SPR",
     [](const Operands& ops) {
       const int t = TransitionOperand(Number(ops, 2));
       AddEvent(PageEventType::Sprite, Operand(ops, 0), Number(ops, 1), t == 0 ? 4 : t);
     }},
    {"NAME", [](const Operands& ops) { AddEvent(PageEventType::Name, Operand(ops, 0), 0, 0); }},
    {"W", [](const Operands& ops) { AppendControl(ControlCode::WaitTime, Number(ops, 0)); }},
    {"P", [](const Operands&) { NewPageInsideMessage(); }},
    {"=", [](const Operands&) { AppendControl(ControlCode::WaitClick, 1); }},
    {"|", [](const Operands&) { AppendControl(ControlCode::Mark, 1); }},
    {"S",
     [](const Operands& ops) {
       MessagePage.speedOverride = std::clamp(Number(ops, 0), 0, kInstantSpeed);
     }},
    {"E", [](const Operands& ops) { MessagePage.effect = Number(ops, 0); }},
    {"F",
     [](const Operands& ops) {
       const int32_t mode = Number(ops, 0);
       MessagePage.sizeMode = mode >= 0 && mode <= 3 ? mode : 0;
     }},
    {"C",
     [](const Operands& ops) {
       MessagePage.colour = TagColour(platform::UpperCaseCp932(Operand(ops, 0)));
     }},
    // Known, and they do nothing.
    {"FLASH", &Nothing},
    {"SHAKE", &Nothing},
};

constexpr std::string_view kRubyTag = "~";

constexpr auto kTagNames = [] {
  std::array<std::string_view, std::size(kTags) + 1> names{};
  names[0] = kRubyTag;
  for (size_t i = 0; i < std::size(kTags); ++i) names[i + 1] = kTags[i].name;
  return names;
}();

}  // namespace

void RunTag(std::string_view tagText, std::string_view following) {
  if (tagText.empty()) return;
  if (tagText.substr(0, 1) == kRubyTag) {
    PlaceRuby(tagText, following);
    return;
  }
  const size_t space = tagText.find(' ');
  const std::string name = platform::UpperCaseCp932(tagText.substr(0, space));
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view{} : tagText.substr(space + 1);
  for (const TagHandler& tag : kTags) {
    if (tag.name != name) continue;
    tag.run(SplitOperands(rest));
    return;
  }
  // Any other tag, and an empty one, does nothing.
}

}  // namespace orvo::layout

namespace orvo {

std::span<const std::string_view> MessageTagNames() { return layout::kTagNames; }

}  // namespace orvo
