#include "engine/startup_notice.h"

#include <algorithm>

#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/files/text_convert.h"
#include "platform/fonts/fonts.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"

namespace orvo {

namespace {

constexpr int kMaxNoticeLines = 5;
constexpr int kWaitStepMs = 16;
// A window shows the notice again now and then (after being covered); a
// virtual clock moves only by presents, so there every step presents.
constexpr int kStepsPerWindowPresent = 120;

bool Headless() { return std::string_view(platform::ActiveBackend().name) == "headless"; }

// Takes every queued input change; true when one of them was a press of a
// button or a key.
bool TakeNewPress() {
  const platform::Backend& backend = platform::ActiveBackend();
  bool pressed = false;
  platform::InputTransition change;
  while (backend.nextInput(&change))
    pressed = pressed || change.kind == platform::InputKind::Press ||
              change.kind == platform::InputKind::KeyDown;
  return pressed;
}

void DrawNotice(const std::vector<std::string>& lines) {
  platform::ClearFrame();
  platform::SetDrawBlend(platform::BlendMode::None, 255);
  platform::SetDrawBrightness(255, 255, 255);
  // The notice's font is the platform's default Japanese gothic.
  const platform::FontChoice font =
      platform::OpenFont(platform::Utf8ToCp932("ＭＳ ゴシック").value_or(""), false);
  platform::TextStyle style;
  style.font = font.font;
  style.size = kNoticeFontSize;
  style.colour = kNoticeTextColour;
  style.align = platform::kAlignCentre;
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, platform::TextWidth(line, style));
  const NoticeLayout layout = LayOutNotice(ScreenInfo.gameWidth, ScreenInfo.gameHeight, widest,
                                           static_cast<int>(lines.size()));
  platform::DrawFilledRect(layout.boxX1, layout.boxY1, layout.boxX2, layout.boxY2,
                           kNoticeBoxColour);
  for (size_t k = 0; k < lines.size(); ++k)
    platform::DrawText(platform::Frame(), layout.centreX, layout.lineTops[k], lines[k], style);
}

}  // namespace

std::vector<std::string> SplitNoticeLines(std::string_view text) {
  std::vector<std::string> lines;
  while (static_cast<int>(lines.size()) < kMaxNoticeLines - 1) {
    const size_t at = text.find('\n');
    if (at == std::string_view::npos) break;
    lines.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  lines.emplace_back(text);
  return lines;
}

NoticeLayout LayOutNotice(int gameWidth, int gameHeight, int widestLineWidth, int lineCount) {
  NoticeLayout layout;
  const int width = widestLineWidth + 100;
  const int middle = gameHeight / 2;
  layout.boxX1 = (gameWidth - width) / 2;
  layout.boxX2 = layout.boxX1 + width;
  layout.boxY1 = middle - 30 - 15 * lineCount;
  layout.boxY2 = middle + 50 + 15 * lineCount;
  layout.centreX = gameWidth / 2;
  for (int k = 0; k < lineCount; ++k) layout.lineTops.push_back(middle - 15 * lineCount + 30 * k);
  return layout;
}

void ShowStartupNotice(std::string_view textCp932) {
  DrawNotice(SplitNoticeLines(textCp932));
  const platform::Backend& backend = platform::ActiveBackend();
  // Presses made before it (the Shift of the full-screen escape) do not answer it.
  (void)TakeNewPress();
  const bool headless = Headless();
  for (int step = 0;; ++step) {
    if (backend.virtualClock || step % kStepsPerWindowPresent == 0)
      backend.present(platform::Frame());
    if (headless && platform::HeadlessInputExhausted()) return;
    if (backend.processMessages() == -1) return;
    if (TakeNewPress()) return;
    backend.sleepMs(kWaitStepMs);
  }
}

}  // namespace orvo
