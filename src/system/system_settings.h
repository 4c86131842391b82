#pragma once
// The system settings scripts a game describes its system screens with:
// "_sys_mes" (the texts of the confirmation panels) and "_system" (keyed
// lines that place buttons, volume and voice-filter controls, the side menu
// and a few switches). Both are compiled definition files whose lines arrive
// as the string list of script slot 1; field 0 of a line is its key, the
// fields after it its values (comma or colon separated).
//
// The records keep every value as written; FillScreenElements turns those
// that place configuration-screen elements into rectangles of the screen
// element table.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "state/engine/settings.h"
#include "state/sound/sound_state.h"

namespace orvo {

// The confirmation texts, in the order of their keys.
namespace ConfirmText {
enum : int {
  Saved,       // CONFIRM_SAVED: notice after saving
  Exit,        // CONFIRM_EXIT: quit the game
  Kaiso,       // CONFIRM_KAISO: end the scene replay
  Title,       // CONFIRM_TITLE: back to the title
  Load,        // CONFIRM_LOAD
  Delete,      // CONFIRM_DELETE
  QuickLoad,   // CONFIRM_QL
  QuickSaved,  // CONFIRM_QS: notice after a quick save
  OverCopy,    // CONFIRM_OVERCOPY
  OverSave,    // CONFIRM_OVERSAVE
  ChangeName,  // CONFIRM_CHANGE_NAME
  CantSave,    // CONFIRM_CANTSAVE: a page that refuses ordinary saves
  Count,
};
}

// Side-menu buttons 0..16 (SDB_CLOSE .. SDB_EXPAND).
inline constexpr int kSideMenuButtonCount = 17;
// Speed buttons have elements 90..94 (text) and 95..99 (auto).
inline constexpr int kMaxSpeedSteps = 5;
inline constexpr int kMaxVoiceTestNames = 10;

// TEXT_SPD / AUTO_SPD: n steps of buttons of one size.
struct SpeedButtons {
  bool defined = false;
  int32_t steps = 0;  // at most kMaxSpeedSteps are kept
  int32_t defaultValue = 0;
  int32_t width = 0, height = 0;
  std::array<int32_t, kMaxSpeedSteps> x{}, y{}, value{};
};

// FLTnn: a voice filter's name pattern, its place on the configuration
// screen and the default of its volume. An x of -1 keeps the filter off the
// screen: it has no volume of its own and follows the filter its third
// field names.
struct VoiceFilterSetting {
  bool defined = false;   // a line named it
  bool onScreen = false;  // its x was not -1
  std::string name;       // upper-cased, as every _system line
  int32_t x = 0, y = 0;
  int32_t linkedTo = -1;  // the filter whose volume it uses, or -1
  int32_t defaultValue = 0;
};

// VOL_SET k: a volume slot of the slot volume mode.
struct VolumeSlotSetting {
  bool defined = false;
  int32_t x = 0, y = 0;
  int32_t defaultVolume = 255;  // 0 in the line means 255
  std::array<int32_t, 6> layout{};
};

// VOL_TEST_SE and the like: a test button and the sound it plays.
struct SoundTestButton {
  bool defined = false;
  int32_t x = 0, y = 0;
  std::string name;
};

// CFG_OM: elements first .. first + count - 1 take a hover image setting.
struct HoverImageRange {
  int32_t first = 0, count = 0;
  std::array<int32_t, 3> values{};
};

struct Size2 {
  int32_t width = 0, height = 0;
};
struct Offset2 {
  int32_t x = 0, y = 0;
};

struct SystemSettingsRecord {
  // _sys_mes.
  std::array<std::string, ConfirmText::Count> confirmTexts;  // CP932, case kept
  std::array<int32_t, 3> confirmPicture{};                   // CONFIRM_GRA fields 1-3

