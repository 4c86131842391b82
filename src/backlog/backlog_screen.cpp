// The backlog screen: the recorded pages as a list of wrapped lines over a
// backdrop, the visible rows drawn into one text image, with a scroll column
// (bar, thumb, arrows), an exit button and a voice mark beside each row that
// has a voice. Positions are game-screen pixels; drawing adds the origin.
//
// Layout (Config.backlog): the column's top-left (columnX, columnY); thumb
// top, travel limit and arrow rows relative to the column's y; thumb and
// arrow x relative to its x; the text area's size and place; the line height
// (0 means 40); the voice marks' x; empty lines put before every entry.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "backlog/backlog.h"
#include "graphics/upcalls.h"
#include "platform/files/cp932.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "sound/effects.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "system/system_settings.h"
#include "text/message.h"
#include "text/message_window.h"
#include "text/text_draw.h"

namespace orvo {

// Besides what is shown, this holds the image handles the screen owns. -1 means no handle, and
// CloseBacklogScreen is where they are given back.
BacklogScreenState BacklogScreen;

namespace {

// The system parts in SystemParts.backlogParts.
namespace Part {
// The values are indexes into SystemParts.backlogParts, so their order has to match the order in
// which the parts are stored there.
enum : int { Bar, Thumb, Up, UpHover, Down, DownHover, Voice, VoiceHover, Exit, ExitHover, Line };
}

namespace Hover {
// Values from FirstVoice up carry a row number: 13 is the voice mark of row 3. New fixed targets
// must therefore stay below 10.
enum : int32_t { None = 0, Up = 1, Down = 2, Bar = 3, Exit = 4, FirstVoice = 10 };
}

constexpr int kOpenSound = 5, kCloseSound = 6;

const WindowPicture& Picture(int part) {
  return SystemParts.backlogParts[static_cast<size_t>(part)];
}

// Frees both handles and resets them to -1, so calling it again for the same pair does nothing.
void Release(int* soft, int* image) {
  if (*image >= 0) platform::DeleteImageHandle(*image);
  if (*soft >= 0) platform::DeleteSoftImage(*soft);
  *soft = *image = -1;
}

int ThumbTravel() { return Config.backlog.thumbLimit - Config.backlog.thumbTop; }
int LineCount() { return static_cast<int>(BacklogScreen.lines.size()); }

// Rebuilds what depends on the scroll position: the first line, the text image, the voices by row
// and the thumb. It has to run after a change to Backlog.step or to the lines, since drawing and
// hit tests read its results.
void Redraw() {
  BacklogScreenState& s = BacklogScreen;
  platform::SoftImage* image = platform::GetSoftImage(s.textSoft);
  s.rowVoices.assign(static_cast<size_t>(std::max(s.visibleRows, 0)), std::string());
  const int count = LineCount();
  // Step 1 shows the newest lines at the bottom. With 50 lines and 10 rows, step 1 gives top 40,
  // step 5 gives 36, and from step 41 on the top stays at 0.
  s.top = std::max(0, count + 1 - s.visibleRows - Backlog.step);
  if (image) {
    // Zero is fully transparent, which lets the backdrop show between the letters.
    std::fill(image->pixels.begin(), image->pixels.end(), 0u);
    const uint32_t colour = static_cast<uint32_t>(SystemFlags[S::TextColour(4)]);
    const int pitch = Config.textWindow[0].charPitch;
    for (int r = 0; r < s.visibleRows && s.top + r < count; ++r) {
      std::string_view line = s.lines[static_cast<size_t>(s.top + r)];
      if (line.empty()) continue;
      // BuildBacklogLines puts ">" in front of its speaker lines; other lines are drawn as plain
      // text.
      if (line[0] != '>') {
        (void)DrawTextInto(*image, line, 0, r * s.lineHeight, colour, pitch);
        continue;
      }
      // The separator goes into the row above the speaker, so the first two rows get none. With a
      // line height of 40, row 3 has it from y = 96.
      if (r > 1) {
        const platform::SoftImage* rule = platform::GetSoftImage(Picture(Part::Line).softImage);
        if (rule) {
          for (int y = 0; y < rule->height; ++y) {
            const int ty = (r - 1) * s.lineHeight + 16 + y;
            // The rule may reach past the text image, so its rows are clipped here and its columns
            // by the loop condition below.
            if (ty < 0 || ty >= image->height) continue;
            for (int x = 0; x < rule->width && x < image->width; ++x)
              image->at(x, ty) = rule->at(x, y);
          }
        }
      }
      line.remove_prefix(1);
      // What remains is "speaker,voice,voice". Either side may be empty: a line can have voices
      // without a speaker, or a speaker without voices.
      const size_t comma = line.find(',');
      const std::string_view speaker = line.substr(0, comma);
      if (!speaker.empty()) (void)DrawTextInto(*image, speaker, 0, r * s.lineHeight, colour, pitch);
      if (comma == std::string_view::npos) continue;
      std::string_view names = line.substr(comma + 1);
      // The first voice belongs to the speaker's row and further ones to the rows below: "A,v1,v2"
      // in row 3 puts v1 in row 3 and v2 in row 4. Names that fall below the last visible row are
      // dropped.
      for (int row = r;; ++row) {
        const size_t next = names.find(',');
        if (row < s.visibleRows) s.rowVoices[static_cast<size_t>(row)] = names.substr(0, next);
        if (next == std::string_view::npos) break;
        names.remove_prefix(next + 1);
      }
    }
  }
  // The drawable image is made anew from the changed soft image; the old handle is deleted first
  // so that scrolling does not pile up handles.
  if (s.text >= 0) platform::DeleteImageHandle(s.text);
  s.text = s.textSoft >= 0 ? platform::MakeImageHandle(s.textSoft) : -1;
  const int scrollable = count - s.visibleRows;
  // The thumb moves in proportion to the first line: a travel of 360 with top 20 of 40 gives 180.
  // Without anything to scroll it rests at 0, and the division is avoided.
  s.thumbOffset = scrollable > 0 ? ThumbTravel() * s.top / scrollable : 0;
}

int ThumbHeight() { return Picture(Part::Thumb).height; }

// The step for a pointer at y on the bar.
int32_t StepAt(int y) {
  const BacklogLayout& c = Config.backlog;
  const int travel = c.thumbLimit;
  if (travel <= 0) return Backlog.step;  // a bar without travel does nothing
  // Half the thumb's height is taken off so that the pointer holds the thumb by its middle. The
  // clamp lets the pointer leave the bar at either end.
  const int t = std::clamp(y - c.columnY - c.thumbTop - ThumbHeight() / 2, 0, travel);
  const int rows = LineCount() - BacklogScreen.visibleRows + 1;
  // The bottom of the bar is step 1, the newest. With 50 lines, 10 rows and a travel of 400, t =
  // 200 gives 41 * 200 / 400 + 1 = 21. The lower bound of 1 covers a list shorter than the screen,
  // where `rows` can be negative.
  return std::max(1, rows * (travel - t) / travel + 1);
}

// The right and bottom edges lie outside, so adjoining areas never both match.
bool Inside(int x, int y, int left, int top, int width, int height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

// A larger step looks further back; Redraw holds the top at the first line.
void StepUp() {
  if (LineCount() - Backlog.step >= 0) {
    ++Backlog.step;
    Redraw();
  }
}

void StepDown() {
  if (Backlog.step > 1) {
    --Backlog.step;
    Redraw();
  }
}

}  // namespace

// Widths are bytes of CP932, in which a full-width character takes two. The lines come out oldest
// first, the order of the record.
std::vector<std::string> BuildBacklogLines(int width, int emptyLinesBefore) {
  std::vector<std::string> lines;
  const BacklogRecord& b = Backlog;
  // At least one two-byte character has to fit, or the wrapping loop could cut zero bytes and
  // never finish.
  width = std::max(width, 2);
  for (size_t i = 0; i < b.texts.size(); ++i) {
    for (int k = 0; k < emptyLinesBefore; ++k) lines.emplace_back();
    const std::string& voices = b.voices[i];
    const size_t comma = voices.find(',');
    const std::string speaker = voices.substr(0, comma);
    const std::string voiceList = comma == std::string::npos ? "" : voices.substr(comma + 1);
    std::string text = WithoutTags(b.texts[i]);
    // The comma is written even without voices, so Redraw can split the line the same way in both
    // cases.
    if (!speaker.empty() || !voiceList.empty()) lines.push_back(">" + speaker + "," + voiceList);
    while (!text.empty()) {
      size_t cut = text.size();
      if (text.size() > static_cast<size_t>(width)) {
        cut = static_cast<size_t>(width);
        // A line never ends inside a character; when its last character may
        // not begin a line, it takes two bytes more.
        size_t at = 0, last = 0;
        // Walks whole characters up to the cut; `last` is the start of the final one, and `at`
        // ends on the cut or one byte past it.
        while (at < cut) {
          last = at;
          at += cp932::CharBytes(text, at);
        }
        // The cut fell inside a character. With width 7 and two-byte characters the walk ends at
        // 8, so the cut goes back to 6 and `last` is found again as 4.
        if (at > cut) {
          cut = last;
          last = 0;
          for (size_t p = 0; p < cut; p += cp932::CharBytes(text, p)) last = p;
        }
        if (cut >= 2 && last == cut - 2 && cp932::CharBytes(text, last) == 2 &&
            LineStartClass(cp932::CharCode(text, last)) != 0)
          cut = std::min(cut + 2, text.size());
      }
      std::string line = text.substr(0, cut);
      std::string rest = text.substr(cut);
      // A line break inside the piece ends the line early. The break itself is dropped and the
      // remainder goes back in front of the rest, to be wrapped afresh.
      if (const size_t nl = line.find('\n'); nl != std::string::npos) {
        rest = line.substr(nl + 1) + rest;
        line.resize(nl);
      }
      lines.push_back(std::move(line));
      text = std::move(rest);
    }
  }
  return lines;
}

void OpenBacklogScreen(int) {
  if (SystemFlags[S::saveControl] == 3 || GameState.overlayScreen != OverlayScreen::None) return;
  // No overlay is open at this point, so this merely frees leftovers and plays no closing sound.
  // It has to come before overlayScreen is set.
  CloseBacklogScreen();
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  PlaySystemSound(kOpenSound);
  GameState.overlayScreen = OverlayScreen::BacklogScreen;
  Backlog.step = 1;
  BacklogScreenState& s = BacklogScreen;
  const auto& dark = SystemSettings.backlogDark;
  // dark[3] is the opacity, and a non-zero value selects a plain colour instead of the picture.
  // {0, 0, 0, 128} gives 0x80000000, a half-transparent black.
  if (dark[3] != 0) {
    s.backdropSoft = platform::CreateSoftImage(ScreenInfo.gameWidth, ScreenInfo.gameHeight, true);
    if (platform::SoftImage* image = platform::GetSoftImage(s.backdropSoft)) {
      const uint32_t argb = static_cast<uint32_t>(std::clamp(dark[3], 0, 255)) << 24 |
                            static_cast<uint32_t>(std::clamp(dark[0], 0, 255)) << 16 |
                            static_cast<uint32_t>(std::clamp(dark[1], 0, 255)) << 8 |
                            static_cast<uint32_t>(std::clamp(dark[2], 0, 255));
      std::fill(image->pixels.begin(), image->pixels.end(), argb);
    }
  } else {
    s.backdropSoft = LoadSystemPicture("sys_bl_base");
  }
  BacklogLayout& c = Config.backlog;
  s.textSoft = platform::CreateSoftImage(std::max(c.textWidth, 1), std::max(c.textHeight, 1), true);
  if (SystemSettings.backlogType != 0) s.hoverSoft = LoadSystemPicture("sys_bl_om");
  // The default is stored back into Config because drawing and hit tests read the line height from
  // there.
  if (c.lineHeight == 0) c.lineHeight = 40;
  s.lineHeight = c.lineHeight;
  const int type = std::clamp(MessageWindow.type, 0, 1);
  const int pitch = std::max(Config.textWindow[static_cast<size_t>(type)].charPitch, 1);
  // A text width of 600 with a pitch of 24 holds 25 full-width characters; the wrap is 25 * 2 - 2
  // = 48 bytes. The two bytes held back leave room for the character that BuildBacklogLines may
  // add to a line.
  const int wrap = c.textWidth / pitch * 2 - 2;
  // 20 pixels of the height are kept free: 420 with a line height of 40 gives 10 rows.
  s.visibleRows = s.lineHeight > 0 ? std::max(0, (c.textHeight - 20) / s.lineHeight) : 0;
  s.lines = BuildBacklogLines(wrap, c.emptyLinesBefore);
  s.backdrop = s.backdropSoft >= 0 ? platform::MakeImageHandle(s.backdropSoft) : -1;
  s.hoverImage = s.hoverSoft >= 0 ? platform::MakeImageHandle(s.hoverSoft) : -1;
  s.hover = Hover::None;
  s.dragging = false;
  // Comes last, since it needs the lines, the row count, the line height and the text image set
  // above.
  Redraw();
}

void RebuildBacklogScreen() {
  BacklogScreenState& s = BacklogScreen;
  if (GameState.overlayScreen != OverlayScreen::BacklogScreen) return;
  // The soft images are kept, and the drawable handles are made from them again. The text image is
  // not in this list because Redraw replaces it.
  for (auto [soft, image] :
       {std::pair{s.backdropSoft, &s.backdrop}, std::pair{s.hoverSoft, &s.hoverImage}}) {
    if (*image >= 0) platform::DeleteImageHandle(*image);
    *image = soft >= 0 ? platform::MakeImageHandle(soft) : -1;
  }
  Redraw();
}

void DrawBacklogScreen() {
  const BacklogScreenState& s = BacklogScreen;
  const BacklogLayout& c = Config.backlog;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (s.backdrop >= 0) platform::DrawImage(ox, oy, s.backdrop, true);
  platform::DrawImage(ox + c.columnX, oy + c.columnY, Picture(Part::Bar).image, true);
  const int arrowX = ox + c.columnX + c.arrowsX;
  // With type 1 an arrow is drawn just while it is hovered, as one shared highlight placed 2
  // pixels up and left. Other types draw an arrow in its normal or hover form.
  if (SystemSettings.backlogType == 1) {
    if (s.hover == Hover::Up)
      platform::DrawImage(arrowX - 2, oy + c.columnY + c.upArrowY - 2, s.hoverImage, true);
    if (s.hover == Hover::Down)
      platform::DrawImage(arrowX - 2, oy + c.columnY + c.downArrowY - 2, s.hoverImage, true);
  } else {
    platform::DrawImage(arrowX, oy + c.columnY + c.upArrowY,
                        Picture(s.hover == Hover::Up ? Part::UpHover : Part::Up).image, true);
    platform::DrawImage(arrowX, oy + c.columnY + c.downArrowY,
                        Picture(s.hover == Hover::Down ? Part::DownHover : Part::Down).image, true);
  }
  platform::DrawImage(ox + c.columnX + c.thumbX, oy + c.columnY + c.thumbTop + s.thumbOffset,
                      Picture(Part::Thumb).image, true);
  if (s.text >= 0) platform::DrawImage(ox + c.textX, oy + c.textY, s.text, true);
  const ScreenElement& exit = SystemSettings.backlogExit;
  platform::DrawImage(ox + exit.x1, oy + exit.y1,
                      Picture(s.hover == Hover::Exit ? Part::ExitHover : Part::Exit).image, true);
  for (size_t r = 0; r < s.rowVoices.size(); ++r) {
    if (s.rowVoices[r].empty()) continue;
    // Uses the same coding that HoverBacklogScreen writes, 10 plus the row.
    const bool lit = s.hover == Hover::FirstVoice + static_cast<int32_t>(r);
    platform::DrawImage(ox + c.voiceMarkX, oy + c.textY + c.lineHeight * static_cast<int>(r),
                        Picture(lit ? Part::VoiceHover : Part::Voice).image, true);
  }
}

// Works out anew what the pointer is over; PressBacklogScreen and TickBacklogScreen act on this
// result instead of testing positions themselves.
int HoverBacklogScreen() {
  BacklogScreenState& s = BacklogScreen;
  if (GameState.overlayScreen != OverlayScreen::BacklogScreen) return 0;
  const BacklogLayout& c = Config.backlog;
  const int x = InputState.mouseX, y = InputState.mouseY;
  s.hover = Hover::None;
  // While the thumb is held, the pointer's height alone sets the step, wherever it is sideways,
  // and no other target is tested.
  if (s.dragging) {
    Backlog.step = StepAt(y);
    Redraw();
    return 1;
  }
  const WindowPicture& up = Picture(Part::Up);
  const int arrowX = c.columnX + c.arrowsX;
  // Bar and arrows share one column as wide as the up arrow. Later tests override earlier ones, so
  // an arrow wins over the bar, and the exit and voice marks win over both.
  if (x >= arrowX && x < arrowX + up.width) {
    if (y >= c.columnY + c.thumbTop && y < c.columnY + c.thumbLimit + ThumbHeight())
      s.hover = Hover::Bar;
    if (y >= c.columnY + c.upArrowY && y < c.columnY + c.upArrowY + up.height) s.hover = Hover::Up;
    if (y >= c.columnY + c.downArrowY && y < c.columnY + c.downArrowY + up.height)
      s.hover = Hover::Down;
  }
  const ScreenElement& exit = SystemSettings.backlogExit;
  if (x >= exit.x1 && x < exit.x2 && y >= exit.y1 && y < exit.y2) s.hover = Hover::Exit;
  const WindowPicture& mark = Picture(Part::Voice);
  for (size_t r = 0; r < s.rowVoices.size(); ++r) {
    if (s.rowVoices[r].empty()) continue;
    if (Inside(x, y, c.voiceMarkX, c.lineHeight * static_cast<int>(r) + c.textY, mark.width,
               mark.height))
      s.hover = Hover::FirstVoice + static_cast<int32_t>(r);
  }
  return 1;
}

int PressBacklogScreen(int buttons) {
  BacklogScreenState& s = BacklogScreen;
  if (GameState.overlayScreen != OverlayScreen::BacklogScreen) return 0;
  if (buttons & 2) {
    CloseBacklogScreen();
    return 1;
  }
  // Other buttons are still reported as handled, so a click does not pass through the open screen.
  if (!(buttons & 1)) return 1;
  if (s.hover >= Hover::FirstVoice) {
    const size_t row = static_cast<size_t>(s.hover - Hover::FirstVoice);
    // The row check matters because the hover value may be older than the last rebuild of the
    // rows.
    if (row < s.rowVoices.size()) (void)PlayVoice(s.rowVoices[row]);
  } else if (s.hover == Hover::Exit) {
    CloseBacklogScreen();
  } else if (s.hover == Hover::Bar) {
    // Later moves are handled by HoverBacklogScreen until the release. The jump to the pointer
    // happens here only if there is something to scroll.
    s.dragging = true;
    if (LineCount() > s.visibleRows && Config.backlog.thumbLimit > 0) {
      Backlog.step = StepAt(InputState.mouseY);
      Redraw();
    }
  }
  return 1;
}

// The drag ends even if the screen has closed in the meantime.
int ReleaseBacklogScreen(int) {
  BacklogScreen.dragging = false;
  return GameState.overlayScreen == OverlayScreen::BacklogScreen ? 1 : 0;
}

// Repeats a step on each call while the left button is held on an arrow; the press handler leaves
// arrows alone, so a click does not count twice.
void TickBacklogScreen() {
  if (GameState.overlayScreen != OverlayScreen::BacklogScreen) return;
  if (!(InputState.mouseButtons & 1)) return;
  if (BacklogScreen.hover == Hover::Up) StepUp();
  if (BacklogScreen.hover == Hover::Down) StepDown();
}

bool BacklogScreenStill() {
  const BacklogScreenState& s = BacklogScreen;
  const bool arrowHeld =
      (InputState.mouseButtons & 1) != 0 && (s.hover == Hover::Up || s.hover == Hover::Down);
  return !s.dragging && !arrowHeld;
}

int WheelBacklogScreen() {
  if (GameState.overlayScreen != OverlayScreen::BacklogScreen) return 0;
  // One call moves one step, however large the wheel movement is.
  if (InputState.wheelDelta > 0) StepUp();
  if (InputState.wheelDelta < 0) StepDown();
  return 1;
}

void CloseBacklogScreen() {
  BacklogScreenState& s = BacklogScreen;
  // The images and lines are released in either case, but sound, skip state and window menu change
  // just for a screen that was really open. That lets OpenBacklogScreen call this as a plain
  // cleanup.
  const bool open = GameState.overlayScreen == OverlayScreen::BacklogScreen;
  Release(&s.backdropSoft, &s.backdrop);
  Release(&s.textSoft, &s.text);
  Release(&s.hoverSoft, &s.hoverImage);
  s.lines.clear();
  s.rowVoices.clear();
  s.dragging = false;
  s.hover = Hover::None;
  if (!open) return;
  PlaySystemSound(kCloseSound);
  SystemFlags[S::skipHeld] = 0;
  MessageState.skip = 0;
  GameState.overlayScreen = OverlayScreen::None;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
}

}  // namespace orvo
