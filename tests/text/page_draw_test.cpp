// The page drawn from the atlas gives the bytes of the plain drawing: every
// glyph made into its own picture and drawn transparently with its colour as
// brightness, over a page with every appearance effect, colours, large
// glyphs and ruby, half revealed and clipped by the frame, at every SIMD
// level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atlas_fixture.h"
#include "platform/render/compositor.h"
#include "text/lifecycle.h"
#include "text_fixture.h"

namespace orvo {
namespace {

using test::Sj;

// The plain drawing the atlas's draws must match.
void ReferenceRect(const GlyphPlanes& glyph, int x, int y, int srcX, int srcY, int width,
                   int height, uint32_t colour, int opacity) {
  const int handle = platform::MakeImageHandleFrom(GlyphImage(glyph));
  if (handle < 0) return;
  platform::SetDrawBrightness(static_cast<int>(colour >> 16 & 0xFF),
                              static_cast<int>(colour >> 8 & 0xFF),
                              static_cast<int>(colour & 0xFF));
  platform::SetDrawBlend(platform::BlendMode::Alpha, opacity);
  (void)platform::DrawImageRect(x, y, srcX, srcY, width, height, handle, true);
  platform::SetDrawBrightness(255, 255, 255);
  platform::DeleteImageHandle(handle);
}

void ReferenceDraw(const GlyphPlanes& glyph, int x, int y, uint32_t colour, int opacity) {
  ReferenceRect(glyph, x, y, 0, 0, glyph.width, glyph.height, colour, opacity);
}

void PaintBusyFrame() {
  platform::SoftImage& f = platform::Frame();
  for (size_t i = 0; i < f.pixels.size(); ++i)
    f.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u) >> 8;
}

struct PageCase {
  const char* name;
  int fontSize;
  int windowX, windowY;  // where the text window lies (off the frame's edges for clipping)
  int defaultEffect;     // for glyphs without an E tag
  int lines;             // five overfill the four rows
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageDrawTest : public test::AtlasTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  void SetUp() override {
    test::AtlasTest::SetUp();
    if (IsSkipped()) return;
    ResetTextAtStartup();
    test::ConfigureText();
    Config.fontType = 1;
    Registry.titleKey = "Software\\AtlasTest";
    Registry.titleSection = "Test";
    Registry.messageFontSize = GetParam().fontSize;
    ASSERT_TRUE(SetUpGlyphAtlas());
    GlyphService = AtlasGlyphService();
  }
  void TearDown() override {
    platform::LimitSimdLevel(platform::SimdLevel::Avx2);
    ResetTextAtStartup();
    test::AtlasTest::TearDown();
  }
};

// Every effect (7 draws nothing), colours, sizes 1..3, ruby, kana, kanji,
// half-width text.
const char* const kLines[] = {
    "[E 1]あい[E 2]うえ[E 3]漢字[E 4]かな[E 5]カナ[E 6]亜[E 7]x[E 0]ab",
    "[C F00]赤い[C 0F8]緑[C FFF]白[~るび]振り仮名[F 1]大[F 2]大[F 3]大[F 0]小",
    "「ABCabc123」、。！？ー…　全角の空白と記号",
    "[E 3][C 8AF]中央から[E 6]縮む[E 0]ふつう",
    "五行目で頁があふれる",
};

TEST_P(PageDrawTest, MatchesThePlainDrawingFrameByFrame) {
  const PageCase& c = GetParam();
  SystemFlags[S::windowX] = c.windowX;
  SystemFlags[S::windowY] = c.windowY;
  SystemFlags[S::defaultGlyphEffect] = c.defaultEffect;
  Variables.g[G::textSpeed] = 200;
  CloseMessagePage();
  for (int n = 0; n < c.lines; ++n) ShowMessage(Sj(kLines[n]), 0xFFFFFF);
  ASSERT_GT(MessagePage.count, 40);
  const int top = platform::ActiveSimdLevel();
  const GlyphServiceTable atlas = GlyphService;
  GlyphServiceTable reference = atlas;
  reference.draw = &ReferenceDraw;
  reference.drawRect = &ReferenceRect;
  for (int frame = 0; frame < 400 && MessageState.typing != 0; ++frame) {
    const int opacity = frame % 3 == 2 ? 140 : 255;
    MessagePageRecord before = MessagePage;
    GlyphService = reference;
    PaintBusyFrame();
    DrawMessageText(opacity);
    const std::vector<uint32_t> want = PixelsCopy(platform::Frame().pixels);
    const MessagePageRecord after = MessagePage;
    // The pictures of stretched glyphs are made once, by the first draw.
    for (size_t i = 0; i < before.items.size(); ++i)
      before.items[i].stretchImage = after.items[i].stretchImage;
    for (int level = platform::SimdLevel::Portable; level <= top; ++level) {
      platform::LimitSimdLevel(level);
      MessagePage = before;
      GlyphService = atlas;
      PaintBusyFrame();
      DrawMessageText(opacity);
      ASSERT_EQ(platform::Frame().pixels, want) << "frame " << frame << ", level " << level;
    }
    platform::LimitSimdLevel(platform::SimdLevel::Avx2);
    MessagePage = after;
  }
  EXPECT_EQ(MessageState.typing, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageDrawTest,
                         ::testing::Values(PageCase{"size8", 8, 40, 300, 0, 4},
                                           PageCase{"size16", 16, 40, 300, 0, 4},
                                           PageCase{"size26_clipped_overfull", 26, -15, 420, 4, 5},
                                           PageCase{"size26_right_edge", 26, 290, 250, 0, 3}),
                         [](const ::testing::TestParamInfo<PageCase>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
}  // namespace orvo
