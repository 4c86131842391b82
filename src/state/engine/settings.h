#pragma once
// The game's configuration (_CONFIG.OVD, written by the game's authors) and the
// user's settings (the settings store, written by the player and developer).
// LoadSettings() fills `Config` and `Registry` once at start.
//
// Config fields hold what the file stores. Where the engine applies a rule to a
// stored value (a zero that means a default, the screen-size code, upper-cased
// group names) the stored value keeps the `stored` prefix and the field the
// engine reads carries the plain name.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/engine/variable_map.h"

namespace orvo {

// Registry.screenMode (CFG_SCR).
namespace ScreenMode {
enum : int32_t { Window = 0, FullScreen = 1, Maximised = 2 };
}

// A rectangle of game-screen pixels (x2, y2 exclusive) and whether it counts.
struct ScreenElement {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool present = false;
};

inline constexpr int kScreenElementCount = 300;
inline constexpr int kVoiceGroupCount = 16;

// Message-window layout of one window type (0 the message window, 1 full-screen
// text). Type 1 has no window size or position of its own.
struct TextWindowLayout {
  int32_t charPitch = 0, linePitch = 0;
  int32_t charsPerLine = 0, rowsPerPage = 0;
  int32_t width = 0, height = 0;  // until the window picture's size is known
  int32_t x = 0, y = 0;
  int32_t textAreaWidth = 0, textAreaHeight = 0;
  int32_t textOffsetX = 0, textOffsetY = 0;
};

struct LineUpLayout {
  int32_t layoutMode = 0;  // vertical layout 0, 1 or 2
  int32_t heightPercent = 0;
  int32_t baseLinePercent = 0;  // of the game height, as stored
  int32_t baseLine = 0;         // the same in pixels
  int32_t yAdjust = 0;
  int32_t xPositionMode = 0;  // 0 built-in table, 1 percent of the width, else pixels
  std::array<int32_t, 15> xPositions{};
};

struct FaceLayout {
  int32_t alignX = 0, alignY = 0;  // 0..2
  int32_t baseX = 0, baseY = 0;    // signed bytes
  int32_t narrowsText = 0;         // a face shortens the message lines
};

struct ClickWaitIcon {
  int32_t pingPong = 0;
  int32_t frameCount = 0;  // 0: no icon, "sys_clickw" is not loaded
  int32_t frameInterval = 0;
  int32_t x = 0, y = 0;  // relative to the window
};

struct NamePlateLayout {
  int32_t offsetX = 0, offsetY = 0;         // from the window position
  int32_t imageWidth = 0, imageHeight = 0;  // speaker-name image
  int32_t nameX = 0, nameY = 0;             // name image relative to the plate
};

struct QuickButtonLayout {
  int32_t zoomMax = 0;               // 0 = no zoom
  int32_t screenRelative = 0;        // 0: positions relative to the message window
  std::array<int32_t, 16> x{}, y{};  // button i + 1; both 0 = no button
};

namespace SaveButton {
enum : int { Delete, Close, PreviousPage, NextPage, Copy, Move, SaveView, LoadView, Count };
}

struct SaveScreenLayout {
  int32_t slotWidth = 0, slotHeight = 0;
  int32_t firstSlotX = 0, firstSlotY = 0;
  int32_t slotStepX = 0, slotStepY = 0;
  int32_t captionX = 0, captionY = 0;
  int32_t pageButtonWidth = 0, pageButtonHeight = 0;
  int32_t firstPageButtonX = 0, firstPageButtonY = 0;
  int32_t pageButtonStepX = 0, pageButtonStepY = 0;
  int32_t thumbnailInSlot = 0;
  int32_t thumbnailWidth = 0, thumbnailHeight = 0;
  int32_t thumbnailX = 0, thumbnailY = 0;
  // Indexed by SaveButton; present when x1 > 0.
  std::array<ScreenElement, SaveButton::Count> buttons{};
  int32_t storedColumns = 0, storedRows = 0, storedPages = 0;
  int32_t columns = 2, rows = 5, pages = 10;    // 0 in the file means these
  int32_t autoSavePage = 0, quickSavePage = 0;  // 0 = none
  int32_t columnMajor = 0;
  std::array<int32_t, 2> captionSettings{};   // the two bytes after the column-major flag
  std::array<int32_t, 6> captionPositions{};  // date x, y; time x, y; title x, y
  std::array<int32_t, 2> captionSettings2{};  // the two bytes after the positions
  int32_t latestMarkerX = 0, latestMarkerY = 0;
};

struct ConfirmPanelLayout {
  int32_t yesX = 0, yesY = 0, noX = 0, noY = 0;
  int32_t textTop = 0;  // 0 means panel height / 4
};

struct ChoiceLayout {
  int32_t centreY = 0, leftX = 0, gap = 0;  // 0 = computed when shown
  std::array<int32_t, 2> flags{};
};

struct BacklogLayout {
  int32_t columnX = 0, columnY = 0;  // scroll column, top-left of the bar picture
  int32_t thumbTop = 0, thumbLimit = 0, thumbX = 0;
  int32_t upArrowY = 0, downArrowY = 0, arrowsX = 0;
  int32_t textWidth = 0, textHeight = 0, textX = 0, textY = 0;
  int32_t lineHeight = 0;  // 0 means 40
  int32_t voiceMarkX = 0;
  int32_t emptyLinesBefore = 0;
};

// Key switches: non-zero disables the key.
struct KeySwitches {
  int32_t disableMaximise = 0;       // W
  int32_t disableQuickSaveLoad = 0;  // S and L
  int32_t disableAuto = 0;           // A
  int32_t disableVoiceReplay = 0;    // R
  int32_t disableArrows = 0;
  int32_t disablePageKeys = 0;
};

struct GameConfig {
  std::string gameTitle, windowTitle;  // CP932
  std::string storedRegistryKeyName, storedRegistrySection;
  std::string registryKeyName;              // empty in the file: gameTitle
  std::string registrySection;              // empty in the file: windowTitle
  std::array<std::string, 4> defaultNames;  // defaults of NAME1..NAME4
  std::array<int32_t, 32> musicLoopMs{};    // entry n - 1 for music n

