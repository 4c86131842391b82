/*
 * Keeps one notice in SaveNotice and paints it until its step count runs out. Posting converts and
 * stores the text and sets the count. Drawing splits the stored text at line feeds, sizes the box
 * by the number of lines and lowers the count after painting; with no steps left it returns at
 * once.
 */
#include "save/save_notice.h"

#include <algorithm>
#include <vector>

#include "platform/files/text_convert.h"
#include "platform/fonts/fonts.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo {

namespace {

constexpr int kMaxLines = 3;
constexpr int kFontSize = 16;
constexpr int kLineStep = 20;
constexpr int kMargin = 8;
constexpr uint32_t kBoxColour = 0xFF202028;
constexpr uint32_t kEdgeColour = 0xFFC04040;
constexpr uint32_t kTextColour = 0xFFFFFFFF;

// The views point into the caller's string, which must outlive them. Text after the third line
// feed is dropped, an empty text still gives one empty line, and "a\n" gives "a" and "".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (static_cast<int>(lines.size()) < kMaxLines) {
    const size_t at = text.find('\n');
    lines.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

}  // namespace

void PostSaveNotice(std::string_view textUtf8) {
  // A text without a CP932 form (a file name of another script) is shown
  // as far as it converts: the notice never goes untold.
  std::optional<std::string> text = platform::Utf8ToCp932(textUtf8);
  SaveNotice.text = text ? *text : std::string(textUtf8.substr(0, textUtf8.find('\n')));
  SaveNotice.stepsLeft = kSaveNoticeSteps;
}

void DrawSaveNotice() {
  if (SaveNotice.stepsLeft <= 0) return;
  const std::vector<std::string_view> lines = Lines(SaveNotice.text);
  const platform::FontChoice font =
      platform::OpenFont(platform::Utf8ToCp932("ＭＳ ゴシック").value_or(""), false);
  platform::TextStyle style;
  style.font = font.font;
  style.size = kFontSize;
  style.colour = kTextColour;
  const int width = ScreenInfo.gameWidth > 0 ? ScreenInfo.gameWidth : platform::Frame().width;
  const int x = ScreenInfo.originX, y = ScreenInfo.originY;
  // Three lines give 2 * 8 + 20 * 3 = 76 pixels.
  const int height = 2 * kMargin + kLineStep * static_cast<int>(lines.size());
  platform::SetDrawBlend(platform::BlendMode::None, 255);
  platform::SetDrawBrightness(255, 255, 255);
  platform::DrawFilledRect(x, y, x + width, y + height, kBoxColour);
  platform::DrawFilledRect(x, y + height - 2, x + width, y + height, kEdgeColour);
  for (size_t k = 0; k < lines.size(); ++k)
    platform::DrawText(platform::Frame(), x + kMargin,
                       y + kMargin + kLineStep * static_cast<int>(k), lines[k], style);
  // Skipped frames use up steps too; the floor of 0 turns 2 steps left with framesToSkip 4 into 0,
  // not -3.
  SaveNotice.stepsLeft = std::max(0, SaveNotice.stepsLeft - (FrameTiming.framesToSkip + 1));
}

void ClearSaveNotice() { SaveNotice = {}; }

}  // namespace orvo
