/*
 * Follows a font name from request to pixels: the families tried for it, the installed font that
 * is opened, the glyphs rendered from its handle and the text drawn into a soft image. Names and
 * text are passed as CP932 unless a style asks for UTF-8, so Japanese literals go through a
 * converter first. Font and settings state is shared by the whole process, so the fixture resets
 * it around each test. Tests that need particular font files skip themselves where these are
 * absent.
 */
#include "platform/fonts/fonts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "support/test_support.h"

namespace orvo::platform {
namespace {

namespace fs = std::filesystem;

// value() throws for a literal that has no CP932 form, so a mistyped case fails at once instead of
// testing some other name.
std::string Cp932(const std::string& utf8) { return Utf8ToCp932(utf8).value(); }

const fs::path kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const fs::path kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
bool IpaFontsInstalled() { return fs::exists(kIpaGothic) && fs::exists(kIpaMincho); }

// --- Names ---------------------------------------------------------------

struct NameCase {
  const char* name;  // UTF-8
  const char* map;   // FONT_MAP value, UTF-8
  // Compared as a whole, so both the order of the attempts and the absence of extra entries count.
  std::vector<std::string> families;
};
// GoogleTest finds this by argument lookup and prints the case in readable form when it fails.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name << " [" << c.map << "]"; }

class FontNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FontNames, TryTheMapThenTheNameThenTheStandIns) {
  const NameCase& c = GetParam();
  EXPECT_EQ(FontFamilyCandidates(Cp932(c.name), Cp932(c.map)), c.families);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FontNames,
    ::testing::Values(
        NameCase{"ＭＳ 明朝", "", {"ＭＳ 明朝", "IPAMincho"}},
        NameCase{"MS Mincho", "", {"MS Mincho", "IPAMincho"}},
        NameCase{"ＭＳ Ｐ明朝", "", {"ＭＳ Ｐ明朝", "IPAPMincho"}},
        NameCase{"MS PMincho", "", {"MS PMincho", "IPAPMincho"}},
        NameCase{"ＭＳ ゴシック", "", {"ＭＳ ゴシック", "IPAGothic"}},
        NameCase{"MS Gothic", "", {"MS Gothic", "IPAGothic"}},
        // Full-width letters and spaces, letter case and blanks do not matter.
        NameCase{"ＭＳ　ゴシック", "", {"ＭＳ　ゴシック", "IPAGothic"}},
        NameCase{"msゴシック", "", {"msゴシック", "IPAGothic"}},
        NameCase{"ｍｓ gothic", "", {"ｍｓ gothic", "IPAGothic"}},
        NameCase{"ＭＳ Ｐゴシック", "", {"ＭＳ Ｐゴシック", "IPAPGothic"}},
        NameCase{"MS PGothic", "", {"MS PGothic", "IPAPGothic"}},
        NameCase{"メイリオ", "", {"メイリオ", "Noto Sans CJK JP", "IPAPGothic"}},
        NameCase{"Meiryo", "", {"Meiryo", "Noto Sans CJK JP", "IPAPGothic"}},
        NameCase{"IPAゴシック", "", {"IPAゴシック"}}, NameCase{"", "", {}},
        // The setting comes first, in its own order; broken pairs are ignored.
        NameCase{"ＭＳ 明朝",
                 "ＭＳ 明朝=IPAexMincho; ms 明朝 = Second ;bad;=x;ＭＳ 明朝=;MS Mincho=Other",
                 {"IPAexMincho", "Second", "ＭＳ 明朝", "IPAMincho"}},
        NameCase{"Game Font", "game font=IPAPMincho", {"IPAPMincho", "Game Font"}},
        NameCase{
            "メイリオ", "メイリオ=IPAPGothic", {"IPAPGothic", "メイリオ", "Noto Sans CJK JP"}}));

// --- Installed fonts -----------------------------------------------------

class Fonts : public ::testing::Test {
 protected:
  // The settings file is redirected before the resets, so a user's own font map cannot leak into
  // the results.
  void SetUp() override {
    home_ = test::ScratchDir();
    SetSettingsFile(home_ / "settings.ini");
    ResetSettingsStore();
    ResetFonts();
  }
  // The fonts are reset last, once the variable and the settings file are back to normal, so that
  // the next test does not inherit this one's configuration.
  void TearDown() override {
    unsetenv("FONTCONFIG_FILE");
    SetSettingsFile({});
    ResetSettingsStore();
    ResetFonts();
  }
  // A font configuration that sees only the given font files.
  void UseOnlyFonts(const std::vector<fs::path>& files) {
    const fs::path dir = home_ / "fonts";
    fs::create_directories(dir);
    // Links keep their file names, so two files of the same name, or a second call with the same
    // file, would make create_symlink throw.
    for (const fs::path& f : files) fs::create_symlink(f, dir / f.filename());
    // The cache folder lies in the scratch folder too, which keeps fontconfig from using the
    // user's cache.
    test::WriteText(home_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                              dir.string() + "</dir><cachedir>" +
                                              (home_ / "cache").string() +
                                              "</cachedir></fontconfig>\n");
    // The variable has to be set before the reset, because fontconfig reads it when it loads its
    // configuration.
    setenv("FONTCONFIG_FILE", (home_ / "fonts.conf").c_str(), 1);
    ResetFonts();
  }
  fs::path home_;
};

// A macro, not a function: GTEST_SKIP returns from the function it stands in, which must be the
// test itself.
#define REQUIRE_IPA_FONTS() \
  if (!IpaFontsInstalled()) GTEST_SKIP() << "fonts-ipafont-gothic/-mincho are not installed"

TEST_F(Fonts, JapaneseFontsAreListedByTheirJapaneseNames) {
  REQUIRE_IPA_FONTS();
  const std::vector<std::string> fonts = ListJapaneseFonts();
  ASSERT_FALSE(fonts.empty());
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
  // In a sorted list equal names are neighbours, so finding no equal pair side by side proves that
  // there are no duplicates.
  EXPECT_EQ(std::adjacent_find(fonts.begin(), fonts.end()), fonts.end());
  for (const char* name : {"IPAゴシック", "IPA明朝", "IPA Pゴシック", "IPA P明朝"})
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), Cp932(name)), fonts.end()) << name;
}

