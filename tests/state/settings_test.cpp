/*
 * Runs the settings loader against a scratch game folder holding a configuration file built byte
 * by byte. The fixture points the settings store into the same scratch folder, so a test can place
 * stored values beside the file's own defaults. Most tests fill the byte buffer, store values,
 * then call Load, which writes the file, resets the store and loads. The results are read from
 * global records, which SetUp clears before each test.
 */
#include "state/engine/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "state/engine/global.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

class LoadSettingsTest : public ::testing::Test {
 public:
  // The environment variable has to be set before the store is reset and before the first value is
  // written, since it decides where the settings land: under dir_/config/orvo.
  void SetUp() override {
    dir_ = test::ScratchDir();
    game_ = dir_ / "game";
    fs::create_directories(game_);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    platform::SetSettingsFile({});
    platform::ResetSettingsStore();
    platform::SetGameFolder(game_);
    ResetEngineRecords();
    config_.assign(kConfigFileBytes, 0);
    Text(0, "Game").Text(64, "Window");
    // No automatic subfolder unless a test asks for one.
    Common("GAME_SET_DIR", "");
  }
  void TearDown() override { platform::ResetSettingsStore(); }

  // Copies the characters without a terminator; the zeros already in the buffer end the string.
  // The buffer must reach at least to at + s.size().
  LoadSettingsTest& Text(int at, std::string_view s) {
    std::memcpy(&config_[at], s.data(), s.size());
    return *this;
  }
  // A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
  // recorded.
  void Common(std::string_view name, std::string_view value) {
    ASSERT_TRUE(platform::WriteSettingString(kCommonKey, kCommonSection, name, value));
  }
  void Title(std::string_view name, std::string_view value) {
    ASSERT_TRUE(platform::WriteSettingString("Software\\Game", "Window", name, value));
  }
  // Values written by Title and Common have to survive this reset, because the tests expect them
  // in the loaded records.
  bool Load(const fs::path& folder) {
    test::WriteFile(folder / "_CONFIG.OVD", config_);
    platform::ResetSettingsStore();
    return LoadSettings();
  }

  fs::path dir_, game_;
  std::vector<uint8_t> config_;
};

TEST_F(LoadSettingsTest, AConfigurationThatCannotBeReadStopsTheGameWithItsReason) {
  SettingsReport report;
  EXPECT_FALSE(LoadSettings(&report));
  EXPECT_NE(report.problem.find("_CONFIG.OVD: not found in"), std::string::npos) << report.problem;

  // A folder under the file's name gets its own reason, distinct from a missing file.
  fs::create_directories(game_ / "_CONFIG.OVD");
  EXPECT_FALSE(LoadSettings(&report));
  EXPECT_NE(report.problem.find("_CONFIG.OVD: is a folder"), std::string::npos) << report.problem;
}

TEST_F(LoadSettingsTest, AShortConfigurationPlaysWithZerosAndIsWarnedAbout) {
  const struct {
    size_t bytes;
    const char* warning;  // "" for none
  } cases[] = {
      {0, "_CONFIG.OVD: 0 bytes, shorter than the 4096"},
      {100, "_CONFIG.OVD: 100 bytes, shorter than the 4096"},
      {4095, "_CONFIG.OVD: 4095 bytes"},
      {4096, ""},
      {5000, ""},
  };
  for (const auto& c : cases) {
    config_.assign(c.bytes, 0);
    // The guard keeps Text from writing into the empty buffer of the 0 byte case.
    if (c.bytes >= 64) Text(0, "Game");
    test::WriteFile(game_ / "_CONFIG.OVD", config_);
    SettingsReport report;
    ASSERT_TRUE(LoadSettings(&report)) << c.bytes;
    if (*c.warning == 0) {
      EXPECT_TRUE(report.warnings.empty()) << c.bytes;
    } else {
      ASSERT_EQ(report.warnings.size(), 1u) << c.bytes;
      EXPECT_NE(report.warnings[0].find(c.warning), std::string::npos) << report.warnings[0];
    }
    // Zeros in place of a size still give a 640 wide screen.
    EXPECT_EQ(ScreenInfo.gameWidth, 640) << c.bytes;
  }
}

TEST_F(LoadSettingsTest, ConfigurationFileIsFoundInAnyLetterCase) {
  test::WriteFile(game_ / "_config.ovd", config_);
  EXPECT_TRUE(LoadSettings());
  EXPECT_EQ(Config.gameTitle, "Game");
}

