/*
 * Turns debugger state into something visible on the frame. WatchNextSprite moves the shared
 * watched-sprite value along the line-up and BlinkHidesSlot reads it to decide which slot to leave
 * out. DrawWatchPanel takes its text from WatchPanelLines and builds a temporary image for each
 * call, while LogPanelImage keeps one soft image per log kind and repaints it only when the list's
 * version changes, until ReleaseLogPanels drops them.
 */
#include "debug/developer_watch.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "graphics/sprites.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "script/variables.h"
#include "state/debug/debug_state.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "text/system_text.h"

namespace orvo {

namespace {

constexpr int kWatchSpriteBase = 3;  // a watch value of slot + 3 picks out that slot
// Bits 3 and 4 of the frame counter: both are clear for 8 frames in every 32, so counts 0..7 hide
// the sprite and 8..31 show it.
constexpr int32_t kBlinkBits = 24;
constexpr int32_t kNoBlinkSwitch = 2;  // bit 1 of dbg_output
constexpr int kLineHeight = 16;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kHighlightBar = 0xC0404000;
constexpr uint32_t kScrollBar = 0xC0FFFFFF;
constexpr int kScrollBarWidth = 4;

// The panel colours of kinds 1..4 (kind 0 has none).
constexpr std::array<uint32_t, LogKind::kCount> kPanelColours = {0, 0x800000, 0x006000, 0x008080,
                                                                 0x606060};

// A softImage of -1 means not made yet, and drawnVersion counts only while drawn is true.
struct Panel {
  int softImage = -1;
  uint32_t drawnVersion = 0;
  bool drawn = false;
};
std::array<Panel, LogKind::kCount> panels{};

struct Bank {
  char letter;
  int32_t base;
};
// VariableText takes the first bank whose base is not above the index, so the entries must run
// from the highest base to the lowest.
constexpr Bank kBanks[] = {{'Q', VariableBase::Q}, {'G', VariableBase::G}, {'L', VariableBase::L},
                           {'S', VariableBase::S}, {'R', VariableBase::R}, {'D', VariableBase::D},
                           {'E', VariableBase::E}, {'F', VariableBase::F}, {'B', VariableBase::B},
                           {'V', VariableBase::V}};
constexpr int32_t kQuestionEnd = VariableBase::Q + 10000;  // Q n reads as the plain number n

// An index 5 past the G base gives "G5 = " and the value read; one below every base gives "? = ?".
std::string VariableText(int32_t index) {
  for (const Bank& bank : kBanks) {
    if (index < bank.base) continue;
    const int32_t n = index - bank.base;
    if (bank.letter == 'Q') {
      if (index >= kQuestionEnd) return "? = ?";
      return std::to_string(n);
    }
    return std::string(1, bank.letter) + std::to_string(n) + " = " +
           std::to_string(ReadVariable(index));
  }
  return "? = ?";
}

[[maybe_unused]] bool DeveloperConfiguration() {
#ifdef ORVO_RELEASE
  return false;
#else
  return true;
#endif
}

// The right and bottom edges are exclusive. Pixels are replaced, not blended, so the alpha given
// is the alpha stored.
void Fill(platform::SoftImage& image, int x1, int y1, int x2, int y2, uint32_t argb) {
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  x2 = std::min(x2, image.width), y2 = std::min(y2, image.height);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) image.pixels[static_cast<size_t>(y) * image.width + x] = argb;
}

void RenderPanel(int kind, platform::SoftImage& image) {
  const LogList& list = DebugLogs.lists[static_cast<size_t>(kind)];
  Fill(image, 0, 0, image.width, image.height,
       kPanelColours[static_cast<size_t>(kind)] | 0x80000000u);
  const int count = static_cast<int>(list.lines.size());
  const int fit = std::max(1, image.height / kLineHeight);
  // Keeps at least the last line in view: with 10 lines a firstShown of 15 becomes 9, and an empty
  // list gives 0.
  const int first = std::clamp(list.firstShown, 0, std::max(0, count - 1));
  // The panel of script kind k lights the line slot k stands at.
  const int current =
      kind < kScriptSlotCount ? ScriptSlots[static_cast<size_t>(kind)].currentLine : -1;
  for (int i = 0; i < fit && first + i < count; ++i) {
    const int line = first + i;
    const int y = i * kLineHeight;
    uint32_t colour = kWhite;
    if (line == current) {
      Fill(image, 0, y, image.width, y + kLineHeight, kHighlightBar);
      colour = kYellow;
    }
    (void)DrawSystemText(image, list.lines[static_cast<size_t>(line)], 4, y, colour, image.width);
  }
  // The bar maps line numbers to pixels: a panel 160 high fits 10 lines, so with 40 lines and
  // first 20 it runs from 80 to 120. The top + 1 keeps it at least one pixel high in a very long
  // list.
  if (count > fit) {
    const int top = image.height * first / count;
    const int bottom = std::max(top + 1, image.height * std::min(count, first + fit) / count);
    Fill(image, image.width - kScrollBarWidth, top, image.width, bottom, kScrollBar);
  }
}

}  // namespace