TEST_F(Fonts, WindowsNamesOpenTheirStandIns) {
  REQUIRE_IPA_FONTS();
  struct Case {
    const char* name;
    const char* family;
  } cases[] = {
      {"ＭＳ 明朝", "IPA明朝"},       {"MS Mincho", "IPA明朝"},
      {"ＭＳ Ｐ明朝", "IPA P明朝"},   {"ＭＳ ゴシック", "IPAゴシック"},
      {"MS Gothic", "IPAゴシック"},   {"ＭＳ Ｐゴシック", "IPA Pゴシック"},
      {"IPAゴシック", "IPAゴシック"}, {"IPAPMincho", "IPA P明朝"},
  };
  for (const Case& c : cases) {
    FontChoice choice = OpenFont(Cp932(c.name), false);
    EXPECT_GE(choice.font, 0) << c.name;
    EXPECT_EQ(choice.family, Cp932(c.family)) << c.name;
    EXPECT_FALSE(choice.fellBack) << c.name;
    EXPECT_EQ(choice.notice, "") << c.name;
  }
  // The family is not checked, since either Noto Sans CJK JP or IPAPGothic may answer, depending
  // on what is installed.
  FontChoice meiryo = OpenFont(Cp932("メイリオ"), false);
  EXPECT_GE(meiryo.font, 0);
  EXPECT_FALSE(meiryo.fellBack);

  // One face, one handle; bold is a font of its own.
  EXPECT_EQ(OpenFont(Cp932("ＭＳ ゴシック"), false).font, OpenFont("MS Gothic", false).font);
  EXPECT_NE(OpenFont("MS Gothic", true).font, OpenFont("MS Gothic", false).font);
}

TEST_F(Fonts, TheFontMapSettingAddsNames) {
  REQUIRE_IPA_FONTS();
  ASSERT_TRUE(WriteSettingString(kFontSettingsKey, kFontSettingsSection, kFontMapSetting,
                                 Cp932("Game Font=IPAMincho;ＭＳ ゴシック=IPAPMincho")));
  FontChoice game = OpenFont("Game Font", false);
  EXPECT_EQ(game.family, Cp932("IPA明朝"));
  EXPECT_FALSE(game.fellBack);
  EXPECT_EQ(OpenFont(Cp932("ＭＳ ゴシック"), false).family, Cp932("IPA P明朝"));
}