TEST_F(LoadSettingsTest, RegistryValuesAndTheirDefaults) {
  // No CFG_SCR or SOUND_GLOBAL is stored here, so these bytes show through as defaults. FONT_ADJ
  // is added to the file's font size: 20 + 4 = 24.
  config_[1568] = 2;  // CFG_SCR default
  config_[1574] = 1;  // SOUND_GLOBAL default
  config_[518] = 20;  // font size
  Title("FONT_ADJ", "4");
  Title("MOVIE_TYPE", "3");
  ASSERT_TRUE(Load(game_));
  EXPECT_EQ(Registry.titleKey, "Software\\Game");
  EXPECT_EQ(Registry.titleSection, "Window");
  EXPECT_EQ(Registry.screenMode, 2);
  EXPECT_EQ(Registry.soundGlobal, 1);
  EXPECT_EQ(Registry.messageFontSize, 24);
  EXPECT_EQ(Registry.debugWidth, 400);
  EXPECT_EQ(ScreenInfo.gameWidth, 640);
  std::array<int32_t, kUserVariableCount> g{};
  ApplyUserDefaults(g);
  EXPECT_EQ(g[57], 1);
  EXPECT_EQ(g[52], 3);
  EXPECT_EQ(g[58], 100);
  EXPECT_EQ(g[69], 127);
}

// Bad values meet two fates: the screen mode 7 and save number 5000 fall back to 0, while the font
// size and debug width are held at their limits, 8 and 4096.
TEST_F(LoadSettingsTest, OutOfRangeValuesAreRefused) {
  Title("CFG_SCR", "7");
  Title("LATEST_SAVE", "5000");
  Title("FONT_ADJ", "-500");
  Common("dbg_width", "1000000");
  ASSERT_TRUE(Load(game_));
  EXPECT_EQ(Registry.screenMode, 0);
  EXPECT_EQ(Registry.latestSave, 0);
  EXPECT_EQ(Registry.messageFontSize, 8);
  EXPECT_EQ(Registry.debugWidth, 4096);
}

// Without stored names the file's own are used and the flag stays 0. One stored name that differs,
// Jiro against Hanako, is enough to set it.
TEST_F(LoadSettingsTest, ChangedNamesAreFlagged) {
  Text(192, "Taro").Text(208, "Hanako");
  ASSERT_TRUE(Load(game_));
  EXPECT_EQ(Registry.names[1], "Hanako");
  EXPECT_EQ(SystemFlags[S::namesChanged], 0);

  Title("NAME1", "Taro");
  Title("NAME2", "Jiro");
  ASSERT_TRUE(Load(game_));
  EXPECT_EQ(Registry.names[0], "Taro");
  EXPECT_EQ(Registry.names[1], "Jiro");
  EXPECT_EQ(SystemFlags[S::namesChanged], 1);
}

TEST_F(LoadSettingsTest, KeyNameFromTheFileCannotLeaveTheSettingsFolder) {
  Text(128, "../../evil");
  ASSERT_TRUE(Load(game_));
  ASSERT_TRUE(WriteTitleSettingInt("CFG_SCR", 1));
  fs::path file = platform::LocateSettings(Registry.titleKey, Registry.titleSection).file;
  EXPECT_EQ(file.parent_path(), dir_ / "config" / "orvo");
  EXPECT_TRUE(fs::exists(file));
  // Taken literally, config/orvo/../../evil.ini would resolve to this path.
  EXPECT_FALSE(fs::exists(dir_ / "evil.ini"));
}

TEST_F(LoadSettingsTest, GameSetDirPicksOnlyASubfolder) {
  const fs::path automatic = game_ / "QX4_カナリエ";
  fs::create_directories(game_ / "sub");
  fs::create_directories(automatic);
  fs::create_directories(dir_ / "outside");
  struct Case {
    const char* value;
    fs::path folder;
  } cases[] = {
      {"\x8E\xA9\x93\xAE", automatic},  // 自動
      {"", game_},
      {"SUB", game_ / "sub"},
      {"../outside", game_},
      {"..", game_},
      {"sub\\..\\..\\outside", game_},
      {"/tmp", game_},
      {"missing", game_},
  };
  for (const auto& c : cases) {
    // LoadSettings can move the game folder, so each case starts again from the parent.
    platform::SetGameFolder(game_);
    Common("GAME_SET_DIR", c.value);
    Load(c.folder);
    EXPECT_EQ(platform::GameFolder(), fs::canonical(c.folder)) << c.value;
  }
}

}  // namespace
}  // namespace orvo
