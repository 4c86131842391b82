// Closing the page with its hand-off to the backlog, the speaker name, and
// the page's text as laid out.
#include <algorithm>

#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/cp932_chars.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/message_internal.h"
#include "text/text_draw.h"

namespace orvo {

// Ends a page of text and keeps the speaker's name. Closing runs the page's pending events,
// empties the items and the layout state in MessagePage, turns the page's lines into a backlog
// entry handed on through an upcall, and then removes or marks the name. What a caller does
// beforehand decides the outcome: events already spent do not run, and lines already cleared leave
// no entry. The name is drawn once into a soft image, from which its image handle is made, so the
// handle can be made again without redrawing.
SpeakerNameRecord SpeakerName;

namespace {

constexpr std::string_view kVoiceTagOpen = "[cv ";

// Covers only the first page.count items, so it has to run before the count is reset. AppendItem
// overwrites a reused slot, and a handle still in it would be lost.
void ReleaseItemImages() {
  MessagePageRecord& page = MessagePage;
  for (int i = 0; i < page.count; ++i) {
    PageItem& item = page.items[static_cast<size_t>(i)];
    platform::DeleteImageHandle(item.stretchImage);
    item.stretchImage = -1;
  }
}

// The search resumes where the replacement starts, so a run shrinks fully: three "\n" become two,
// then one. `to` must not contain `from`, or the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to);
}

// The line marks (a backslash and "n" or "N") left out, character by
// character: the trail byte 0x5C of a character (ソ, 表) before an "n" is
// no mark.
std::string WithoutLineMarks(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
      i += 2;
      continue;
    }
    const size_t n = cp932::CharBytes(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string BackgroundDescriptor() {
  if (SystemFlags[S::bgMode] == BgMode::Plain) return BgLayer.name;
  return BgLayer.name + "," + std::to_string(SystemFlags[S::bgZoom]) + "," +
         std::to_string(SystemFlags[S::bgTargetX]) + "," +
         std::to_string(SystemFlags[S::bgTargetY]);
}

// Slot names in order, then the last line: slots "a" and "b" with lastLine 3 give "a,b,3". No
// sprites give an empty string, without the number.
std::string SpriteDescriptor() {
  if (Sprites.count <= 0) return {};
  std::string out;
  for (int i = 0; i < std::min(Sprites.count, kLineUpMax); ++i) {
    if (i > 0) out += ",";
    out += Sprites.slots[static_cast<size_t>(i)].name;
  }
  return out + "," + std::to_string(Sprites.lastLine);
}

// The name image's size from the configuration (the game screen at most);
// a size the configuration leaves at 0 fits ten characters of the type-0
// pitch in one glyph cell's height.
void NameImageSize(int* width, int* height) {
  const AtlasGeometry g = CellGeometry();
  const int pitch = Config.textWindow[0].charPitch;
  const int maxW = std::max(1, ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : 1280);
  const int maxH = std::max(1, ScreenInfo.gameHeight > 0 ? ScreenInfo.gameHeight : 720);
  const int w =
      Config.namePlate.imageWidth > 0 ? Config.namePlate.imageWidth : 10 * pitch + g.cellWidth;
  const int h = Config.namePlate.imageHeight > 0 ? Config.namePlate.imageHeight : g.cellHeight;
  *width = std::clamp(w, 1, maxW);
  *height = std::clamp(h, 1, maxH);
}

// The soft image itself stays allocated, so that the next name of the same size can be drawn into
// it.
void ClearNameImage() {
  if (platform::SoftImage* image = platform::GetSoftImage(SpeakerName.softImage))
    std::fill(image->pixels.begin(), image->pixels.end(), 0u);
  platform::DeleteImageHandle(SpeakerName.image);
  SpeakerName.image = -1;
}

}  // namespace

// An unclosed "[" stays in the text as a character, whereas LayOutLine drops it.
std::string WithoutTags(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '[') {
      const size_t end = cp932::TagEnd(text, i);
      if (end != std::string_view::npos) {
        i = end + 1;
        continue;
      }
    }
    const size_t n = cp932::CharBytes(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

BacklogEntry MakeBacklogEntry(const std::vector<std::string>& lines, std::string_view speaker) {
  std::string joined;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0 && lines[k].empty()) continue;
    if (k > 0) joined += "\n";
    joined += lines[k];
  }
  // The voice tags come out with their names, character by character: a
  // "[" that is the trail byte of a character opens no tag.
  std::string voices, text;
  for (size_t i = 0; i < joined.size();) {
    if (std::string_view(joined).substr(i, kVoiceTagOpen.size()) == kVoiceTagOpen) {
      const size_t end = cp932::TagEnd(joined, i);
      if (end != std::string::npos) {
        if (!voices.empty()) voices += ",";
        voices += joined.substr(i + kVoiceTagOpen.size(), end - i - kVoiceTagOpen.size());
        i = end + 1;
        continue;
      }
    }
    const size_t n = cp932::CharBytes(joined, i);
    text.append(joined, i, n);
    i += n;
  }
  // A line holding only a voice tag is empty by now: "a", "[cv x]", "b" have become "a\n\nb", and
  // the spare break goes.
  ReplaceAll(text, "\n\n", "\n");
  BacklogEntry entry;
  // The marks include those BreakLineAutomatically put into the page's lines. They are dropped
  // without a break in their place, so only the breaks between messages remain.
  entry.text = WithoutTags(WithoutLineMarks(text));
  entry.background = BackgroundDescriptor();
  entry.sprites = SpriteDescriptor();
  // The comma is there without voices too: "Mia," for none, "Mia,v1,v2" for two.
  entry.speakerAndVoices = std::string(speaker) + "," + voices;
  return entry;
}