// The notice is given once per requested name, compared without letter case. Later requests still
// report the fallback but with an empty notice, and a different missing name gets a notice of its
// own.
TEST_F(Fonts, AnUnknownNameFallsBackToIpaGothicWithOneNotice) {
  REQUIRE_IPA_FONTS();
  FontChoice first = OpenFont("No Such Font", false);
  EXPECT_GE(first.font, 0);
  EXPECT_TRUE(first.fellBack);
  EXPECT_EQ(first.family, Cp932("IPAゴシック"));
  EXPECT_NE(first.notice.find("No Such Font"), std::string::npos) << Cp932ToUtf8(first.notice);

  FontChoice again = OpenFont("no such font", false);  // the same name
  EXPECT_EQ(again.font, first.font);
  EXPECT_TRUE(again.fellBack);
  EXPECT_EQ(again.notice, "");
  EXPECT_NE(OpenFont("Another Missing Font", false).notice, "");
}

TEST_F(Fonts, AStandInMissingFallsBackToWhatIsInstalled) {
  REQUIRE_IPA_FONTS();
  UseOnlyFonts({kIpaGothic});
  EXPECT_EQ(ListJapaneseFonts(), std::vector<std::string>{Cp932("IPAゴシック")});
  FontChoice mincho = OpenFont(Cp932("ＭＳ 明朝"), false);
  EXPECT_GE(mincho.font, 0);
  EXPECT_TRUE(mincho.fellBack);
  EXPECT_EQ(mincho.family, Cp932("IPAゴシック"));
  // The notice is CP932, so it is converted before the search for a UTF-8 literal.
  EXPECT_NE(Cp932ToUtf8(mincho.notice).find("ＭＳ 明朝"), std::string::npos);
}

TEST_F(Fonts, WithoutTheStandInsTheFirstJapaneseFontIsTaken) {
  const fs::path other = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  if (!fs::exists(other)) GTEST_SKIP() << other << " is not installed";
  UseOnlyFonts({other});
  FontChoice choice = OpenFont(Cp932("ＭＳ 明朝"), false);
  EXPECT_GE(choice.font, 0);
  EXPECT_EQ(choice.family, "Droid Sans Fallback");
  EXPECT_EQ(ListJapaneseFonts(), std::vector<std::string>{"Droid Sans Fallback"});
}

TEST_F(Fonts, AFontWithoutJapaneseIsNotTaken) {
  REQUIRE_IPA_FONTS();
  const fs::path latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(latin)) GTEST_SKIP() << latin << " is not installed";
  UseOnlyFonts({kIpaMincho, latin});
  // The font is installed and its name matches, yet it is passed over for lacking Japanese. With
  // IPA Gothic hidden as well, the choice falls on the Mincho font, and the notice gives the
  // reason.
  FontChoice choice = OpenFont("DejaVu Sans", false);
  EXPECT_TRUE(choice.fellBack);
  EXPECT_EQ(choice.family, Cp932("IPA明朝"));
  EXPECT_NE(Cp932ToUtf8(choice.notice).find("日本語を含みません"), std::string::npos);
}

TEST_F(Fonts, WithoutAnyJapaneseFontOpeningFailsWithANoticeEveryTime) {
  UseOnlyFonts({});
  EXPECT_TRUE(ListJapaneseFonts().empty());
  // The second round shows that, unlike the fallback notice, the one for a failed open is repeated
  // for the same name.
  for (int i = 0; i < 2; ++i) {
    FontChoice choice = OpenFont(Cp932("ＭＳ ゴシック"), false);
    EXPECT_EQ(choice.font, -1);
    EXPECT_NE(Cp932ToUtf8(choice.notice).find("インストールされていません"), std::string::npos);
  }
}

// --- Glyphs --------------------------------------------------------------

int OpenGothic(bool bold = false) { return OpenFont(Cp932("ＭＳ ゴシック"), bold).font; }

TextStyle GothicStyle(int size) {
  TextStyle style;
  style.font = OpenGothic();
  style.size = size;
  return style;
}

struct GlyphCase {
  char32_t character;
  // Selects the expected advance: the full size when true, half of it when false.
  bool fullWidth;
};
void PrintTo(const GlyphCase& c, std::ostream* os) {
  *os << "U+" << std::hex << static_cast<uint32_t>(c.character);
}

// Takes the font setup and reset from Fonts and adds the parameter, so each combination starts
// with fresh font state.
class Glyphs : public Fonts, public ::testing::WithParamInterface<std::tuple<GlyphCase, int>> {};

