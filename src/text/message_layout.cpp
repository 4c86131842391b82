// Laying out a message line into the page: name substitution, automatic
// line breaks, the cursor with its line-start rules and indentation, and the
// glyph items.
#include <algorithm>

#include "graphics/layers.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/cp932_chars.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/message_internal.h"
#include "text/message_window.h"

namespace orvo {

MessagePageRecord MessagePage;

namespace {

using cp932::CharBytes;
using cp932::CharCode;

constexpr uint16_t kFullWidthDollar = 0x8190;
constexpr uint16_t kFullWidthZero = 0x824F;
constexpr uint16_t kFullWidthSpace = 0x8140;
constexpr int kLargeGlyphFadeStep = 10;
// A page keeps at most this many glyphs rendered on demand (distinct code
// and size); further large glyphs are placed and draw nothing, so a page of
// size tags cannot take hundreds of megabytes.
constexpr size_t kMaxLargeGlyphs = 256;

struct ClassEntry {
  uint16_t code;
  int lineStartClass;
};
constexpr ClassEntry kLineStartClasses[] = {
    {0x8141, 2}, {0x8142, 2}, {0x8176, 2}, {0x8178, 2}, {0x817A, 2},  // 、。」』】
    {0x8145, 3}, {0x8148, 3}, {0x8149, 3}, {0x815B, 3}, {0x815C, 3},  // ・？！ー―
    {0x8160, 3}, {0x8163, 3}, {0x817C, 3},                            // ～…－
    {0x8158, 1}, {0x8340, 1}, {0x8342, 1}, {0x8344, 1}, {0x8346, 1},  // 々ァィゥェ
    {0x8348, 1}, {0x8362, 1}, {0x8383, 1}, {0x8385, 1}, {0x8387, 1},  // ォッャュョ
    {0x838E, 1}, {0x8395, 1}, {0x8396, 1}, {0x829F, 1}, {0x82A1, 1},  // ヮヵヶぁぃ
    {0x82A3, 1}, {0x82A5, 1}, {0x82A7, 1}, {0x82C1, 1}, {0x82E1, 1},  // ぅぇぉっゃ
    {0x82E3, 1}, {0x82E5, 1}, {0x82EC, 1},                            // ゅょゎ
};

// 「 『 （ 【 keep a line that starts with them at column 0 under indentation.
bool IsOpeningBracket(uint16_t c) {
  return c == 0x8175 || c == 0x8177 || c == 0x8169 || c == 0x8179;
}

// A name put into text: its brackets become full-width, so that a name can
// never open or close a tag.
std::string LiteralName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); i += CharBytes(name, i)) {
    if (name[i] == '[')
      out += "\x81\x6D";  // ［
    else if (name[i] == ']')
      out += "\x81\x6E";  // ］
    else
      out.append(name.substr(i, CharBytes(name, i)));
  }
  return out;
}

int TextSpeed() {
  if (MessageState.skip != 0) return kInstantSpeed;
  const int speed =
      MessagePage.speedOverride != 0 ? MessagePage.speedOverride : Variables.g[G::textSpeed];
  return std::clamp(speed, 0, kInstantSpeed);
}

// Text origin column of face-narrowed lines.
int FaceWidth() { return FaceLayer.layerCount > 0 ? FaceLayer.width : 0; }

// With the narrowing setting the face layer keeps the line length beside
// the face it shows (the full width again once it is gone).
int CharsPerLine() {
  const int32_t chars = Config.face.narrowsText != 0 && FaceLayer.messageLineLength > 0
                            ? FaceLayer.messageLineLength
                            : SystemFlags[S::charsPerLine];
  return std::max(1, chars);
}

bool Indent() { return Config.indentLines != 0; }

void NewLine() {
  MessagePage.row += 1;
  MessagePage.column = 0;
  if (MessagePage.row >= SystemFlags[S::rowsPerPage]) MessagePage.overfull = true;
}

void NewIndentedLine() {
  NewLine();
  if (Indent()) MessagePage.column = 2;
}

PageItem* AppendItem() {
  MessagePageRecord& page = MessagePage;
  if (page.count >= kMaxPageItems) return nullptr;
  PageItem& item = page.items[static_cast<size_t>(page.count++)];
  item = PageItem{};
  item.line = page.row;
  return &item;
}

// A large glyph of the page for (code, size): one already rendered, a new
// one, or -1 when the page has its fill or the font has no such glyph.
int32_t LargeGlyphFor(uint16_t code, int size) {
  std::vector<PageLargeGlyph>& glyphs = MessagePage.largeGlyphs;
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (glyphs[i].code == code && glyphs[i].glyph.size == size) return static_cast<int32_t>(i);
  if (glyphs.size() >= kMaxLargeGlyphs) return -1;
  PageLargeGlyph large;
  large.code = code;
  if (!RenderOnDemand(code, size, &large.glyph)) return -1;
  large.glyph.size = size;
  glyphs.push_back(std::move(large));
  return static_cast<int32_t>(glyphs.size() - 1);
}