  int32_t storedScreenWidth = 0, storedScreenHeight = 0;
  int32_t screenSizeCode = 0;  // 0..3 pick a size, other values keep the stored one
  int32_t screenWidth = 640, screenHeight = 480;

  int32_t fontType = 0;  // 0 mincho, 1 gothic
  int32_t preferMeiryo = 0;
  int32_t fontSize = 0;  // message font size before FONT_ADJ
  int32_t indentLines = 0;
  int32_t fitTextToWindow = 0;  // chars and rows computed from the text area
  int32_t textWaitMode = 0;     // 0, 1 or 2
  int32_t centreSpeakerName = 0;
  int32_t nameBracketMode = 0;     // 0, 1 or 2
  int32_t windowSizingPolicy = 0;  // 0 free, 1 fixed, 2 never below standard size

  std::array<TextWindowLayout, 2> textWindow{};
  LineUpLayout lineUp;
  FaceLayout face;
  int32_t storedRubySize = 0, storedRubyOffsetY = 0;
  int32_t rubySize = 10, rubyOffsetY = 7;
  ClickWaitIcon clickWait;
  int32_t plainSpeakerName = 0;  // no name plate; name removed at once at a page end
  NamePlateLayout namePlate;
  int32_t rightButtonChoice = 0;  // for G rightButtonAction 3: 0 config screen, 1 panic, 2 auto
  int32_t configScreenSetting = 0;
  int32_t heartMark = 0;           // load the built-in heart picture for the text
  int32_t slotVolumeMode = 0;      // 0 fixed volume mode
  int32_t replayQuickButtons = 0;  // buttons 5..8 in replay: 1 hidden, 2 half transparent
  int32_t autoLineBreak = 0;       // 1: break messages into lines automatically
  QuickButtonLayout quickButtons;

  // Rectangles of the system screens; the file places some of them, the
  // system settings script the others.
  std::array<ScreenElement, kScreenElementCount> screenElements{};
  int32_t volumeSwapFlag = 0;  // the first byte of element 275

  // Character groups: names of up to 4 bytes; the list ends at the first empty
  // name. Factor 0 in the file means 256.
  std::array<std::string, kVoiceGroupCount> storedVoiceGroupNames;
  std::array<std::string, kVoiceGroupCount> voiceGroupNames;  // upper-cased
  int32_t voiceGroupCount = 0;
  std::array<int32_t, kVoiceGroupCount> storedVoiceGroupFactors{};
  std::array<int32_t, kVoiceGroupCount> voiceGroupFactors{};

  // Script variable bound to custom option k (0 = no option).
  std::array<int32_t, kCustomOptionCount> customOptionVariables{};

  SaveScreenLayout saveScreen;
  ConfirmPanelLayout confirmPanel;
  ChoiceLayout choice;
  BacklogLayout backlog;
  KeySwitches keys;

