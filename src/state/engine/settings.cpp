/*
 * Fills the global Config and Registry from the configuration file in the game folder and from the
 * settings store. Loading is a chain: a common setting may move the game folder, the configuration
 * is read from there, and the names in it then locate the per-title settings, for some of which it
 * also gives the fallbacks. Several values that act as sizes, modes or indexes are forced into
 * range on the way. The per-title writers depend on the key that loading sets.
 */
#include "state/engine/settings.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "state/engine/config_file.h"
#include "state/engine/global.h"

namespace orvo {

GameConfig Config;
UserSettings Registry;

namespace {

namespace fs = std::filesystem;

// CP932 constants.
constexpr std::string_view kAutomatic = "\x8E\xA9\x93\xAE";  // 自動
constexpr std::string_view kAutomaticFolder =
    "QX4_\x83\x4A\x83\x69\x83\x8A\x83\x47";  // QX4_カナリエ
// An argument list run without a shell; "ファイルパス" stands for the script path.
constexpr std::string_view kDefaultEditor =
    "xdg-open \x83\x74\x83\x40\x83\x43\x83\x8B\x83\x70\x83\x58";

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); }
// Unlike Clamp, this drops an out-of-range value instead of moving it to the nearest bound: for 0
// to 200 with 0 as the substitute, 201 becomes 0, where Clamp would give 200. That suits modes and
// indexes, where the nearest bound would be an unrelated choice.
int32_t InRangeOr(int32_t v, int32_t low, int32_t high, int32_t otherwise) {
  return v >= low && v <= high ? v : otherwise;
}

// GAME_SET_DIR. The game folder itself comes from the command line; the value
// may only pick one existing subfolder of it, so that a setting can never send
// saves, logs and reads elsewhere.
void ApplyGameSetDir(std::string_view value) {
  if (value.empty()) return;
  std::string_view folder = value == kAutomatic ? kAutomaticFolder : value;
  std::string name = platform::Cp932ToUtf8(folder);
  // The name is checked after conversion to UTF-8, because in CP932 the byte of a backslash can
  // also be the second half of a character.
  if (!platform::IsSafeGamePath(name) || name.find('\\') != std::string::npos) return;
  std::optional<fs::path> found = platform::ResolveGamePath(name);
  std::error_code ec;
  // A name that does not resolve, or is not a folder, leaves the game folder as it was and reports
  // nothing.
  if (found && fs::is_directory(*found, ec)) platform::SetGameFolder(*found);
}

// Returns false with `problem` set when there is nothing to parse. A short file is only a warning
// and still returns true.
bool ReadConfigBytes(std::vector<uint8_t>* bytes, SettingsReport* report) {
  std::optional<fs::path> path = platform::ResolveGamePath("_CONFIG.OVD");
  if (!path) {
    report->problem = "_CONFIG.OVD: not found in " + platform::GameFolder().string();
    return false;
  }
  std::error_code ec;
  // Tested before the size and the read, so that a folder of this name gets its own message.
  if (fs::is_directory(*path, ec)) {
    report->problem = path->string() + ": is a folder, not the configuration file";
    return false;
  }
  // At most 4096 bytes are read: a file of 5000 bytes gives its first 4096 without a warning, one
  // of 3000 gives all 3000 and a warning.
  std::optional<uint64_t> size = platform::FileSize(*path);
  if (!size ||
      !platform::ReadFileRange(*path, 0, std::min<uint64_t>(*size, kConfigFileBytes), bytes)) {
    report->problem = path->string() + ": cannot be read";
    return false;
  }
  if (*size < kConfigFileBytes)
    report->warnings.push_back(path->string() + ": " + std::to_string(*size) +
                               " bytes, shorter than the " + std::to_string(kConfigFileBytes) +
                               " of a configuration; what is missing reads as zeros");
  return true;
}

std::string CommonString(std::string_view name, std::string_view fallback) {
  return platform::ReadSettingString(kCommonKey, kCommonSection, name, fallback);
}
int32_t CommonInt(std::string_view name, int32_t fallback) {
  return platform::ReadSettingInt(kCommonKey, kCommonSection, name, fallback);
}
// Registry.titleKey and titleSection must be set before this or TitleInt is called.
std::string TitleString(std::string_view name, std::string_view fallback) {
  return platform::ReadSettingString(Registry.titleKey, Registry.titleSection, name, fallback);
}
int32_t TitleInt(std::string_view name, int32_t fallback) {
  return platform::ReadSettingInt(Registry.titleKey, Registry.titleSection, name, fallback);
}

}  // namespace

