// The tags of a message: the text between "[" and "]". A tag's name is
// compared in upper case and followed by a space and its operands,
// separated by commas. Event tags (voice, sound, manpu, background, face,
// sprite, name) are kept in the page's event table and fire when the reveal
// reaches them; waits become control items; the rest change the layout.
#include <algorithm>
#include <string>
#include <vector>

#include "archive/fields/sub.h"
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

}  // namespace

void RunTag(std::string_view tagText, std::string_view following) {
  if (tagText.empty()) return;
  if (tagText[0] == '~') {
    PlaceRuby(tagText, following);
    return;
  }
  const size_t space = tagText.find(' ');
  const std::string name = platform::UpperCaseCp932(tagText.substr(0, space));
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view{} : tagText.substr(space + 1);
  const std::vector<std::string_view> ops = SplitOperands(rest);
  MessagePageRecord& page = MessagePage;
  using namespace PageEventType;
  if (name == "U") {
    const std::string which = platform::UpperCaseCp932(Operand(ops, 0));
    AppendControl(which == "CV"   ? ControlCode::WaitVoice
                  : which == "SE" ? ControlCode::WaitSound
                                  : ControlCode::WaitVoiceOrSound,
                  1);
  } else if (name == "SEOFF") {
    AppendControl(ControlCode::StopEffects, 1);
  } else if (name == "CV") {
    AddEvent(Voice, Operand(ops, 0), 0, 0);
  } else if (name == "SE") {
    AddEvent(SoundEffect, Operand(ops, 0), 0, 0);
  } else if (name == "MANP") {
    AddEvent(Manpu, Operand(ops, 0), Number(ops, 1), 0);
  } else if (name == "BG") {
    AddEvent(Background, Operand(ops, 0), TransitionOperand(Number(ops, 1)), 0);
  } else if (name == "FACE") {
    AddEvent(Face, Operand(ops, 0), TransitionOperand(Number(ops, 1)), 0);
  } else if (name == "SPR") {
    const int t = TransitionOperand(Number(ops, 2));
    AddEvent(Sprite, Operand(ops, 0), Number(ops, 1), t == 0 ? 4 : t);
  } else if (name == "NAME") {
    AddEvent(Name, Operand(ops, 0), 0, 0);
  } else if (name == "W") {
    AppendControl(ControlCode::WaitTime, Number(ops, 0));
  } else if (name == "P") {
    NewPageInsideMessage();
  } else if (name == "=") {
    AppendControl(ControlCode::WaitClick, 1);
  } else if (name == "|") {
    AppendControl(ControlCode::Mark, 1);
  } else if (name == "S") {
    page.speedOverride = std::clamp(Number(ops, 0), 0, kInstantSpeed);
  } else if (name == "E") {
    page.effect = Number(ops, 0);
  } else if (name == "F") {
    const int32_t mode = Number(ops, 0);
    page.sizeMode = mode >= 0 && mode <= 3 ? mode : 0;
  } else if (name == "C") {
    page.colour = TagColour(platform::UpperCaseCp932(Operand(ops, 0)));
  }
  // FLASH and SHAKE are known and do nothing, like any other tag.
}

}  // namespace orvo::layout