bool Placeable(uint16_t code) { return code >= 32 && AtlasCellIndex(code) >= 0; }

// Whether the character at i of the rest of a line, placed from `column`,
// starts a new line first: past the line's end (the last character of the
// line may hang two units over when it must not begin a line), or at the
// last place of the line when it may begin one and the next may not.
bool WrapsBefore(std::string_view line, size_t i, int column, int limit) {
  const size_t next = i + CharBytes(line, i);
  const int cls = LineStartClass(CharCode(line, i));
  const int allowance = next >= line.size() && cls != 0 ? 2 : 0;
  if (next < line.size() && next + CharBytes(line, next) < line.size() && column + 2 == limit &&
      cls == 0 && LineStartClass(CharCode(line, next)) != 0)
    return true;
  return column >= limit + allowance;
}

// Units a character takes in the size mode of the page.
int ColumnUnits(size_t bytes) {
  static constexpr int kExtra[] = {0, 1, 2, 4};
  const int mode = MessagePage.sizeMode;
  return (bytes == 2 ? 2 : 1) + (mode >= 0 && mode <= 3 ? kExtra[mode] : 0);
}

// Kanji (with 々 〆 ヶ), katakana (with ー) or any other single character:
// what a ruby stands over.
int BaseKind(uint16_t c) {
  if (c == 0x8158 || c == 0x8159 || c == 0x8396 || (c >= 0x889F && c <= 0x9FFC) ||
      (c >= 0xE040 && c <= 0xEAA4))
    return 1;
  if ((c >= 0x8340 && c <= 0x8396) || c == 0x815B) return 2;
  return 0;
}

// Whether the base of a ruby, the run of characters of one kind that
// follows the ruby tag, would not end on the line the ruby starts on. A base
// that could not fit on any line is left where it is.
bool BaseWraps(std::string_view following) {
  const MessagePageRecord& page = MessagePage;
  const int limit = 2 * CharsPerLine();
  const int lineStart = Indent() ? 2 : 0;
  int column = page.column;
  const int kind = following.empty() ? 0 : BaseKind(CharCode(following, 0));
  for (size_t i = 0; i < following.size(); i += CharBytes(following, i)) {
    const uint16_t c = CharCode(following, i);
    if (c == '[' || c == '\\' || (i > 0 && (kind == 0 || BaseKind(c) != kind))) break;
    if (Indent() && column == 0 && !IsOpeningBracket(c)) column = 2;
    if (WrapsBefore(following, i, column, limit)) return page.column > lineStart;
    column += ColumnUnits(CharBytes(following, i));
  }
  return false;
}

}  // namespace

std::string SubstituteNames(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharBytes(text, i);
    const uint16_t c = CharCode(text, i);
    int which = -1;
    size_t taken = n;
    if (c == kFullWidthDollar && i + 4 <= text.size()) {
      const uint16_t digit = CharCode(text, i + 2);
      if (CharBytes(text, i + 2) == 2 && digit >= kFullWidthZero && digit <= kFullWidthZero + 3) {
        which = digit - kFullWidthZero;
        taken = 4;
      }
    } else if (c == '$' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      which = text[i + 1] - '0';
      taken = 2;
    }
    if (which >= 0)
      out += LiteralName(Registry.names[static_cast<size_t>(which)]);
    else
      out.append(text.substr(i, n));
    i += taken;
  }
  return out;
}

int LineStartClass(uint16_t code) {
  for (const ClassEntry& e : kLineStartClasses)
    if (e.code == code) return e.lineStartClass;
  return 0;
}

std::string BreakLineAutomatically(std::string_view line, bool indent, int charsPerLine) {
  const int start = indent ? 2 : 0;
  const int limit = 2 * std::max(1, charsPerLine);
  struct Placed {
    size_t at;  // offset in `out`
    int width;
    uint16_t code;
  };
  std::vector<Placed> sinceBreak;  // characters since the last break
  std::string out;
  int width = start;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '[') {
      const size_t end = cp932::TagEnd(line, i);
      if (end != std::string_view::npos) {
        out.append(line.substr(i, end + 1 - i));
        i = end + 1;
        continue;
      }
    }
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == 'N')) {
      out.append(line.substr(i, 2));
      i += 2;
      sinceBreak.clear();
      width = start;
      continue;
    }
    const size_t n = CharBytes(line, i);
    const uint16_t code = CharCode(line, i);
    sinceBreak.push_back({out.size(), static_cast<int>(n), code});
    out.append(line.substr(i, n));
    i += n;
    width += static_cast<int>(n);
    if (width <= limit) continue;
    // The break goes before the overflowing character; before one that may
    // not begin a line it goes further back, before the character ahead of
    // the run of such characters (a half-width one too), so that it starts
    // the new line. A break never leaves an empty line.
    size_t breakAt = sinceBreak.size() - 1;
    if (LineStartClass(code) != 0) {
      size_t k = breakAt;
      while (k > 0 && LineStartClass(sinceBreak[k - 1].code) != 0) --k;
      if (k > 1) breakAt = k - 1;
    }
    out.insert(sinceBreak[breakAt].at, "\\n");
    std::vector<Placed> moved(sinceBreak.begin() + static_cast<std::ptrdiff_t>(breakAt),
                              sinceBreak.end());
    width = start;
    for (Placed& p : moved) {
      p.at += 2;
      width += p.width;
    }
    sinceBreak = std::move(moved);
  }
  return out;
}