// On failure Config is back at its defaults and Registry.titleKey is empty, so the per-title
// writers refuse to write.
bool LoadSettings(SettingsReport* report) {
  SettingsReport unused;
  if (!report) report = &unused;
  *report = SettingsReport{};
  Config = GameConfig{};
  Registry = UserSettings{};
  UserSettings& r = Registry;

  r.gameSetDir = CommonString("GAME_SET_DIR", kAutomatic);
  // Must come before ReadConfigBytes, which looks for the file in the game folder current at that
  // moment.
  ApplyGameSetDir(r.gameSetDir);

  std::vector<uint8_t> bytes;
  if (!ReadConfigBytes(&bytes, report)) return false;
  std::vector<std::string> unusable;
  ParseConfigFile(bytes, &Config, &unusable);
  for (const std::string& value : unusable)
    report->warnings.push_back("_CONFIG.OVD: " + value + "; read as 0");

  r.debugEditor = CommonString("dbg_editor", kDefaultEditor);
  // Panel sizes become picture sizes: keep them to what a screen can show.
  r.debugWidth = Clamp(CommonInt("dbg_width", 400), 64, 4096);
  r.debugHeight = Clamp(CommonInt("dbg_height", 250), 64, 4096);
  r.debugOutput = CommonInt("dbg_output", 0);
  r.logInit = CommonInt("OV_LOG_INIT", 0);
  r.logErrors = CommonInt("OV_LOG_ERR", 0);
  r.logSequence = CommonInt("OV_LOG_SEQ", 0);

  ScreenInfo.gameWidth = Config.screenWidth;
  ScreenInfo.gameHeight = Config.screenHeight;

  // Needs the parsed configuration, and everything read through TitleInt and TitleString below
  // needs these two.
  r.titleKey = "Software\\" + Config.registryKeyName;
  r.titleSection = Config.registrySection;
  r.initLog = TitleInt("INIT_LOG", 0);
  // The configured default is only the fallback of the read. The range check covers both sources,
  // so a stored 5 becomes 0 (Window) even when the default is 2.
  r.screenMode = InRangeOr(TitleInt("CFG_SCR", Config.defaultScreenMode), 0, 2, 0);
  r.soundGlobal = TitleInt("SOUND_GLOBAL", Config.storedUserDefaults[G::soundWhileInactive]);
  r.fullScreenWidth = InRangeOr(TitleInt("FS_X", 0), 0, 16384, 0);
  r.fullScreenHeight = InRangeOr(TitleInt("FS_Y", 0), 0, 16384, 0);
  r.fontPrimitive = TitleInt("FONT_PRIMITIVE", 0);
  r.fontName = TitleString("FONT_NAME", "");
  r.fontBold = TitleInt("FONT_BOLD", 0);
  r.fontAdjust = Clamp(TitleInt("FONT_ADJ", 0), -96, 96);
  r.fontYAdjust = Clamp(TitleInt("FONT_Y_ADJ", 0), -96, 96);
  static constexpr std::string_view kNameKeys[] = {"NAME1", "NAME2", "NAME3", "NAME4"};
  for (size_t i = 0; i < r.names.size(); ++i)
    r.names[i] = TitleString(kNameKeys[i], Config.defaultNames[i]);
  // Runs once all the names are read. It only sets the flag; equal names leave it as it was.
  if (PlayerNamesChanged()) SystemFlags[S::namesChanged] = 1;
  r.movieType = TitleInt("MOVIE_TYPE", 0);
  // Slot and page numbers index the save screen's tables.
  r.latestSave = InRangeOr(TitleInt("LATEST_SAVE", 0), 0, 200, 0);
  r.latestSavePage = InRangeOr(TitleInt("LATEST_SAVE_PAGE", 0), 0, 255, 0);

  // The glyph buffers are sized from the font size.
  r.messageFontSize = Clamp(Config.fontSize + r.fontAdjust, 8, 96);
  return true;
}

// The loop also writes soundWhileInactive, so the Registry value must follow it to win. movieType
// is not in the list and comes from Registry alone. Other elements of the bank stay untouched.
void ApplyUserDefaults(std::span<int32_t, kUserVariableCount> g) {
  for (int n : kConfiguredUserVariables) g[n] = Config.userDefaults[n];
  g[G::soundWhileInactive] = Registry.soundGlobal;
  g[G::movieType] = Registry.movieType;
}

// Compares the strings byte for byte, so Config and Registry must both be loaded.
bool PlayerNamesChanged() {
  for (size_t i = 0; i < Registry.names.size(); ++i)
    if (Registry.names[i] != Config.defaultNames[i]) return true;
  return false;
}

bool WriteTitleSettingInt(std::string_view name, int32_t value) {
  // The key is empty until LoadSettings has parsed the configuration; refusing here keeps a value
  // from being written under no title.
  if (Registry.titleKey.empty()) return false;
  return platform::WriteSettingInt(Registry.titleKey, Registry.titleSection, name, value);
}

bool WriteTitleSettingString(std::string_view name, std::string_view cp932) {
  if (Registry.titleKey.empty()) return false;
  return platform::WriteSettingString(Registry.titleKey, Registry.titleSection, name, cp932);
}

// The common key is a constant, so this needs no check and does not depend on LoadSettings.
bool WriteCommonSettingInt(std::string_view name, int32_t value) {
  return platform::WriteSettingInt(kCommonKey, kCommonSection, name, value);
}

}  // namespace orvo