  // Defaults of the user settings. storedUserDefaults[n] is the stored byte for
  // G n; userDefaults[n] the value after its zero rule (G69 0 -> 127, G58 0 ->
  // 100). Only the variables in kConfiguredUserVariables are set.
  std::array<int32_t, kUserVariableCount> storedUserDefaults{};
  std::array<int32_t, kUserVariableCount> userDefaults{};
  int32_t defaultScreenMode = 0;                 // default of CFG_SCR
  int32_t defaultTextSpeed = 100;                // G58; the system settings script may replace it
  int32_t defaultAutoSpeed = 127;                // G69
  std::array<int32_t, 5> fixedVolumeDefaults{};  // G90..G94

  std::array<int32_t, 6> configScreenValues{};
  std::array<uint32_t, 8> storedTextColours{};
  std::array<uint32_t, 8> textColours{};  // ARGB, alpha 255
  std::array<int32_t, 32> voiceFilterDefaults{};

  // Read by the engine and not used; kept so that the text form keeps them.
  int32_t unused521 = 0, unused1562 = 0;
  std::array<int32_t, 4> unused568{};
  std::array<int32_t, 2> unused592{};
};

// The G variables that the file gives defaults for, in the order of its table.
inline constexpr std::array<int, 13> kConfiguredUserVariables = {
    G::windowOpacity,      G::rightButtonAction, G::voiceContinues,
    G::readTextColour,     G::skipPastChoices,   G::wheelOpensBacklogScreen,
    G::soundWhileInactive, G::windowRed,         G::windowGreen,
    G::windowBlue,         G::autoSpeed,         G::textSpeed,
    G::skipUnreadMode};

// Values of the settings store. Strings are CP932.
struct UserSettings {
  // Common key, shared by every game.
  std::string gameSetDir;
  std::string debugEditor;  // "行数" and "ファイルパス" stand for line and path
  int32_t debugWidth = 400, debugHeight = 250;
  int32_t debugOutput = 0;
  int32_t logInit = 0, logErrors = 0, logSequence = 0;

  // Per-title key.
  std::string titleKey, titleSection;  // "Software\" + registryKeyName, registrySection
  int32_t initLog = 0;
  int32_t screenMode = ScreenMode::Window;  // CFG_SCR
  int32_t soundGlobal = 0;
  int32_t fullScreenWidth = 0, fullScreenHeight = 0;  // 0 = automatic
  int32_t fontPrimitive = 0;
  std::string fontName;  // empty: the default font chosen at start-up
  int32_t fontBold = 0;
  int32_t fontAdjust = 0, fontYAdjust = 0;
  std::array<std::string, 4> names;
  int32_t movieType = 0;
  int32_t latestSave = 0, latestSavePage = 0;

  int32_t messageFontSize = 0;  // config font size + FONT_ADJ, clamped to 8..96
};

extern GameConfig Config;
extern UserSettings Registry;

inline constexpr std::string_view kCommonKey = "Software\\Dovrasoft";
inline constexpr std::string_view kCommonSection = "ORVO";
inline constexpr size_t kConfigFileBytes = 4096;

// Reads the configuration from the first 4096 bytes (a shorter input reads as
// if padded with zeros). Pure: touches nothing but *out and *unusable. Always
// true: any bytes are a configuration. With `unusable`, a stored value the
// engine cannot use reads as 0 and is described there ("KEY: VALUE is above
// ..."); without it every value reads as stored.
bool ParseConfigFile(std::span<const uint8_t> bytes, GameConfig* out,
                     std::vector<std::string>* unusable = nullptr);

// What reading the configuration found to tell the player; each text names
// _CONFIG.OVD. `problem` is set when the game cannot start (the file missing,
// a folder, unreadable); `warnings` when it plays on with zeros for what the
// file lacks (shorter than 4096 bytes) or for values the engine cannot use.
struct SettingsReport {
  std::string problem;
  std::vector<std::string> warnings;
};

// Reads _CONFIG.OVD and the settings store into Config and Registry, applying
// GAME_SET_DIR to the game folder first. False when _CONFIG.OVD cannot be read
// (the caller then ends the run with report->problem).
[[nodiscard]] bool LoadSettings(SettingsReport* report = nullptr);

// The user-setting defaults of the configuration and the settings store
// (G52 = MOVIE_TYPE, G57 = SOUND_GLOBAL) written into the G bank.
void ApplyUserDefaults(std::span<int32_t, kUserVariableCount> g);

// True when any of the player's four names differs from its default
// (SystemFlags 6 at start-up and at every game reset).
bool PlayerNamesChanged();

// Per-title and common values written back by the subsystems that change them.
[[nodiscard]] bool WriteTitleSettingInt(std::string_view name, int32_t value);
[[nodiscard]] bool WriteTitleSettingString(std::string_view name, std::string_view cp932);
[[nodiscard]] bool WriteCommonSettingInt(std::string_view name, int32_t value);

}  // namespace orvo