TEST_P(Glyphs, LevelsAndMetricsFitTheCell) {
  REQUIRE_IPA_FONTS();
  const auto [c, size] = GetParam();
  const int font = OpenGothic();
  Glyph g;
  ASSERT_TRUE(RenderGlyph(font, size, c.character, &g));
  ASSERT_GT(g.width, 0);
  ASSERT_GT(g.height, 0);
  // Together these three checks pin the pitch to the width rounded up to a multiple of 4: a width
  // of 13 must give 16.
  EXPECT_EQ(g.pitch % 4, 0);
  EXPECT_GE(g.pitch, g.width);
  EXPECT_LT(g.pitch, g.width + 4);
  ASSERT_EQ(g.levels.size(), static_cast<size_t>(g.pitch) * g.height);
  int highest = 0;
  for (int row = 0; row < g.height; ++row) {
    for (int col = 0; col < g.pitch; ++col) {
      const int v = g.levels[static_cast<size_t>(row) * g.pitch + col];
      EXPECT_LE(v, 64);
      // Bytes between the width and the pitch belong to no pixel and must be zero.
      if (col >= g.width) {
        EXPECT_EQ(v, 0) << "padding";
      }
      highest = std::max(highest, v);
    }
  }
  // Catches a glyph that came out blank or on too small a scale, which the upper limit of 64 would
  // let pass.
  EXPECT_GT(highest, 40);
  EXPECT_LE(g.width, size + 2);
  EXPECT_LE(g.height, size + 2);
  // IPA Gothic is fixed width: full-width glyphs advance one em, others half.
  EXPECT_EQ(g.advance, c.fullWidth ? size : (size + 1) / 2);
  EXPECT_GE(g.ascent, size * 8 / 10);
  EXPECT_LE(g.ascent, size);
  EXPECT_GT(g.originY, 0);
  EXPECT_LE(g.originY, g.ascent + 1);
  EXPECT_GE(g.originX, -1);
  EXPECT_LE(g.originX + g.width, g.advance + 1);
}

INSTANTIATE_TEST_SUITE_P(Characters, Glyphs,
                         ::testing::Combine(::testing::Values(GlyphCase{U'あ', true},
                                                              GlyphCase{U'A', false},
                                                              GlyphCase{U'漢', true}),
                                            ::testing::Values(16, 26, 48)));

bool SameGlyph(const Glyph& a, const Glyph& b) {
  return a.width == b.width && a.height == b.height && a.pitch == b.pitch &&
         a.originX == b.originX && a.originY == b.originY && a.advance == b.advance &&
         a.ascent == b.ascent && a.levels == b.levels;
}

TEST_F(Fonts, RendersAreRepeatableAndCp932CodesGiveTheirCharacters) {
  REQUIRE_IPA_FONTS();
  const int font = OpenGothic();
  Glyph first, other, again, byCode;
  ASSERT_TRUE(RenderGlyph(font, 26, U'漢', &first));
  // Rendering at 48 in between shows that no size is left over from an earlier call: the repeat at
  // 26 must match the first render in its metrics and its levels.
  ASSERT_TRUE(RenderGlyph(font, 48, U'あ', &other));  // another size in between
  ASSERT_TRUE(RenderGlyph(font, 26, U'漢', &again));
  EXPECT_TRUE(SameGlyph(first, again));
  ASSERT_TRUE(RenderCp932Glyph(font, 26, 0x8ABF, &byCode));  // 漢
  EXPECT_TRUE(SameGlyph(first, byCode));
  ASSERT_TRUE(RenderCp932Glyph(font, 26, 'A', &byCode));
  ASSERT_TRUE(RenderGlyph(font, 26, U'A', &first));
  EXPECT_TRUE(SameGlyph(first, byCode));
  ASSERT_TRUE(RenderCp932Glyph(font, 26, 0xB1, &byCode));  // half-width ｱ
  ASSERT_TRUE(RenderGlyph(font, 26, U'ｱ', &first));
  EXPECT_TRUE(SameGlyph(first, byCode));
}

TEST_F(Fonts, FullCoverageIsLevel64) {
  REQUIRE_IPA_FONTS();
  Glyph g;
  ASSERT_TRUE(RenderCp932Glyph(OpenGothic(), 26, 0x81A1, &g));  // ■
  ASSERT_GT(g.width, 10);
  ASSERT_GT(g.height, 10);
  // The centre of a solid square is fully covered, so it must reach exactly 64; the scale runs
  // from 0 to 64, not to 63 or 255.
  EXPECT_EQ(g.levels[static_cast<size_t>(g.height / 2) * g.pitch + g.width / 2], 64);
}

