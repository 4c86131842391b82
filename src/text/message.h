#pragma once
// The message page: a message line of the script, after name substitution,
// laid out at once into a list of glyph and control items (Japanese
// line-start rules, indentation, automatic line breaks, ruby, tags), then
// revealed glyph by glyph as frames pass, with the tags' events firing when
// the reveal reaches them. Closing the page hands its text to the backlog.
//
// Text is CP932; widths are counted in half-width units (a full-width
// character is 2). Positions of items are pixels relative to the text origin
// (window position + text offset). Counters: a glyph shows once its counter
// falls below 256 and is fully drawn at 0; the page's current step is taken
// off every glyph counter each frame, 16 off a waiting control item's.
//
// The typing flag, skip and auto mode and the auto countdown are in
// MessageState (state/text/text_state.h).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/atlas.h"
#include "text/upcalls.h"

namespace orvo {

inline constexpr int kMaxPageItems = 2000;
inline constexpr int kPageEventSlots = 20;  // numbers 1..19; entry 0 is never used
inline constexpr int kInstantSpeed = 255;
inline constexpr int kUnsetStep = 100;

namespace PageItemKind {
enum : int32_t {
  Glyph = 0,          // its own glyph (atlas cell or large glyph)
  Control = 1,        // a wait or an event
  FirstHiragana = 2,  // 2..84: hiragana 0x829F + kind - 2, from the shared images
};
}

// Control items: codes 1..19 are event numbers, the rest waits.
namespace ControlCode {
enum : int32_t {
  WaitVoiceOrSound = 100,  // [U]
  WaitVoice = 101,         // [U CV]
  WaitSound = 102,         // [U SE]
  StopEffects = 103,       // [SEOFF]
  NewPage = 104,           // [P]
  WaitClick = 105,         // [=]
  WaitTime = 106,          // [W n]
  WaitManpu = 107,         // a manpu event once it ran
  Mark = 108,              // [|]
};
}

namespace PageEventType {
enum : int32_t { None = 0, Voice, SoundEffect, Manpu, Background, Face, Sprite, Name };
}

// Speaker name state.
namespace NameState {
enum : int32_t { None = 0, Shown = 1, RemoveAtNextMessage = 2 };
}

struct PageItem {
  int32_t kind = PageItemKind::Control;
  uint16_t character = 0;  // glyphs: the CP932 code
  int32_t code = 0;        // control items: ControlCode or an event number
  uint32_t colour = 0;     // 0xRRGGBB, the draw brightness
  int32_t x = 0, y = 0;
  int32_t row = 0;  // layout row + 1 for normal glyphs (placing an overfull page), 0 for large ones
  int32_t line = 0;  // layout row of every item
  int32_t size = 0;  // 0 normal; a large glyph's pixel size
  int32_t counter = 0;
  int32_t fadeStep = 0;
  int32_t effect = 0;  // appearance effect 0..6, 0 = the default (S23)
  bool ruby = false;
  int32_t largeGlyph = -1;  // index into MessagePage.largeGlyphs
  int stretchImage = -1;    // owned image handle, made when a stretching effect first draws it
};

// A glyph rendered on demand for the page (size tags, ruby).
struct PageLargeGlyph {
  uint16_t code = 0;
  LargeGlyph glyph;
};

struct PageEvent {
  int32_t type = PageEventType::None;
  int32_t first = 0, second = 0;
  std::string text;
};

struct MessagePageRecord {
  std::array<PageItem, kMaxPageItems> items{};
  int32_t count = 0;
  int32_t drawStart = 0;  // items before it are no longer drawn ([P])
  std::array<PageEvent, kPageEventSlots> events{};
  int32_t eventCount = 0;
  std::vector<PageLargeGlyph> largeGlyphs;