void CloseMessagePage() {
  // Must come first: the events are found through the items and the event table, which are emptied
  // below. The backlog entry also reads the background and sprites after this.
  RunPendingSceneEvents();
  MessagePageRecord& page = MessagePage;
  ReleaseItemImages();
  page.count = 0;
  page.largeGlyphs.clear();
  page.revealTotal = PageStartTotal();
  page.currentStep = kUnsetStep;
  page.eventCount = 0;
  page.drawStart = 0;
  page.row = page.column = 0;
  page.speedOverride = page.effect = page.sizeMode = 0;
  page.overfull = false;
  GameState.pageClickMark = 0;
  MessageState.typing = 0;

  if (SystemFlags[S::playContext] != PlayContext::NoGame &&
      GameState.gameMode != GameMode::Battle && !page.lines.empty()) {
    const BacklogEntry entry = MakeBacklogEntry(page.lines, SpeakerName.recorded);
    // A page of nothing but tags leaves no text and adds no entry.
    if (!entry.text.empty()) CallUp(TextUpcalls.addBacklogEntry, entry);
  }
  page.lines.clear();
  page.position = 0;

  // A marked name stays until LayOutPending takes the next text or RemoveMarkedSpeaker is called.
  // A SetSpeakerName in between sets the state back to Shown, so the new name survives that
  // message.
  if (SpeakerName.state != NameState::None) {
    if (Config.plainSpeakerName == 0 && SystemFlags[S::removeNameAtPageEnd] != 1)
      SpeakerName.state = NameState::RemoveAtNextMessage;
    else
      RemoveSpeakerName();
  }
}

// With the lines cleared before the close, the page leaves no backlog entry, and its spent events
// change nothing in the scene.
void ClearPageDisplay() {
  SpendPageEvents();
  MessagePage.lines.clear();
  CloseMessagePage();
}

// Unlike ClearPageDisplay, keeps the lines, so the page can still enter the backlog.
void DiscardMessagePage() {
  SpendPageEvents();
  CloseMessagePage();
}

void SetSpeakerName(std::string_view name, uint32_t colour) {
  if (name.empty()) {
    RemoveSpeakerName();
    return;
  }
  int width = 0, height = 0;
  NameImageSize(&width, &height);
  platform::SoftImage* image = platform::GetSoftImage(SpeakerName.softImage);
  if (image == nullptr || image->width != width || image->height != height) {
    platform::DeleteSoftImage(SpeakerName.softImage);
    SpeakerName.softImage = platform::CreateSoftImage(width, height, true);
    image = platform::GetSoftImage(SpeakerName.softImage);
  }
  // A reused image still holds the previous name's pixels.
  ClearNameImage();
  SpeakerName.text = std::string(name);
  SpeakerName.state = NameState::Shown;
  if (image == nullptr) return;
  const int pitch = Config.textWindow[0].charPitch;
  const int length = static_cast<int>(name.size());
  // The length is in bytes, each half a pitch wide, so a quarter pitch per byte is half the text.
  // Width 300, pitch 24 and four full-width characters (8 bytes) give 150 - 48 - 12 = 90.
  const int x = Config.centreSpeakerName != 0 ? width / 2 - length * pitch / 4 - pitch / 2 : 0;
  (void)DrawTextInto(*image, name, x, 0, colour, pitch);
  SpeakerName.image = platform::MakeImageHandle(SpeakerName.softImage);
}

// Leaves `recorded` alone, since CloseMessagePage names the backlog entry from it;
// ClearPendingName empties that as well.
void RemoveSpeakerName() {
  SpeakerName.state = NameState::None;
  SpeakerName.text.clear();
  ClearNameImage();
}

void RemoveMarkedSpeaker() {
  if (SpeakerName.state == NameState::RemoveAtNextMessage) RemoveSpeakerName();
}

void ClearPendingName() {
  SpeakerName.recorded.clear();
  RemoveSpeakerName();
}

std::string PageText() {
  const MessagePageRecord& page = MessagePage;
  std::string out;
  int32_t line = -1;
  for (int i = std::max(0, page.drawStart); i < page.count; ++i) {
    const PageItem& item = page.items[static_cast<size_t>(i)];
    if (item.kind == PageItemKind::Control || item.ruby) continue;
    // Any change of row gives one break, so glyphs on rows 0 and 2 are not parted by a blank line.
    if (line >= 0 && item.line != line) out += "\n";
    line = item.line;
    cp932::AppendCode(out, item.character);
  }
  return out;
}

void RebuildMessageImages() {
  ReleaseItemImages();
  platform::DeleteImageHandle(SpeakerName.image);
  SpeakerName.image = platform::MakeImageHandle(SpeakerName.softImage);
}

// The handles go before the records are replaced, as the fresh records no longer know them. No
// event runs and no backlog entry is made.
void ResetMessagePage() {
  ReleaseItemImages();
  platform::DeleteImageHandle(SpeakerName.image);
  platform::DeleteSoftImage(SpeakerName.softImage);
  MessagePage.count = 0;
  MessagePage = MessagePageRecord{};
  SpeakerName = SpeakerNameRecord{};
}

}  // namespace orvo
