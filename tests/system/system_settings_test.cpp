// The lines of "_sys_mes" and "_system" and the screen elements they place.
#include "system/system_settings.h"

#include <gtest/gtest.h>

#include "archive/file.h"
#include "archive/packer.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "script/compile.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "sound/volume.h"
#include "support/test_support.h"
#include "text/atlas.h"
#include "text/lifecycle.h"
#include "text/message_window.h"

namespace orvo {
namespace {

// Expected texts are written in UTF-8 and compared as CP932 bytes. value() throws when there is no
// conversion, so an empty result can't pass as a match.
std::string Cp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8).value(); }

// Starts from the defaults, so a field that no line names still compares with its default value.
SystemSettingsRecord Read(const std::vector<std::string>& lines) {
  SystemSettingsRecord s = DefaultSystemSettings();
  ReadSystemLines(lines, &s);
  return s;
}

TEST(ConfirmTexts, DefaultsAndReplacements) {
  SystemSettingsRecord s = DefaultSystemSettings();
  EXPECT_EQ(s.confirmTexts[ConfirmText::Exit], Cp932("ゲームを終了しますか？"));
  EXPECT_EQ(s.confirmTexts[ConfirmText::CantSave], Cp932("通常セーブ不可ページです"));
  const std::vector<std::string> lines = {"#RULE_ETC2",        "CONFIRM_TITLE:Back to the Title?",
                                          "CONFIRM_EXIT:",     "CONFIRM_GRA:10,-20,1",
                                          "CONFIRM_UNKNOWN:x", ""};
  ReadConfirmTexts(lines, &s);
  // Texts keep their letter case; an empty field empties the text.
  EXPECT_EQ(s.confirmTexts[ConfirmText::Title], "Back to the Title?");
  EXPECT_EQ(s.confirmTexts[ConfirmText::Exit], "");
  EXPECT_EQ(s.confirmPicture, (std::array<int32_t, 3>{10, -20, 1}));
  EXPECT_EQ(s.confirmTexts[ConfirmText::Saved], Cp932("セーブしました"));
}

TEST(SystemLines, LowerCaseKeysMatch) {
  const SystemSettingsRecord s = Read({"volume_knob:4", "qb_om_ofs:3,-2", "blog_type:1"});
  EXPECT_EQ(s.volumeKnob, 4);
  EXPECT_EQ(s.quickButtonHoverOffset.x, 3);
  EXPECT_EQ(s.quickButtonHoverOffset.y, -2);
  EXPECT_EQ(s.backlogType, 1);
}

// Prefixes are tried in table order: VOL_SET before VOL_SE, VOL_TEST_SE
// before the shorter keys it does not start with.
TEST(SystemLines, PrefixesInTableOrder) {
  // VOL_SET gives the slot number first, then x, y, the default volume and six layout numbers.
  // VOL_SEX starts with VOL_SE, so it is taken as that key and replaces the 4 with 5. The third
  // field of VOL_TEST_CV is empty, yet the expected name list still begins with TEST_CV before A
  // and B.
  const SystemSettingsRecord s = Read({"VOL_SET:3,100,200,0,1,2,3,4,5,6", "VOL_SE:4", "VOL_SEX:5",
                                       "VOL_TEST_SE:10,20", "VOL_TEST_CV:1,2,,A,B"});
  const VolumeSlotSetting& v = s.volumeSlots[3];
  EXPECT_TRUE(v.defined);
  EXPECT_EQ(v.x, 100);
  EXPECT_EQ(v.y, 200);
  EXPECT_EQ(v.defaultVolume, 255);  // 0 means 255
  EXPECT_EQ(v.layout, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(s.volumeSlotOfKind[ChannelKind::Effect], 5);  // the later line wins
  EXPECT_EQ(s.effectTest.name, "TEST_SE");
  EXPECT_EQ(s.effectTest.x, 10);
  EXPECT_EQ(s.voiceTestNames, (std::vector<std::string>{"TEST_CV", "A", "B"}));
}

// One line and the filter it should define. onScreen and linkedTo are compared only when filter is
// not -1.
struct FilterCase {
  const char* name;
  std::string line;
  int filter;  // -1: no filter defined
  bool onScreen;
  int32_t linkedTo;
};

class FilterLines : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterLines, NumberScreenAndLink) {
  const FilterCase& c = GetParam();
  const SystemSettingsRecord s = Read({c.line});
  int defined = -1;
  // Looks through all filters instead of only the expected one, so a line that lands in a wrong
  // slot fails the comparison after the loop.
  for (int n = 0; n < kVoiceFilterCount; ++n)
    if (s.filters[static_cast<size_t>(n)].defined) defined = n;
  ASSERT_EQ(defined, c.filter);
  if (defined < 0) return;
  const VoiceFilterSetting& f = s.filters[static_cast<size_t>(defined)];
  // "flt31:aoi" has to give this name too: the field is turned to capitals along with the key.
  EXPECT_EQ(f.name, "AOI");
  EXPECT_EQ(f.onScreen, c.onScreen);
  // In FLT07:AOI,10,20,1 the third field is a position, so the link stays -1; in
  // FLT03:AOI,-1,1,200 the same field is the link, 1.
  EXPECT_EQ(f.linkedTo, c.linkedTo);
}