  std::string pendingText;         // handed over, not yet laid out
  std::vector<std::string> lines;  // the message texts of the page, in order
  int32_t position = 0;            // byte position (from 1) in the last line laid out up to
  int32_t column = 0, row = 0;     // layout cursor; column in half-width units
  uint32_t colour = 0xFFFFFF;      // of the current message
  int32_t revealTotal = 0;         // gives each new glyph its counter
  int32_t currentStep = kUnsetStep;
  bool overfull = false;
  int32_t speedOverride = 0, effect = 0, sizeMode = 0;  // [S], [E], [F] for the rest of the page
  int32_t voiceTimer = 0;                               // ms a [CV] voice is waited for by [U]
  int32_t lengthSinceWait = 0;                          // bytes laid out since the last wait
};
extern MessagePageRecord MessagePage;

struct SpeakerNameRecord {
  std::string recorded;  // the current speaker as the name lines recorded it (CP932)
  std::string text;      // the name drawn on the plate
  int32_t state = NameState::None;
  int softImage = -1;  // owned: the name drawn into the name image
  int image = -1;      // owned
};
extern SpeakerNameRecord SpeakerName;

// The four character names put in for "$0".."$3" and "＄０".."＄３" (the
// full-width forms first), everywhere they occur.
std::string SubstituteNames(std::string_view text);

// The names of the tags the layout knows, upper case ("~" is the ruby,
// written "[~text]"); any other tag does nothing.
std::span<const std::string_view> MessageTagNames();

// 0 when the character may begin a line; 1 (small kana, 々), 2 (closing
// punctuation and brackets) or 3 (marks and dashes) when it must not.
int LineStartClass(uint16_t code);

// Inserts the two characters "\n" where the line passes charsPerLine
// full-width characters (tags take no room), moving a break back over
// characters that may not begin a line.
std::string BreakLineAutomatically(std::string_view line, bool indent, int charsPerLine);

// A message line (after name substitution) in its colour: appended to the
// page and laid out; opens the window when it is hidden.
void ShowMessage(std::string_view text, uint32_t colour);
// The lines laid out at once, all shown (the backlog in the window, the
// configuration's sample text, a loaded page): their event tags are spent
// unrun, as the scene they were shown over is put back by other means.
void LayOutInstantly(uint32_t colour, const std::vector<std::string>& lines);
// The auto countdown for a message of `bytes`, when auto mode is on.
void StartAutoCountdown(int32_t bytes);

// One frame of the reveal and the draw of the page at the text opacity.
void DrawMessageText(int opacity);
// Every counter of the page to 0: all glyphs show, all waits end; the
// background, face, sprite and name tags not reached yet run first, in
// order, and voice and sound tags not reached stay unplayed.
void FinishTyping();
// The first waiting control item of the page gets counter 1.
void ShortenNextWait();

// Clears the page (its text goes to the backlog) and marks or removes the
// speaker name. The background, face, sprite and name tags the reveal has
// not reached run first, in order (a click or skip mode that closes the
// page early leaves the scene as the page means it); voice and sound tags
// not reached stay unplayed.
void CloseMessagePage();
// The same without running what the reveal has not reached: a new game or
// a new script starts over a scene of its own.
void DiscardMessagePage();
// The page cleared without handing it to the backlog or running what the
// reveal has not reached (the backlog in the window shows its entries there
// and puts the page back when it closes).
void ClearPageDisplay();
// The text with every "[...]" left out, character by character (a "[" that
// is a trail byte opens no tag; one without its "]" stays).
std::string WithoutTags(std::string_view text);
// What the backlog receives for the page lines: the text without tags and
// line marks, the scene descriptors and the speaker with the page's voices.
BacklogEntry MakeBacklogEntry(const std::vector<std::string>& lines, std::string_view speaker);

// The speaker plate's text: drawn from the atlas into the name image. An
// empty name removes it.
void SetSpeakerName(std::string_view name, uint32_t colour);
void RemoveSpeakerName();
// The name marked at the end of the last page goes now.
void RemoveMarkedSpeaker();
// The recorded speaker forgotten and the name removed (the common reset).
void ClearPendingName();

// The page's text from the draw start as laid out: characters in order, a
// line break between rows (CP932). Ruby is left out.
std::string PageText();

// Image handles of the page made again after a loss (the stretched glyphs
// remake theirs when next drawn; the name image from its soft image).
void RebuildMessageImages();
// The page, the speaker name and their images released (start-up reset).
void ResetMessagePage();

}  // namespace orvo
