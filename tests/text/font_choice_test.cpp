#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "atlas_fixture.h"
#include "platform/files/text_convert.h"
#include "text/atlas_internal.h"
#include "text/fontset_file.h"

namespace orvo {
namespace {

std::string Cp932(const char* utf8) { return platform::Utf8ToCp932(utf8).value_or(""); }

struct ChoiceCase {
  const char* what;
  int fontType;
  int preferMeiryo;
  const char* fontName;  // FONT_NAME as set, UTF-8
  const char* chosen;
};

class FontChoiceTest : public test::AtlasTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The font the atlas is built for goes into FONT_NAME and the file header.
TEST_P(FontChoiceTest, PicksTheDefaultOrTheSetting) {
  const ChoiceCase& c = GetParam();
  Config.fontType = c.fontType;
  Config.preferMeiryo = c.preferMeiryo;
  Registry.fontName = Cp932(c.fontName);
  ASSERT_TRUE(SetUpGlyphAtlas());
  EXPECT_EQ(Registry.fontName, Cp932(c.chosen));
  const std::vector<uint8_t> header = test::ReadFile(game / "_FONTSET.OVD");
  ASSERT_GT(header.size(), kFontsetHeaderBytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data()) + 2), Cp932(c.chosen));
}

// Meiryo stands in through the fonts service's table (Noto Sans CJK JP or
// IPA P Gothic), so the test machine has it.
INSTANTIATE_TEST_SUITE_P(Settings, FontChoiceTest,
                         ::testing::Values(ChoiceCase{"Mincho", 0, 0, "", "ＭＳ 明朝"},
                                           ChoiceCase{"Gothic", 1, 0, "", "ＭＳ ゴシック"},
                                           ChoiceCase{"Meiryo", 0, 1, "", "メイリオ"},
                                           ChoiceCase{"SettingFirst", 0, 1, "IPAゴシック",
                                                      "IPAゴシック"}),
                         [](const auto& p) { return std::string(p.param.what); });

using GlyphStyleTest = test::AtlasTest;

int FirstInkedRow(const GlyphPlanes& g) {
  for (int y = 0; y < g.height; ++y)
    if (std::any_of(g.body + y * g.width, g.body + (y + 1) * g.width, [](uint8_t v) { return v; }))
      return y;
  return -1;
}

TEST_F(GlyphStyleTest, YAdjustRaisesTheGlyph) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const int plain = FirstInkedRow(AtlasGlyph(0x889F));
  ResetGlyphAtlas();
  Registry.fontYAdjust = 3;
  ASSERT_TRUE(SetUpGlyphAtlas());  // FONT_Y_ADJ is not in the header: the old file stays
  ASSERT_TRUE(BuildGlyphAtlas());
  EXPECT_EQ(FirstInkedRow(AtlasGlyph(0x889F)), plain - 3);
}

// A font asked for as メイリオ sits higher: by s / 3 in the atlas, by z / 8
// in a large glyph of size z (the top row held at 0).
TEST_F(GlyphStyleTest, MeiryoGlyphsAreLifted) {
  Registry.fontName = Cp932("メイリオ");
  ASSERT_TRUE(SetUpGlyphAtlas());
  ASSERT_TRUE(Atlas().style.meiryo);
  LargeGlyph large;
  ASSERT_TRUE(RenderLargeGlyph(0x889F, 80, &large));
  const int lifted = FirstInkedRow(large.planes());
  const int lifted0 = FirstInkedRow(AtlasGlyph(0x889F));
  Atlas().style.meiryo = false;
  ASSERT_TRUE(RenderLargeGlyph(0x889F, 80, &large));
  EXPECT_EQ(lifted, std::max(0, FirstInkedRow(large.planes()) - 10));
  const AtlasGeometry& g = Geometry();
  std::vector<uint8_t> cell(g.cellBytes), work(g.cellBytes / 2);
  const size_t plane = cell.size() / 2;
  ASSERT_TRUE(RenderGlyphPlanes(Atlas().style, 0x889F, 0, cell.data(), cell.data() + plane,
                                work.data(), g.cellWidth, g.cellHeight));
  EXPECT_EQ(
      lifted0,
      std::max(0, FirstInkedRow({cell.data(), cell.data() + plane, g.cellWidth, g.cellHeight}) -
                      g.fontSize / 3));
}

TEST_F(GlyphStyleTest, BitmapModeReadsATextLineFourRowsDown) {
  Registry.fontPrimitive = 1;
  ASSERT_TRUE(SetUpGlyphAtlas());
  const GlyphPlanes g = AtlasGlyph(0x889F);
  EXPECT_GE(FirstInkedRow(g), 4);
  EXPECT_TRUE(std::any_of(g.edge, g.edge + g.width * g.height, [](uint8_t v) { return v; }));
}

TEST_F(GlyphStyleTest, MissingFontFallsBackWithOneNotice) {
  Registry.fontName = "NoSuchFontAnywhere";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(SetUpGlyphAtlas());
  ResetGlyphAtlas();
  ASSERT_TRUE(SetUpGlyphAtlas());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NoSuchFontAnywhere"), std::string::npos) << err;
  EXPECT_EQ(err.find("NoSuchFontAnywhere"), err.rfind("NoSuchFontAnywhere")) << err;
  const GlyphPlanes g = AtlasGlyph(0x889F);
  EXPECT_GE(FirstInkedRow(g), 0);  // drawn in the fallback font, not left blank
}

}  // namespace
}  // namespace orvo