// An x of -1 takes the filter off the screen; its volume follows the
// filter of the third field.
INSTANTIATE_TEST_SUITE_P(Filters, FilterLines,
                         ::testing::Values(FilterCase{"Numbered", "FLT07:AOI,10,20,1", 7, true, -1},
                                           FilterCase{"Last", "flt31:aoi,10,20", 31, true, -1},
                                           FilterCase{"Forty", "FLT40:AOI,10,20", -1, false, -1},
                                           FilterCase{"NoDigits", "FLTXY:AOI,10,20", -1, false, -1},
                                           FilterCase{"XMinusOneLinks", "FLT03:AOI,-1,1,200", 3,
                                                      false, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SystemLines, SoundKeysReachTheSoundSettings) {
  // SoundSettings is global: it is cleared here so that earlier values can't show through, and
  // again at the end for the tests that follow.
  SoundSettings = {};
  // The default 0 of slot 7 reaches the sound side as 255, while the 90 of slot 2 passes
  // unchanged. FLT04 has an x of -1, so 2 is its link and 150 its volume.
  ApplySoundKeys(Read({"VOL_SE:7", "VOL_SET:7,0,0,0", "VOL_SET:2,0,0,90", "FLT04:RIN,-1,2,150",
                       "FLT02:AOI,10,20,180", "FILTER_MATCH:1"}));
  EXPECT_EQ(SoundSettings.volumeSlot[ChannelKind::Effect], 7);
  EXPECT_EQ(SoundSettings.volumeSlot[ChannelKind::Voice], 2);  // no line: as it was
  EXPECT_EQ(SoundSettings.slotDefault[7], 255);
  EXPECT_EQ(SoundSettings.slotDefault[2], 90);
  EXPECT_EQ(SoundSettings.filters[4].pattern, "RIN");
  EXPECT_EQ(SoundSettings.filters[4].linkedTo, 2);
  EXPECT_EQ(SoundSettings.filters[4].defaultVolume, 150);
  EXPECT_EQ(SoundSettings.filters[2].linkedTo, -1);
  EXPECT_EQ(SoundSettings.filtersFromSystemScript, 1);
  EXPECT_EQ(SoundSettings.filterMatchAtStart, 1);
  SoundSettings = {};
}

TEST(SystemLines, SideMenuAndItsButtons) {
  EXPECT_FALSE(Read({}).sideMenuOn);
  EXPECT_FALSE(Read({"SIDE_MENU:0,1,2,3"}).sideMenuOn);
  const SystemSettingsRecord s =
      Read({"SIDE_MENU:1,0,0,0", "SDB_VFULL:1,2,3,4", "SDB_FULL:5,6,7,8"});
  EXPECT_TRUE(s.sideMenuOn);
  // The numbers are left, top, right and bottom, so x2 of 5,6,7,8 is 7. The two keys fill separate
  // entries, 15 and 14.
  EXPECT_EQ(s.sideMenuButtons[15].x1, 1);
  EXPECT_EQ(s.sideMenuButtons[14].x2, 7);
  EXPECT_TRUE(s.sideMenuButtons[14].present);
  EXPECT_FALSE(s.sideMenuButtons[0].present);
}

TEST(SystemLines, SpeedButtonsKeepAtMostFiveSteps) {
  // After the step count 7, the default 80 and the button size 30 by 20 come groups of x, y and
  // value: 0,0,10 and 40,0,20. The count is cut to kMaxSpeedSteps even though just two groups
  // follow.
  const SystemSettingsRecord s = Read({"TEXT_SPD:7,80,30,20,0,0,10,40,0,20"});
  EXPECT_TRUE(s.textSpeed.defined);
  EXPECT_EQ(s.textSpeed.steps, kMaxSpeedSteps);
  EXPECT_EQ(s.textSpeed.defaultValue, 80);
  EXPECT_EQ(s.textSpeed.x[1], 40);
  EXPECT_EQ(s.textSpeed.value[1], 20);
  EXPECT_FALSE(s.autoSpeed.defined);
}

ScreenElement Element(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return {x1, y1, x2, y2, true};
}
bool Same(const ScreenElement& a, const ScreenElement& b) {
  return a.present == b.present && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

TEST(ScreenElements, SpeedButtonsAndFilters) {
  const SystemSettingsRecord s =
      Read({"TEXT_SPD:2,80,30,20,100,200,10,140,200,20", "AUTO_SPD:1,50,10,10,5,6,1",
            "FILTER_PAGE:1,2,3,4", "FILTER_VOLUME:0,20,100,30", "FILTER_TEST:110,20,130,30",
            "FILTER_BUTTON:0,0,40,16,50,0", "FLT02:AOI,300,400,1"});
  std::array<ScreenElement, kScreenElementCount> elements{};
  elements[91].present = false;
  elements[120] = Element(9, 9, 9, 9);  // left as the configuration file placed it
  FillScreenElements(s, false, &elements);
  // A speed button's size is added to its position: 100,200 with 30 by 20 ends at 130,220. With
  // two steps, element 92 stays absent.
  EXPECT_TRUE(Same(elements[90], Element(100, 200, 130, 220)));
  EXPECT_TRUE(Same(elements[91], Element(140, 200, 170, 220)));
  EXPECT_FALSE(elements[92].present);
  EXPECT_TRUE(Same(elements[95], Element(5, 6, 15, 16)));
  EXPECT_TRUE(Same(elements[89], Element(1, 2, 3, 4)));
  // FILTER_VOLUME and FILTER_TEST are measured from the filter's own place, 300,400 here, so
  // 0,20,100,30 becomes 300,420,400,430. FILTER_PAGE above keeps its numbers as they stand.
  EXPECT_TRUE(Same(elements[102], Element(300, 420, 400, 430)));
  EXPECT_TRUE(Same(elements[134], Element(410, 420, 430, 430)));
  // The last two numbers of FILTER_BUTTON are the step from one button to the next: 50,0 moves the
  // left edge from 300 to 350.
  EXPECT_TRUE(Same(elements[168], Element(300, 400, 340, 416)));
  EXPECT_TRUE(Same(elements[169], Element(350, 400, 390, 416)));
  EXPECT_TRUE(Same(elements[120], Element(9, 9, 9, 9)));
  EXPECT_FALSE(elements[240].present);
}

TEST(ScreenElements, VolumeSlotsOnlyInTheSlotVolumeMode) {
  const SystemSettingsRecord s = Read({"VOL_BAR_SIZE:200,12", "VOL_TEST_SIZE:40,20",
                                       "VOL_SET:1,10,30,128", "VOL_TEST_BGCV:500,60"});
  std::array<ScreenElement, kScreenElementCount> elements{};
  FillScreenElements(s, false, &elements);
  EXPECT_FALSE(elements[241].present);
  FillScreenElements(s, true, &elements);
  // Size and position come from separate lines: slot 1 at 10,30 with a bar of 200 by 12 ends at
  // 210,42.
  EXPECT_TRUE(Same(elements[241], Element(10, 30, 210, 42)));
  EXPECT_TRUE(Same(elements[274], Element(500, 60, 540, 80)));
  EXPECT_FALSE(elements[270].present);
}

// The keys of the message window and the glyphs, read at start-up from a
// real "_system" script: the quick buttons take their style and hover
// offset, the auto button the speed steps, the glyphs the custom characters.
TEST(TextKeys, ReachTheQuickButtonsAndTheGlyphs) {
  ResetTextAtStartup();
  AllocateScriptSlots();
  SetScriptErrorEcho(false);
  const auto dir = test::ScratchDir();
  platform::SetGameFolder(dir);
  std::filesystem::create_directories(dir / "ov_pg");
  // Loose pictures are found by their names' own bytes.
  ASSERT_TRUE(platform::WritePng(test::SolidImage(16, 16, 0xFFFFFFFF),
                                 dir / "ov_pg" / (Cp932("外") + ".png")));
  const std::string source = "qb_type:1\nQB_OM_OFS:3,-2\nGAIJI:" + Cp932("外") +
                             "\nAUTO_SPD:3,1,20,10,0,0,40,30,0,128,60,0,250\n";
  // The script is compiled in memory and packed as _SYSTEM. The archive has to be on disk before
  // LoadCatalogs, and the catalogs loaded before LoadSystemSettings.
  PackEntry entry;
  entry.name = "_SYSTEM";
  entry.data = CompileScript("_SYSTEM", source, {}, {}).image;
  std::string error;
  ASSERT_TRUE(WriteScriptArchive(dir / "ov_scr.ovd", {entry}, &error)) << error;
  ASSERT_TRUE(LoadCatalogs());
  LoadSystemSettings();
  EXPECT_EQ(QuickButtons.style, 1);
  EXPECT_EQ(QuickButtons.hoverOffsetX, 3);
  EXPECT_EQ(QuickButtons.hoverOffsetY, -2);
  // The code is the two CP932 bytes, the first one high. The casts to uint8_t matter because char
  // may be signed, and sign extension would spoil the upper bits.
  const std::string gaiji = Cp932("外");
  EXPECT_TRUE(IsCustomCharacter(
      static_cast<uint16_t>(static_cast<uint8_t>(gaiji[0]) << 8 | static_cast<uint8_t>(gaiji[1]))))
      << (ScriptErrors().empty() ? "" : ScriptErrors().back());
  // The auto speed names a step of the buttons (0..2), whose value is the speed.
  EXPECT_EQ(QuickButtons.autoSpeedSteps, (std::vector<int32_t>{40, 128, 250}));
  // Step 2 has the value 250, so the result is 5 / 16 + 1 = 1 in whole numbers.
  Variables.g[G::autoSpeed] = 2;
  EXPECT_EQ(AutoValueOfSetting(), (255 - 250) / 16 + 1);
  Variables.g[G::autoSpeed] = 127;  // a speed of its own
  // 127 names no step, so it counts as the speed itself: 128 / 16 + 1 = 9.
  EXPECT_EQ(AutoValueOfSetting(), (255 - 127) / 16 + 1);
  // Archives still describes the scratch folder; clearing it and the text state keeps both out of
  // later tests.
  Archives = ArchiveSet{};
  ResetTextAtStartup();
  SetScriptErrorEcho(true);
}

}  // namespace
}  // namespace orvo
