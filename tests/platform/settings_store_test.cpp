/*
 * Checks that settings written under a key, section and name land in INI files in the
 * configuration folder and read back unchanged, with CP932 text on the caller's side and UTF-8 on
 * disk. The fixture points the store at a scratch folder. Tests then work from either end: they
 * write through the store and compare the file's text, or plant a file and read it through the
 * store. The store keeps loaded files in memory between calls, so a test has to reset it before a
 * read reflects the disk.
 */
#include "platform/files/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/test_support.h"

namespace orvo::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = test::ScratchDir();
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    // The override file and the loaded files outlive a single test, so both are cleared before and
    // after each one. An empty path brings back one file per key.
    SetSettingsFile({});
    ResetSettingsStore();
  }
  void TearDown() override {
    SetSettingsFile({});
    ResetSettingsStore();
  }
  fs::path folder() const { return home_ / "orvo"; }
  fs::path home_;
};

TEST_F(SettingsStore, ValuesRoundTripThroughTheKeysFile) {
  EXPECT_EQ(ReadSettingString("Software\\Dovrasoft", "ORVO", "GAME_SET_DIR", "x"), "x");
  EXPECT_EQ(ReadSettingInt("Software\\Dovrasoft", "ORVO", "dbg_width", 400), 400);
  ASSERT_TRUE(WriteSettingString("Software\\Dovrasoft", "ORVO", "NAME", "\x82\xA0"));  // あ
  ASSERT_TRUE(WriteSettingInt("Software\\Dovrasoft", "ORVO", "dbg_width", -12));

  // The part of the key after "Software\" names the file, the section becomes the header, and
  // entries stand in the order they were written.
  EXPECT_EQ(ReadText(folder() / "Dovrasoft.ini"), "[ORVO]\nNAME=あ\ndbg_width=-12\n");
  ResetSettingsStore();  // read back from disk, names in any letter case
  EXPECT_EQ(ReadSettingString("software\\dovrasoft", "orvo", "name", ""), "\x82\xA0");
  EXPECT_EQ(ReadSettingInt("Software\\Dovrasoft", "ORVO", "DBG_WIDTH", 0), -12);
}

