// Message layout with tags. The first bytes choose the layout settings
// (characters per line, rows, indent, automatic line breaks, size of the
// glyphs, text speed, skipping, the default effect); the rest is CP932 text,
// cut at NUL bytes into the messages of one page. Each page is laid out,
// revealed frame by frame with clicks now and then, finished and closed.
// The page's list must never pass its bound and every reveal must end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/render/draw.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/glyph_service.h"
#include "text/lifecycle.h"
#include "text/message.h"
#include "text/message_window.h"

namespace {

using namespace orvo;

// Glyphs without a font: every code has a blank cell, large glyphs are
// allocated as the atlas would, draws do nothing.
std::vector<uint8_t> cell(static_cast<size_t>(40 * 50), 255);

void InstallGlyphs() {
  GlyphService.cell = [](uint16_t code) {
    return AtlasCellIndex(code) < 0 ? GlyphPlanes{} : GlyphPlanes{cell.data(), cell.data(), 40, 50};
  };
  GlyphService.renderLarge = [](uint16_t, int size, LargeGlyph* out) {
    out->size = size;
    out->width = size + 12;
    out->height = size + 20;
    out->body.assign(static_cast<size_t>(out->width) * out->height, 1);
    out->edge = out->body;
    return true;
  };
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckPage() {
  const MessagePageRecord& page = MessagePage;
  Check(page.count >= 0 && page.count <= kMaxPageItems);
  Check(page.drawStart >= 0 && page.drawStart <= page.count);
  Check(page.eventCount >= 0 && page.eventCount < kPageEventSlots);
  for (int i = 0; i < page.count; ++i) {
    const PageItem& item = page.items[static_cast<size_t>(i)];
    if (item.kind == PageItemKind::Control && item.code >= 1 && item.code < kPageEventSlots)
      Check(item.code <= page.eventCount);
    Check(item.largeGlyph < static_cast<int32_t>(page.largeGlyphs.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    ResetTextAtStartup();
    SetScriptErrorEcho(false);
    // The scene events of the tags (backgrounds, faces) capture the frame
    // for their transitions; a small frame keeps them cheap.
    platform::SetFrameSize(32, 24);
    ScreenInfo.gameWidth = 32;
    ScreenInfo.gameHeight = 24;
    started = true;
  }
  if (size < 6) return 0;
  InstallGlyphs();
  ClearScriptErrors();
  SystemFlags[S::charsPerLine] = data[0] % 41;  // 0 included
  SystemFlags[S::rowsPerPage] = data[1] % 9;
  SystemFlags[S::charPitch] = 24;
  SystemFlags[S::linePitch] = 36;
  SystemFlags[S::defaultGlyphEffect] = data[2] & 7;
  Config.indentLines = data[3] & 1;
  Config.autoLineBreak = (data[3] >> 1) & 1;
  Config.textWaitMode = (data[3] >> 2) & 1;
  Config.rubySize = 10 + (data[3] >> 4);
  Registry.messageFontSize = 8 + data[4] % 89;
  Variables.g[G::textSpeed] = data[5];
  MessageState.skip = data[2] >> 7;
  MessageState.autoMode = (data[2] >> 4) & 3;
  GameState.pageClickMark = 0;
  SystemFlags[S::messageWindowShown] = 1;

  std::string_view rest(reinterpret_cast<const char*>(data + 6), size - 6);
  while (!rest.empty()) {
    const size_t cut = rest.find('\0');
    ShowMessage(rest.substr(0, cut), 0xFFFFFF);
    CheckPage();
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  // Waits take at most their counter / 16 frames; a click every 64 frames
  // ends a click wait. Anything still typing after that is a hang.
  for (int frame = 0; frame < 4096 && MessageState.typing != 0; ++frame) {
    if (frame % 64 == 63) GameState.pageClickMark = 2;
    DrawMessageText(255);
    CheckPage();
  }
  (void)PageText();
  FinishTyping();
  DrawMessageText(255);
  Check(MessageState.typing == 0);
  CloseMessagePage();
  Check(MessagePage.count == 0 && MessagePage.lines.empty());
  return 0;
}