int32_t PageStartTotal() {
  return Variables.g[G::textSpeed] >= kInstantSpeed || MessageState.skip != 0 ? 0 : 255;
}

void StartAutoCountdown(int32_t bytes) {
  const int32_t v = MessageState.autoMode;
  if (v <= 0) return;
  MessageState.autoCountdown = (std::max(0, bytes) / 15 + 5) * (v + 1);
}

namespace layout {

void PlaceGlyph(uint16_t code, uint32_t colour, int32_t x, int speed, int32_t y) {
  if (!Placeable(code)) return;
  MessagePageRecord& page = MessagePage;
  PageItem* item = AppendItem();
  if (item == nullptr) return;
  int32_t fadeStep = 255;
  if (speed <= 254) {
    fadeStep = speed / 4 + 8;
    page.revealTotal += (255 - speed) / 3 + 2;
  }
  const bool hiragana = code >= kFirstHiragana && code < kFirstHiragana + kHiraganaCount;
  item->kind =
      hiragana ? PageItemKind::FirstHiragana + (code - kFirstHiragana) : PageItemKind::Glyph;
  item->character = code;
  item->colour = colour & 0xFFFFFF;
  item->x = x;
  item->y = y;
  item->row = page.row + 1;
  item->counter = page.revealTotal;
  item->fadeStep = fadeStep;
  item->effect = page.effect;
  page.currentStep = fadeStep;
}

void PlaceLargeGlyph(uint16_t code, uint32_t colour, int32_t x, int size, int32_t y, bool ruby) {
  if (!Placeable(code)) return;
  PageItem* item = AppendItem();
  if (item == nullptr) return;
  item->kind = PageItemKind::Glyph;
  item->character = code;
  item->colour = colour & 0xFFFFFF;
  item->x = x;
  item->y = y;
  item->row = 0;
  item->size = std::clamp(size, 1, kMaxLargeGlyphSize);
  item->counter = MessagePage.revealTotal;  // shows with the glyph before it
  item->fadeStep = kLargeGlyphFadeStep;
  item->effect = MessagePage.effect;
  item->ruby = ruby;
  item->largeGlyph = LargeGlyphFor(code, item->size);
}

PageItem* AppendControl(int32_t code, int32_t counter) {
  PageItem* item = AppendItem();
  if (item == nullptr) return nullptr;
  item->kind = PageItemKind::Control;
  item->code = code;
  item->counter = counter;
  // Glyphs after a wait take their counters from the wait on, as at the
  // start of a page; the pass stops at a waiting item, so counters counted
  // on from the text before it would hold them back for as long as that
  // text took.
  MessagePage.revealTotal = PageStartTotal();
  return item;
}

void PlaceRuby(std::string_view tagText, std::string_view following) {
  MessagePageRecord& page = MessagePage;
  // A base that would not fit on this line takes the ruby with it to the next.
  if (BaseWraps(following)) NewIndentedLine();
  const int pitch = SystemFlags[S::charPitch];
  const int column = Indent() && page.column == 0 ? 2 : page.column;
  const int size = Config.rubySize * 4 / 5;
  const int32_t y = page.row * SystemFlags[S::linePitch] - Config.rubyOffsetY + 12;
  const uint32_t colour = static_cast<uint32_t>(SystemFlags[S::messageColour]);
  for (size_t i = 1; i < tagText.size(); i += CharBytes(tagText, i)) {
    const uint16_t c = CharCode(tagText, i);
    if (c == ' ' || c == kFullWidthSpace) continue;
    const int32_t x = column * pitch / 2 + FaceWidth() + 5 * static_cast<int32_t>(i - 1);
    PlaceLargeGlyph(c, colour, x, size, y, true);
  }
}

}  // namespace layout