// A blank succeeds with an empty box, which sets it apart from a code that cannot be rendered. At
// size 26 the plain space advances 13 and the full-width one 26.
TEST_F(Fonts, BlanksHaveAnAdvanceAndNoBox) {
  REQUIRE_IPA_FONTS();
  const int font = OpenGothic();
  Glyph g;
  ASSERT_TRUE(RenderCp932Glyph(font, 26, ' ', &g));
  EXPECT_EQ(g.width * g.height, 0);
  EXPECT_TRUE(g.levels.empty());
  EXPECT_EQ(g.advance, 13);
  ASSERT_TRUE(RenderCp932Glyph(font, 26, 0x8140, &g));  // full-width space
  EXPECT_EQ(g.width * g.height, 0);
  EXPECT_EQ(g.advance, 26);
}

TEST_F(Fonts, WhatCannotBeRenderedGivesNothing) {
  REQUIRE_IPA_FONTS();
  const int font = OpenGothic();
  Glyph g;
  // The codes cover control characters, a lead byte on its own, unassigned single bytes, a first
  // byte that is no lead byte, an invalid trail byte and the user-defined range.
  for (uint16_t code : {0x00, 0x1F, 0x7F, 0x81, 0xA0, 0xFD, 0x4142, 0x8100, 0xF040}) {
    // A stale width is planted so that the check after the call proves that failure clears the
    // glyph.
    g.width = 9;
    EXPECT_FALSE(RenderCp932Glyph(font, 26, code, &g)) << std::hex << code;
    EXPECT_EQ(g.width, 0);
  }
  EXPECT_FALSE(RenderGlyph(font, 26, U'\U0001F600', &g));  // not in the font: no box
  EXPECT_FALSE(RenderGlyph(-1, 26, U'A', &g));
  EXPECT_FALSE(RenderGlyph(12345, 26, U'A', &g));
}

TEST_F(Fonts, SizesAreClampedAndBoldIsHeavier) {
  REQUIRE_IPA_FONTS();
  const int font = OpenGothic();
  Glyph huge, largest, tiny, smallest;
  ASSERT_TRUE(RenderGlyph(font, 100000, U'漢', &huge));
  ASSERT_TRUE(RenderGlyph(font, kMaxGlyphSize, U'漢', &largest));
  EXPECT_TRUE(SameGlyph(huge, largest));
  EXPECT_LE(huge.width, kMaxGlyphSize + 2);
  // At one pixel either outcome is accepted, as long as -5 and 1 agree, which shows that small
  // sizes are raised to 1.
  ASSERT_EQ(RenderGlyph(font, -5, U'漢', &tiny), RenderGlyph(font, 1, U'漢', &smallest));
  EXPECT_TRUE(SameGlyph(tiny, smallest));

  Glyph regular, bold;
  ASSERT_TRUE(RenderGlyph(font, 26, U'漢', &regular));
  ASSERT_TRUE(RenderGlyph(OpenGothic(true), 26, U'漢', &bold));
  // Adds up the coverage levels, so that weight can be compared even where the two boxes differ in
  // size. Bold must exceed regular by more than a tenth.
  auto ink = [](const Glyph& g) {
    int sum = 0;
    for (uint8_t v : g.levels) sum += v;
    return sum;
  };
  EXPECT_GT(ink(bold), ink(regular) * 11 / 10);
}

// --- Text into soft images -----------------------------------------------

constexpr uint32_t kBackground = 0x12345678;

SoftImage Canvas(int width, int height) {
  SoftImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, kBackground);
  return image;
}

