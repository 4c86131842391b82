#include "engine/developer_notice.h"

#include "engine/frame_activity.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "platform/render/soft_ops.h"
#include "text/system_text.h"

namespace orvo {

DeveloperNoticeRecord DeveloperNotice;

namespace {

constexpr int kNoticeHeight = kSystemGlyphSide + 4;
constexpr uint32_t kNoticeBackground = 0xFF7A1010u;  // a dark red strip
constexpr uint32_t kNoticeText = 0x00FFFFFFu;

// CP932 of the text, one `?` for each character it cannot hold.
std::string ToCp932(std::string_view utf8) {
  if (auto whole = platform::Utf8ToCp932(utf8)) return *whole;
  std::string out;
  size_t at = 0;
  char32_t point = 0;
  while (at < utf8.size()) {
    const size_t from = at;
    if (!platform::NextCodePoint(utf8, &at, &point)) {
      out += '?';
      at = from + 1;
      continue;
    }
    const auto one = platform::Utf8ToCp932(utf8.substr(from, at - from));
    out += one ? *one : "?";
  }
  return out;
}

}  // namespace

void ShowDeveloperNotice(std::string_view utf8) {
  DeveloperNotice.textCp932 = ToCp932(utf8);
  ResetStillFrame();
}

void ClearDeveloperNotice() {
  if (DeveloperNotice.textCp932.empty()) return;
  DeveloperNotice = {};
  ResetStillFrame();
}

// The strip is opaque and drawn whole each time, so drawing it again over a
// frame that was not composed anew leaves the same pixels.
void DrawDeveloperNotice() {
  if (DeveloperNotice.textCp932.empty()) return;
  platform::SoftImage& frame = platform::Frame();
  if (frame.width <= 0 || frame.height < kNoticeHeight) return;
  (void)platform::FillSoftImageRect(frame, 0, 0, frame.width, kNoticeHeight, kNoticeBackground);
  platform::SoftImage glyphs;
  glyphs.width = frame.width;
  glyphs.height = kNoticeHeight;
  glyphs.pixels.assign(static_cast<size_t>(glyphs.width) * glyphs.height, 0u);
  if (!DrawSystemText(glyphs, DeveloperNotice.textCp932, 4, 2, 0xFFFFFFFFu, glyphs.width)) return;
  for (uint32_t& p : glyphs.pixels) p = (p & 0xFF000000u) | kNoticeText;
  (void)platform::BlendOnto(frame, glyphs, 0, 0);
}

}  // namespace orvo