TEST_F(SettingsStore, IntegersThatAreNotDecimalGiveTheFallback) {
  fs::create_directories(folder());
  // Blanks and a plus sign around a number are accepted, so " +7 " gives 7, and -2147483648 just
  // fits in 32 bits. Trailing letters, an empty value, hex and 99999999999, which does not fit,
  // all give the fallback of -1.
  test::WriteText(folder() / "T.ini",
                  "[S]\na=12x\nb=\nc=abc\nd=99999999999\ne= +7 \nf=-2147483648\ng=0x10\n");
  struct Case {
    const char* name;
    int32_t expected;
  } cases[] = {{"a", -1}, {"b", -1},        {"c", -1}, {"d", -1},
               {"e", 7},  {"f", INT32_MIN}, {"g", -1}, {"missing", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadSettingInt("Software\\T", "S", c.name, -1), c.expected) << c.name;
}

TEST_F(SettingsStore, KeyNamesFromGameDataStayInsideTheFolder) {
  const char* keys[] = {"Software\\../../evil", "../../evil", "Software\\/etc/passwd",
                        "Software\\..",         "Software\\", "Software\\a\\b",
                        "Software\\.hidden"};
  for (const char* key : keys) {
    SettingsLocation where = LocateSettings(key, "S");
    // The parent must be the settings folder itself, so a separator inside a key may not turn into
    // a subfolder, nor ".." into a step upwards.
    EXPECT_EQ(where.file.parent_path(), folder()) << key;
    EXPECT_NE(where.file.filename().string()[0], '.') << key;
    ASSERT_TRUE(WriteSettingInt(key, "S", "v", 1)) << key;
    EXPECT_TRUE(fs::exists(where.file)) << key;
  }
  // Where an unchanged "../../evil" would land: from home_/orvo, two steps up lead to the parent
  // of home_. The next check covers a single step.
  EXPECT_FALSE(fs::exists(home_.parent_path() / "evil.ini"));
  EXPECT_FALSE(fs::exists(home_ / "evil.ini"));
}

TEST_F(SettingsStore, KeyNamesAreConvertedToUtf8FileNames) {
  // "Software\" + ゲーム
  SettingsLocation where = LocateSettings("Software\\\x83\x51\x81\x5B\x83\x80", "[x]");
  // The second character's last byte is 0x5B, the code of '['. Replacing brackets byte by byte
  // before the conversion to UTF-8 would break the name.
  EXPECT_EQ(where.file.filename(), "ゲーム.ini");
  EXPECT_EQ(where.section, "_x_");
}

TEST_F(SettingsStore, HandEditedFilesKeepTheirCommentsAndQuoting) {
  fs::create_directories(folder());
  test::WriteText(folder() / "K.ini",
                  "; written by hand\r\n[Main]\r\n  Name = \" padded \" \r\n# note\r\nother=1\r\n"
                  "; trailing comment\r\n");
  EXPECT_EQ(ReadSettingString("Software\\K", "main", "name", ""), " padded ");
  ASSERT_TRUE(WriteSettingString("Software\\K", "Main", "added", "  two  "));
  ASSERT_TRUE(WriteSettingString("Software\\K", "Main", "quoted", "\"q\""));
  // Saving normalises line ends and the blanks around '=', but keeps comments and order. New
  // entries follow the section's last entry, ahead of the trailing comment. Values with outer
  // blanks or quotes get one extra pair of quotes, and reading strips just that pair.
  EXPECT_EQ(ReadText(folder() / "K.ini"),
            "; written by hand\n[Main]\nName=\" padded \"\n# note\nother=1\n"
            "added=\"  two  \"\nquoted=\"\"q\"\"\n; trailing comment\n");
  ResetSettingsStore();
  EXPECT_EQ(ReadSettingString("Software\\K", "Main", "added", ""), "  two  ");
  EXPECT_EQ(ReadSettingString("Software\\K", "Main", "quoted", ""), "\"q\"");
}

TEST_F(SettingsStore, LoadedFilesAreCachedUntilReset) {
  ASSERT_TRUE(WriteSettingInt("Software\\C", "S", "v", 1));
  // Changes the file behind the store's back: the write above left it loaded, so the old 1 is
  // still returned until the reset.
  test::WriteText(folder() / "C.ini", "[S]\nv=2\n");
  EXPECT_EQ(ReadSettingInt("Software\\C", "S", "v", 0), 1);
  ResetSettingsStore();
  EXPECT_EQ(ReadSettingInt("Software\\C", "S", "v", 0), 2);
}

TEST_F(SettingsStore, OneOverrideFileHoldsEveryKey) {
  fs::path file = home_ / "one" / "settings.ini";
  SetSettingsFile(file);
  ASSERT_TRUE(WriteSettingInt("Software\\Dovrasoft", "ORVO", "OV_LOG_ERR", 1));
  ASSERT_TRUE(WriteSettingString("Software\\Game", "Title", "NAME1", "A"));
  // With a single file the header joins key and section, so sections of the same name under
  // different keys stay apart.
  EXPECT_EQ(ReadText(file), "[Dovrasoft/ORVO]\nOV_LOG_ERR=1\n[Game/Title]\nNAME1=A\n");
  EXPECT_FALSE(fs::exists(folder()));
  ResetSettingsStore();
  EXPECT_EQ(ReadSettingString("Software\\Game", "Title", "NAME1", ""), "A");
}

TEST_F(SettingsStore, RefusedWritesChangeNothing) {
  // A line break would spill the rest of the value onto a line of its own in the file, so the
  // write is refused before a file is made.
  EXPECT_FALSE(WriteSettingString("Software\\R", "S", "v", "two\nlines"));
  EXPECT_FALSE(fs::exists(folder() / "R.ini"));
  // A file that cannot be read is never replaced.
  fs::create_directories(folder() / "D.ini");
  EXPECT_FALSE(WriteSettingInt("Software\\D", "S", "v", 1));
  EXPECT_TRUE(fs::is_directory(folder() / "D.ini"));
}

TEST_F(SettingsStore, ValuesWithoutCp932FormReadAsTheFallback) {
  fs::create_directories(folder());
  // These four bytes are valid UTF-8 for an emoji, which CP932 cannot express. The entry exists,
  // yet the caller gets the fallback and not a damaged string.
  test::WriteText(folder() / "E.ini", "[S]\nname=\xF0\x9F\x98\x80\n");
  EXPECT_EQ(ReadSettingString("Software\\E", "S", "name", "default"), "default");
}

}  // namespace
}  // namespace orvo::platform