bool BlinkHidesSlot(int slot) {
#ifdef ORVO_RELEASE
  (void)slot;
  return false;
#else
  return Debugger.watchedSprite == slot + kWatchSpriteBase &&
         (Registry.debugOutput & kNoBlinkSwitch) == 0 &&
         (FrameTiming.frameCounter & kBlinkBits) == 0;
#endif
}

// With two sprites the value goes 0, 3, 4 and back to 0. A line-up that has shrunk below the
// watched slot also ends at 0.
void WatchNextSprite() {
  const int count = std::clamp(Sprites.count, 0, kLineUpMax);
  const int next = Debugger.watchedSprite == 0 ? 0 : Debugger.watchedSprite - kWatchSpriteBase + 1;
  Debugger.watchedSprite = next < count ? next + kWatchSpriteBase : 0;
}

std::vector<std::string> WatchPanelLines() {
  std::vector<std::string> lines;
  if (!DeveloperConfiguration()) return lines;
  // Comes before the watchShown test, so the mode is listed even while the variable display is
  // off.
  if (Debugger.debugMode != 0) lines.push_back("DBG_MODE " + std::to_string(Debugger.debugMode));
  if (Debugger.watchShown == 0) return lines;
  for (int slot = 0; slot < kWatchSlotCount; ++slot) {
    // Slots hold the variable index plus one, which leaves 0 free to mean empty.
    const int32_t stored = Debugger.watchSlots[static_cast<size_t>(slot)];
    if (stored == 0) continue;
    char head[8];
    std::snprintf(head, sizeof head, "W%02d ", slot);
    lines.push_back(head + VariableText(stored - 1));
  }
  if (Debugger.watchedSprite != 0)
    lines.push_back("SPR " + std::to_string(Debugger.watchedSprite - kWatchSpriteBase));
  return lines;
}

void DrawWatchPanel() {
  const std::vector<std::string> lines = WatchPanelLines();
  if (lines.empty()) return;
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // Eight pixels a character with three to spare: a longest line of 10 bytes gives a width of 104.
  const int width = static_cast<int>(longest + 3) * 8;
  const int height = static_cast<int>(lines.size()) * kLineHeight + 4;
  platform::SoftImage panel;
  panel.width = width;
  panel.height = height;
  panel.pixels.resize(static_cast<size_t>(width) * height);
  Fill(panel, 0, 0, width, height, 0xA0000000);
  for (size_t i = 0; i < lines.size(); ++i)
    (void)DrawSystemText(panel, lines[i], 4, 2 + static_cast<int>(i) * kLineHeight, kWhite, width);
  // The handle serves this one draw and is deleted below, otherwise each call would leave another
  // behind.
  const int image = platform::MakeImageHandleFrom(panel);
  if (image < 0) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  (void)platform::DrawImage(ScreenInfo.originX, ScreenInfo.originY, image, true);
  platform::DeleteImageHandle(image);
}

int LogPanelImage(int kind) {
  // This range check also guards the array indexing below.
  if (!DeveloperConfiguration() || kind <= LogKind::kSource || kind >= LogKind::kCount) return -1;
  Panel& panel = panels[static_cast<size_t>(kind)];
  const LogList& list = DebugLogs.lists[static_cast<size_t>(kind)];
  // The size is read only when the image is made, so a changed debugWidth or debugHeight shows
  // only after ReleaseLogPanels.
  if (panel.softImage < 0) {
    const int width = std::clamp(Registry.debugWidth, 16, platform::kMaxImageSide);
    const int height = std::clamp(Registry.debugHeight, 16, platform::kMaxImageSide);
    panel.softImage = platform::CreateSoftImage(width, height);
    panel.drawn = false;
  }
  platform::SoftImage* image = platform::GetSoftImage(panel.softImage);
  if (image == nullptr) return -1;
  // The drawn flag is needed because a new panel's drawnVersion of 0 could equal the list's
  // version and leave the image unpainted.
  if (!panel.drawn || panel.drawnVersion != list.version) {
    RenderPanel(kind, *image);
    panel.drawnVersion = list.version;
    panel.drawn = true;
  }
  return panel.softImage;
}

void ReleaseLogPanels() {
  for (Panel& panel : panels) {
    platform::DeleteSoftImage(panel.softImage);
    // Forgets the deleted handle, so the next LogPanelImage makes a new image.
    panel = Panel{};
  }
}

}  // namespace orvo