  // _system.
  int32_t volumeKnob = 0;  // controls drawn as knobs; the step of the bar copy
  int32_t textWindowSampleType = 0;
  ScreenElement saveDeleteRect;
  SpeedButtons textSpeed, autoSpeed;
  std::string gaiji;  // each double-byte character names a picture
  int32_t quickButtonType = 0;
  Offset2 quickButtonHoverOffset;
  std::vector<HoverImageRange> hoverImages;
  std::array<int32_t, 4> backlogDark{};  // red, green, blue, alpha
  int32_t backlogType = 0;
  ScreenElement backlogExit;
  ScreenElement filterPage;
  std::array<int32_t, 6> filterButton{};
  std::array<int32_t, 4> filterVolume{}, filterTest{};
  bool filterButtonDefined = false, filterVolumeDefined = false, filterTestDefined = false;
  int32_t filterReverse = 0, filterMatch = 0;
  std::array<VoiceFilterSetting, kVoiceFilterCount> filters;
  Size2 volumeBar, muteButton, volumeButton, testButton;
  Offset2 plusButton, minusButton;
  std::array<VolumeSlotSetting, kSlotVolumeCount> volumeSlots;
  // The volume slot each channel kind reads (sound/volume.h ChannelKind), -1
  // where no line gave one.
  std::array<int32_t, kChannelKindCount> volumeSlotOfKind{-1, -1, -1, -1, -1, -1, -1};
  bool voiceTestDefined = false;
  int32_t voiceTestX = 0, voiceTestY = 0;
  std::vector<std::string> voiceTestNames;  // played in turn; the first "TEST_CV" when empty
  SoundTestButton effectTest, loopTest, systemTest, backgroundVoiceTest;
  bool sideMenuOn = false;
  std::array<int32_t, 4> sideMenu{};
  std::array<int32_t, 2> sidePosition{};
  std::array<ScreenElement, kSideMenuButtonCount> sideMenuButtons{};
};

extern SystemSettingsRecord SystemSettings;

// The defaults: every confirmation text as the engine words it, nothing
// placed, the side menu off.
SystemSettingsRecord DefaultSystemSettings();

// The lines of "_sys_mes": a CONFIRM_* key replaces its text with field 1 as
// written; CONFIRM_GRA keeps fields 1-3.
void ReadConfirmTexts(std::span<const std::string> lines, SystemSettingsRecord* out);
// The lines of "_system", each upper-cased first; the first key of the key
// table that matches (exact or prefix, in table order) applies. Other keys
// are ignored; missing numbers read 0 and missing texts "".
void ReadSystemLines(std::span<const std::string> lines, SystemSettingsRecord* out);

// The configuration-screen elements the settings place: the speed buttons
// (90..99), the voice-filter page button (89) and, for every filter that
// exists, its volume slider (100 + n), test button (132 + n) and on/off pair
// (164 + 2n, 165 + 2n), placed by the FILTER_* geometry as offsets from the
// filter's position; in the slot volume mode the slot sliders (240 + k) and
// the test buttons (270..274). Elements the settings do not name are left
// as the configuration file placed them.
void FillScreenElements(const SystemSettingsRecord& settings, bool slotVolumeMode,
                        std::array<ScreenElement, kScreenElementCount>* elements);

// The volume slots, slot defaults, voice filters and FILTER_MATCH handed to
// the sound settings.
void ApplySoundKeys(const SystemSettingsRecord& settings);

// The keys the message window and the glyphs take: the quick buttons'
// style and hover offset (QB_TYPE, QB_OM_OFS), the auto-speed buttons' step
// values for the auto button (AUTO_SPD), and the custom characters (GAIJI),
// whose pictures are loaded now and drawn in place of their characters.
void ApplyTextKeys(const SystemSettingsRecord& settings);

// Start-up: the defaults, then "_sys_mes" and "_system" read through script
// slot 1 (a missing script leaves the defaults); the speed defaults of
// TEXT_SPD and AUTO_SPD replace the configuration's, the screen element
// table of Config is filled, and the sound keys (volume slots, voice
// filters) go to the sound settings, the text keys to the window and the
// glyphs.
void LoadSystemSettings();

}  // namespace orvo