TEST_F(Fonts, TextTouchesOnlyItsBoxInTheColour) {
  REQUIRE_IPA_FONTS();
  TextStyle style = GothicStyle(26);
  style.colour = 0xFFFF8000;
  SoftImage image = Canvas(200, 60);
  const int x = 10, y = 5;
  const int width = DrawText(image, x, y, Cp932("あA漢"), style);
  // Two full-width characters of 26 and one half-width of 13 make 65.
  EXPECT_EQ(width, 26 + 13 + 26);
  EXPECT_EQ(TextWidth(Cp932("あA漢"), style), width);
  int touched = 0;
  for (int py = 0; py < image.height; ++py) {
    for (int px = 0; px < image.width; ++px) {
      const uint32_t p = image.at(px, py);
      if (p == kBackground) continue;
      ++touched;
      EXPECT_TRUE(px >= x && px < x + width && py >= y && py < y + style.size * 3 / 2)
          << px << "," << py;
      // Only bits set in the colour may appear. Green is therefore either 0 or 0x80; a green
      // scaled by half to 0x40 would fail. Alpha and red are both 0xFF in the colour, so they
      // carry the coverage unmasked and must be equal.
      EXPECT_EQ(p & ~style.colour, 0u);
      EXPECT_EQ(p >> 24, (p >> 16) & 0xFF) << "coverage in alpha and red alike";
    }
  }
  EXPECT_GT(touched, 100);

  SoftImage fromUtf8 = Canvas(200, 60);
  style.encoding = kTextUtf8;
  EXPECT_EQ(DrawText(fromUtf8, x, y, "あA漢", style), width);
  EXPECT_EQ(fromUtf8.pixels, image.pixels);
}

TEST_F(Fonts, CentredTextIsLeftTextMovedByHalfItsWidth) {
  REQUIRE_IPA_FONTS();
  TextStyle style = GothicStyle(16);
  const std::string text = Cp932("中央 Centre");
  const int width = TextWidth(text, style);
  SoftImage left = Canvas(160, 30), centred = Canvas(160, 30);
  // The text is 88 wide, two characters of 16 and seven of 8, so the left-aligned copy starts at
  // 80 - 44 = 36. The centred one is given 80 itself and must land on the same pixels.
  EXPECT_EQ(DrawText(left, 80 - width / 2, 4, text, style), width);
  style.align = kAlignCentre;
  EXPECT_EQ(DrawText(centred, 80, 4, text, style), width);
  EXPECT_EQ(left.pixels, centred.pixels);
}

TEST_F(Fonts, AFixedPitchCountsHalfWidthUnits) {
  REQUIRE_IPA_FONTS();
  TextStyle style = GothicStyle(16);
  // The pitch replaces the font's own advances, which would be 8 and 16 here. Each half-width
  // character counts one unit and each full-width one two, so "あ漢A" is 5 units of 9, or 45.
  style.halfWidthPitch = 9;
  EXPECT_EQ(TextWidth(Cp932("AB"), style), 18);
  EXPECT_EQ(TextWidth(Cp932("あ漢A"), style), 45);
  EXPECT_EQ(TextWidth(std::string("A\n\tB"), style), 18);  // control characters take no room
  EXPECT_EQ(TextWidth(std::string("A\x82"), style), 9);    // a cut-off lead byte is dropped
  style.encoding = kTextUtf8;
  EXPECT_EQ(TextWidth("あ漢A", style), 45);
  // Each of these characters takes three bytes in UTF-8 but still one unit, so the count follows
  // characters, not bytes.
  EXPECT_EQ(TextWidth("ｱｲ", style), 18);  // half-width katakana
}

TEST_F(Fonts, TextClipsAtEveryEdgeAndRefusesWhatItCannotDraw) {
  REQUIRE_IPA_FONTS();
  TextStyle style = GothicStyle(48);
  const std::string text = Cp932("漢字テキスト");
  for (auto [x, y] : {std::pair{-30, -20}, std::pair{20, 10}, std::pair{-1000, 0}}) {
    SoftImage image = Canvas(40, 30);
    // The result is the full width of 288 even when part or all of the text is clipped, as at x =
    // -1000, where the text ends far left of the image.
    EXPECT_EQ(DrawText(image, x, y, text, style), 6 * 48);
    EXPECT_EQ(image.pixels.size(), 40u * 30u);
  }
  SoftImage image = Canvas(40, 30);
  style.font = -1;
  EXPECT_EQ(DrawText(image, 0, 0, text, style), -1);
  EXPECT_EQ(TextWidth(text, style), -1);
  // The font is made valid again so that the next refusal can only come from the image, whose
  // pixel count no longer equals width times height.
  style.font = OpenGothic();
  image.pixels.pop_back();
  EXPECT_EQ(DrawText(image, 0, 0, text, style), -1);
  SoftImage paletted;
  paletted.width = paletted.height = 4;
  paletted.paletted = true;
  paletted.indices.assign(16, 0);
  EXPECT_EQ(DrawText(paletted, 0, 0, text, style), -1);
}

}  // namespace
}  // namespace orvo::platform
