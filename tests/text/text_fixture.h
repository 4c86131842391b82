#pragma once
// The message page and the window without fonts: a glyph service of blank
// cells that records every draw, a window layout set in code, pictures
// served from memory, and texts written in UTF-8 and handed over as CP932.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "support/script_line.h"
#include "support/test_support.h"
#include "text/glyph_service.h"
#include "text/lifecycle.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo::test {

// CP932 of a UTF-8 literal.
inline std::string Sj(const char* utf8) { return platform::Utf8ToCp932(utf8).value_or("?"); }

struct GlyphDraw {
  int x, y, srcX, srcY, width, height;
  uint32_t colour;
  int opacity;
};

// Cells of kCell x kCell + 10 pixels; every draw is recorded.
inline constexpr int kCell = 20;
inline std::vector<GlyphDraw> Draws;
inline std::vector<uint8_t> CellPlane(static_cast<size_t>(kCell*(kCell + 10)), 255);
inline AtlasGeometry FakeGeometry{8, kCell, kCell + 10, 2 * kCell*(kCell + 10)};

inline void InstallFakeGlyphs() {
  Draws.clear();
  GlyphService.geometry = []() -> const AtlasGeometry& { return FakeGeometry; };
  GlyphService.cell = [](uint16_t code) {
    if (AtlasCellIndex(code) < 0) return GlyphPlanes{};
    return GlyphPlanes{CellPlane.data(), CellPlane.data(), kCell, kCell + 10};
  };
  GlyphService.renderLarge = [](uint16_t, int size, LargeGlyph* out) {
    out->size = size;
    out->width = size + 12;
    out->height = size + 20;
    out->body.assign(static_cast<size_t>(out->width * out->height), 255);
    out->edge = out->body;
    return true;
  };
  GlyphService.draw = [](const GlyphPlanes& g, int x, int y, uint32_t colour, int opacity) {
    Draws.push_back({x, y, 0, 0, g.width, g.height, colour, opacity});
  };
  GlyphService.drawRect = [](const GlyphPlanes&, int x, int y, int sx, int sy, int w, int h,
                             uint32_t colour, int opacity) {
    Draws.push_back({x, y, sx, sy, w, h, colour, opacity});
  };
}

// One frame of the page drawn at full opacity; the glyph draws it made.
inline std::vector<GlyphDraw> DrawFrame() {
  Draws.clear();
  DrawMessageText(255);
  return Draws;
}

// Pictures the window loads, by name.
inline std::map<std::string, platform::SoftImage> Pictures;

// The settings of the text tests, after the start-up reset: fake glyphs,
// pictures from `Pictures`, a 640 x 480 screen and the window layout below.
inline void ConfigureText() {
  AllocateScriptSlots();
  Config = GameConfig{};
  Registry = UserSettings{};
  SetScriptErrorEcho(false);
  InstallFakeGlyphs();
  Pictures.clear();
  LoadSystemPicture = [](std::string_view name) {
    const auto it = Pictures.find(std::string(name));
    return it == Pictures.end() ? -1 : platform::AdoptSoftImage(it->second);
  };
  ScreenInfo.gameWidth = 640;
  ScreenInfo.gameHeight = 480;
  platform::SetFrameSize(640, 480);
  GameState.gameMode = GameMode::Script;
  // 20 characters of 24 pixels a line, 4 rows of 30 pixels.
  TextWindowLayout& l = Config.textWindow[0];
  l.charPitch = 24;
  l.linePitch = 30;
  l.charsPerLine = 20;
  l.rowsPerPage = 4;
  l.x = 40;
  l.y = 300;
  l.textOffsetX = 10;
  l.textOffsetY = 8;
  l.width = 560;
  l.height = 160;
  Config.rubySize = 10;
  Config.rubyOffsetY = 7;
  Config.fontSize = 8;
  Registry.messageFontSize = 8;
  ApplyConfiguredWindowLayout();
  Variables.g[G::textSpeed] = 100;  // text speed
  SystemFlags[S::messageColour] = static_cast<int32_t>(0xFFFFFFFFu);
  SystemFlags[S::readMessageColour] = static_cast<int32_t>(0xFFC0C0C0u);
  SystemFlags[S::messageWindowShown] = 1;
  CloseMessagePage();  // the reveal total of a new page
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextAtStartup();
    ConfigureText();
  }
  void TearDown() override {
    ResetTextAtStartup();
    SetScriptErrorEcho(true);
  }

  static int RunLine(std::string_view line) { return RunScriptLine(line); }

  static const PageItem& Item(int i) { return MessagePage.items[static_cast<size_t>(i)]; }

  // The glyph items of the page in order (control items left out).
  static std::vector<const PageItem*> Glyphs() {
    std::vector<const PageItem*> out;
    for (int i = 0; i < MessagePage.count; ++i)
      if (Item(i).kind != PageItemKind::Control) out.push_back(&Item(i));
    return out;
  }

  static std::vector<GlyphDraw> Frame() { return DrawFrame(); }
};

}  // namespace orvo::test
