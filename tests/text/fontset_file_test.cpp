/*
 * Checks the file that keeps the built glyph atlas between starts: its header, the test that
 * decides whether a file fits the present settings, and the set-up that reads or rebuilds it. The
 * header tests work on byte arrays alone. The set-up tests run in the scratch folders of the
 * fixture and call ResetGlyphAtlas between two set-ups, so that the second has to go through the
 * file. Where the game folder can't be written, the cache folder takes its place.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "atlas_fixture.h"
#include "platform/backends/backend.h"
#include "platform/files/files.h"
#include "platform/render/draw.h"
#include "text/atlas_internal.h"
#include "text/fontset_file.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Builds a file of the right length with a valid header. The cells hold the filler 0xAB, which is
// enough because the match looks at length and header, not at glyphs.
std::vector<uint8_t> FileImage(const AtlasGeometry& g, std::string_view name) {
  std::vector<uint8_t> file(FontsetFileBytes(g), 0xAB);
  WriteFontsetHeader(g, name, std::span<uint8_t, kFontsetHeaderBytes>(file.data(), 128));
  return file;
}

TEST(FontsetFileTest, HeaderHoldsCellSizeAndPaddedName) {
  const AtlasGeometry g = GeometryForSize(26);
  std::array<uint8_t, kFontsetHeaderBytes> header;
  // Filled with a value other than 0 so that the zero padding checked below must have been written
  // by the call.
  header.fill(0xEE);
  WriteFontsetHeader(g, kGothic, header);
  EXPECT_EQ(header[0], 38);
  EXPECT_EQ(header[1], 48);
  EXPECT_EQ(std::memcmp(header.data() + 2, kGothic.data(), kGothic.size()), 0);
  for (size_t i = 2 + kGothic.size(); i < header.size(); ++i) ASSERT_EQ(header[i], 0) << i;
  // 9264 cells of 2 * 38 * 48 = 3648 bytes follow the 128 header bytes.
  EXPECT_EQ(FontsetFileBytes(g), 128u + 9264u * 3648u);

  // A name longer than its field fills it exactly; bytes 122.. stay 0.
  WriteFontsetHeader(g, std::string(200, 'n'), header);
  // The name field is bytes 2 to 121, so 120 of the 200 letters are kept.
  EXPECT_EQ(header[121], 'n');
  EXPECT_EQ(header[122], 0);
}

struct MismatchCase {
  const char* what;
  int64_t lengthChange;
  int headerByte;  // -1: none changed
};

class FontsetMismatchTest : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(FontsetMismatchTest, IsRefused) {
  const AtlasGeometry g = GeometryForSize(8);
  std::vector<uint8_t> file = FileImage(g, kGothic);
  std::string why;
  // The unchanged file has to match first; otherwise the refusal below could have another cause
  // than the one change.
  ASSERT_TRUE(FontsetMatches(file, g, kGothic, &why)) << why;
  const MismatchCase& c = GetParam();
  // Added as signed numbers, since most length changes are negative or zero.
  file.resize(static_cast<size_t>(static_cast<int64_t>(file.size()) + c.lengthChange));
  if (c.headerByte >= 0) file[c.headerByte] ^= 1;
  EXPECT_FALSE(FontsetMatches(file, g, kGothic, &why));
  EXPECT_FALSE(why.empty());
}

// At font size 8 a cell is 20 by 30, or 1200 bytes in two planes, so taking away 9264 * 1200
// leaves the bare header. Byte 121 is the last one of the name field and still counts.
INSTANTIATE_TEST_SUITE_P(
    Files, FontsetMismatchTest,
    ::testing::Values(MismatchCase{"OneByteShort", -1, -1}, MismatchCase{"OneByteLong", 1, -1},
                      MismatchCase{"HeaderOnly", -9264 * 1200, -1}, MismatchCase{"CellWidth", 0, 0},
                      MismatchCase{"CellHeight", 0, 1}, MismatchCase{"FontName", 0, 5},
                      MismatchCase{"NamePadding", 0, 121}),
    [](const auto& c) { return std::string(c.param.what); });

TEST(FontsetFileTest, UnusedHeaderBytesAreNotRead) {
  const AtlasGeometry g = GeometryForSize(8);
  std::vector<uint8_t> file = FileImage(g, kGothic);
  for (size_t i = 122; i < 128; ++i) file[i] = 0x55;
  std::string why;
  EXPECT_TRUE(FontsetMatches(file, g, kGothic, &why)) << why;
}

using AtlasSetUpTest = test::AtlasTest;

// Copies the body plane and then the edge plane, the order a cell has in the file. The copy stays
// valid when ResetGlyphAtlas drops the atlas the planes point into.
std::vector<uint8_t> CellBytes(uint16_t code) {
  const GlyphPlanes g = AtlasGlyph(code);
  const size_t plane = static_cast<size_t>(g.width) * g.height;
  std::vector<uint8_t> bytes(g.body, g.body + plane);
  bytes.insert(bytes.end(), g.edge, g.edge + plane);
  return bytes;
}

TEST_F(AtlasSetUpTest, FirstStartWritesTheFileAndLaterStartsReadIt) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const fs::path file = game / "_FONTSET.OVD";
  const AtlasGeometry g = Geometry();
  ASSERT_EQ(platform::FileSize(file).value_or(0), FontsetFileBytes(g));
  const std::vector<uint8_t> bytes = test::ReadFile(file);
  // The fixture's message font size of 16 gives cells of 16 + 12 by 16 + 22.
  EXPECT_EQ(bytes[0], 28);
  EXPECT_EQ(bytes[1], 38);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 2), kGothic.size()), kGothic);
  // The cells in index order: 亜 (0x889F) is cell 1610.
  const std::vector<uint8_t> a = CellBytes(0x889F);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), bytes.begin() + 128 + 1610 * g.cellBytes));
  EXPECT_NE(std::count(a.begin(), a.end(), 0), static_cast<long>(a.size()));
  // The settings it was built with went to the settings store.
  EXPECT_EQ(platform::ReadSettingString(Registry.titleKey, Registry.titleSection, "FONT_NAME", ""),
            kGothic);

  // An unchanged write time shows that the second set-up read the file instead of building it
  // again.
  const auto written = fs::last_write_time(file);
  ResetGlyphAtlas();
  ASSERT_TRUE(SetUpGlyphAtlas());
  EXPECT_EQ(fs::last_write_time(file), written);
  EXPECT_EQ(CellBytes(0x889F), a);
}

TEST_F(AtlasSetUpTest, ShortFileOrOtherSettingsBuildAgain) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const fs::path file = game / "_FONTSET.OVD";
  const std::vector<uint8_t> cell = CellBytes(0x889F);
  // Cut off inside the cells, with the header whole: the length alone has to cause the rebuild.
  fs::resize_file(file, 5000);
  ResetGlyphAtlas();
  ASSERT_TRUE(SetUpGlyphAtlas());
  EXPECT_EQ(platform::FileSize(file).value_or(0), FontsetFileBytes(Geometry()));
  EXPECT_EQ(CellBytes(0x889F), cell);

  ResetGlyphAtlas();
  Registry.messageFontSize = 20;
  ASSERT_TRUE(SetUpGlyphAtlas());
  EXPECT_EQ(Geometry().cellWidth, 32);
  const std::vector<uint8_t> bytes = test::ReadFile(file);
  ASSERT_EQ(bytes.size(), FontsetFileBytes(Geometry()));
  EXPECT_EQ(bytes[0], 32);
}

TEST_F(AtlasSetUpTest, UnwritableGameFolderUsesTheCacheFolder) {
  platform::SetGameFolder(scratch / "missing");  // nothing can be written there
  ASSERT_TRUE(SetUpGlyphAtlas());
  // The fixture points XDG_CACHE_HOME at this cache folder; the last folder bears the same name as
  // the end of Registry.titleKey.
  const fs::path cached = scratch / "cache" / "orvo" / "AtlasTest" / "_FONTSET.OVD";
  ASSERT_EQ(platform::FileSize(cached).value_or(0), FontsetFileBytes(Geometry()));
  const auto written = fs::last_write_time(cached);
  ResetGlyphAtlas();
  ASSERT_TRUE(SetUpGlyphAtlas());
  EXPECT_EQ(fs::last_write_time(cached), written);
}

TEST_F(AtlasSetUpTest, FailedWritesLeaveNoFileAndTheAtlasInUse) {
  platform::SetGameFolder(scratch / "missing");
  // A plain file of that name blocks the cache folder, so both places fail. The build then returns
  // false, but the glyphs in memory stay usable.
  test::WriteText(scratch / "cache", "a file where the cache folder would be");
  EXPECT_FALSE(BuildGlyphAtlas());
  // Searches for any name containing FONTSET, so a partly written file under a longer name would
  // be found too.
  for (const auto& entry : fs::recursive_directory_iterator(scratch))
    EXPECT_EQ(entry.path().filename().string().find("FONTSET"), std::string::npos) << entry.path();
  const std::vector<uint8_t> a = CellBytes(0x889F);
  EXPECT_NE(std::count(a.begin(), a.end(), 0), static_cast<long>(a.size()));
}

// Kept at namespace scope so that the present callback, which captures nothing, can count in it.
int presents = 0;

TEST_F(AtlasSetUpTest, BuildingShowsAProgressBarInTheWindow) {
  platform::Backend window{};
  window.name = "window";
  window.present = [](const platform::SoftImage&) { ++presents; };
  window.processMessages = [] { return 0; };
  presents = 0;
  platform::UseBackend(&window);
  platform::SetFrameSize(400, 300);
  const bool built = BuildGlyphAtlas();
  // The backend is a local variable, so it is replaced before an ASSERT can leave the test and end
  // its life.
  platform::UseBackend(platform::FindBackend("headless"));
  ASSERT_TRUE(built);
  EXPECT_GT(presents, 30);
  // The last frame shown: the bar filled from a quarter to three quarters.
  const platform::SoftImage& frame = platform::Frame();
  // In a frame 400 wide the bar runs from 100 to 300: 101 and 298 lie just inside its ends, 50 is
  // background.
  EXPECT_EQ(frame.at(101, 150), 0xFFFFFFFFu);
  EXPECT_EQ(frame.at(298, 150), 0xFFFFFFFFu);
  EXPECT_EQ(frame.at(50, 150), 0xFF000000u);

  // The headless backend counts presents as frames: nothing is shown there.
  presents = 0;
  ASSERT_TRUE(BuildGlyphAtlas());
  EXPECT_EQ(presents, 0);
}

}  // namespace
}  // namespace orvo
