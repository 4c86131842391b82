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
#include "text/message_tags.h"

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

void RunTag(std::string_view tagText) {
  if (tagText.empty()) return;
  if (tagText[0] == '~') {
    PlaceRuby(tagText);
    return;
  }
  const size_t space = tagText.find(' ');
  const std::string name = platform::UpperCaseCp932(tagText.substr(0, space));
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view{} : tagText.substr(space + 1);
  const std::vector<std::string_view> ops = SplitOperands(rest);
  MessagePageRecord& page = MessagePage;
  using namespace PageEventType;
  const MessageTag* tag = FindMessageTag(name);
  if (tag == nullptr) return;  // any other tag does nothing
  switch (tag->kind) {
    case MessageTagKind::Wait: {
      const std::string which = platform::UpperCaseCp932(Operand(ops, 0));
      AppendControl(which == "CV"   ? ControlCode::WaitVoice
                    : which == "SE" ? ControlCode::WaitSound
                                    : ControlCode::WaitVoiceOrSound,
                    1);
      break;
    }
    case MessageTagKind::StopEffects:
      AppendControl(ControlCode::StopEffects, 1);
      break;
    case MessageTagKind::Voice:
      AddEvent(Voice, Operand(ops, 0), 0, 0);
      break;
    case MessageTagKind::SoundEffect:
      AddEvent(SoundEffect, Operand(ops, 0), 0, 0);
      break;
    case MessageTagKind::Manpu:
      AddEvent(Manpu, Operand(ops, 0), Number(ops, 1), 0);
      break;
    case MessageTagKind::Background:
      AddEvent(Background, Operand(ops, 0), TransitionOperand(Number(ops, 1)), 0);
      break;
    case MessageTagKind::Face:
      AddEvent(Face, Operand(ops, 0), TransitionOperand(Number(ops, 1)), 0);
      break;
    case MessageTagKind::Sprite: {
      const int t = TransitionOperand(Number(ops, 2));
      AddEvent(Sprite, Operand(ops, 0), Number(ops, 1), t == 0 ? 4 : t);
      break;
    }
    case MessageTagKind::Name:
      AddEvent(Name, Operand(ops, 0), 0, 0);
      break;
    case MessageTagKind::WaitTime:
      AppendControl(ControlCode::WaitTime, Number(ops, 0));
      break;
    case MessageTagKind::NewPage:
      NewPageInsideMessage();
      break;
    case MessageTagKind::WaitClick:
      AppendControl(ControlCode::WaitClick, 1);
      break;
    case MessageTagKind::Mark:
      AppendControl(ControlCode::Mark, 1);
      break;
    case MessageTagKind::Speed:
      page.speedOverride = std::clamp(Number(ops, 0), 0, kInstantSpeed);
      break;
    case MessageTagKind::Effect:
      page.effect = Number(ops, 0);
      break;
    case MessageTagKind::Size: {
      const int32_t mode = Number(ops, 0);
      page.sizeMode = mode >= 0 && mode <= 3 ? mode : 0;
      break;
    }
    case MessageTagKind::Colour:
      page.colour = TagColour(platform::UpperCaseCp932(Operand(ops, 0)));
      break;
    default:
      break;  // FLASH and SHAKE are known and do nothing
  }
}

}  // namespace orvo::layout