namespace {

// Lays out the line from the page's position to its end.
void LayOutLine(std::string_view line) {
  MessagePageRecord& page = MessagePage;
  const int limit = 2 * CharsPerLine();
  const int pitch = SystemFlags[S::charPitch];
  const int linePitch = SystemFlags[S::linePitch];
  const int fontSize = CellGeometry().fontSize;
  size_t i = page.position > 0 ? static_cast<size_t>(page.position - 1) : 0;
  while (i < line.size()) {
    if (line[i] == '[') {
      const size_t end = cp932::TagEnd(line, i);
      if (end == std::string_view::npos) {
        ++i;  // an unclosed "[" is dropped
        continue;
      }
      layout::RunTag(line.substr(i + 1, end - i - 1), line.substr(end + 1));
      i = end + 1;
      continue;
    }
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == 'N')) {
      NewLine();
      i += 2;
      continue;
    }
    const size_t n = CharBytes(line, i);
    const uint16_t c = CharCode(line, i);
    const size_t next = i + n;
    if (WrapsBefore(line, i, page.column, limit)) NewIndentedLine();
    if (Indent() && page.column == 0 && !IsOpeningBracket(c)) page.column = 2;
    const int speed = TextSpeed();
    const int32_t x = page.column * pitch / 2 + FaceWidth();
    const int32_t rowTop = page.row * linePitch;
    switch (page.sizeMode) {
      case 1:
        layout::PlaceLargeGlyph(c, page.colour, x, fontSize * 5 / 3, rowTop - fontSize * 2 / 3 + 12,
                                false);
        page.column += 1;
        break;
      case 2:
        layout::PlaceLargeGlyph(c, page.colour, x, fontSize * 2, rowTop - fontSize * 3 / 2 + 12,
                                false);
        page.column += 2;
        break;
      case 3:
        layout::PlaceLargeGlyph(c, page.colour, x, fontSize * 3, rowTop - fontSize * 5 / 2 + 12,
                                false);
        page.column += 4;
        break;
      default:
        layout::PlaceGlyph(c, page.colour, x, speed, rowTop + 12);
        break;
    }
    page.column += n == 2 ? 2 : 1;
    i = next;
  }
  page.position = static_cast<int32_t>(line.size()) + 1;
  if (Config.textWaitMode != 0)
    page.lengthSinceWait += static_cast<int32_t>(line.size());
  else
    StartAutoCountdown(static_cast<int32_t>(line.size()));
  NewIndentedLine();
  // Full-screen text keeps its click-wait icon at the start of the row
  // after the text. The icon is drawn relative to the window, so its place
  // counts from the text origin as the glyphs' do. The custom window (type
  // 2) keeps the place CHG_TW gave it, on its own picture.
  if (MessageWindow.type == 1) {
    const int32_t rowY = page.overfull ? page.row * (linePitch - 8) + 4 : page.row * linePitch + 12;
    SystemFlags[S::waitIconX] = SystemFlags[S::textOffsetX] + FaceWidth();
    SystemFlags[S::waitIconY] = SystemFlags[S::textOffsetY] + rowY;
  }
}

void LayOutPending() {
  MessagePageRecord& page = MessagePage;
  if (GameState.overlayScreen == OverlayScreen::None && SystemFlags[S::forcedAutoMode] != 0 &&
      MessageState.autoMode == 0) {
    MessageState.autoMode = SystemFlags[S::forcedAutoMode];
    MessageState.autoCountdown = SystemFlags[S::forcedAutoMode];
  }
  if (!page.pendingText.empty()) {
    page.lines.push_back(std::move(page.pendingText));
    page.pendingText.clear();
    page.position = 1;
    MessageState.typing = 1;
    if (SpeakerName.state == NameState::RemoveAtNextMessage) RemoveSpeakerName();
    if (TextSpeed() == kInstantSpeed) SetWindowShown(true);
    if (SystemFlags[S::messageWindowShown] == 0) OpenWindow(0);
  }
  if (page.lines.empty()) {
    MessageState.typing = 0;
    return;
  }
  std::string& last = page.lines.back();
  // A line laid out to its end already gains nothing, not even its line end
  // again (an empty message adds no blank row).
  if (page.position > static_cast<int32_t>(last.size())) return;
  if (Config.autoLineBreak == 1 && page.position == 1)
    last = BreakLineAutomatically(last, Indent(), CharsPerLine());
  LayOutLine(last);
}

}  // namespace

void ShowMessage(std::string_view text, uint32_t colour) {
  MessagePage.pendingText = std::string(text);
  MessagePage.colour = colour;
  LayOutPending();
}

void LayOutInstantly(uint32_t colour, const std::vector<std::string>& lines) {
  const int32_t speed = MessagePage.speedOverride;
  for (const std::string& line : lines) {
    MessagePage.speedOverride = kInstantSpeed;
    ShowMessage(line, colour);
  }
  MessagePage.speedOverride = speed;
  SpendPageEvents();
}

}  // namespace orvo
