/*
 * Reads the game's two settings scripts into one SystemSettingsRecord and passes the values on to
 * the screen elements, the sound and the text. LoadSystemSettings drives it: the defaults first,
 * then the confirmation texts from "_sys_mes", then the lines of "_system", which are matched by
 * their first field against a table of readers. The readers do no more than fill the record.
 * FillScreenElements, ApplySoundKeys and ApplyTextKeys run after the last line, because many
 * rectangles combine values from several lines, and those may come in any order.
 */
#include "system/system_settings.h"

#include <algorithm>
#include <string_view>

#include "archive/file.h"
#include "fields/line_fields.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "sound/volume.h"
#include "text/atlas.h"
#include "text/message_window.h"

namespace orvo {

SystemSettingsRecord SystemSettings;

namespace {

// Text that cannot be converted becomes an empty string.
std::string Cp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8).value_or(""); }

int32_t Number(const std::string& line, int field) { return FieldNumber(line, field); }

// Reads four fields in a row as x1, y1, x2, y2 and keeps them as 16-bit values. Marks the element
// present whatever the numbers are, so a line in the script is enough to define it.
ScreenElement Rect(const std::string& line, int firstField) {
  ScreenElement e;
  e.x1 = static_cast<int16_t>(Number(line, firstField));
  e.y1 = static_cast<int16_t>(Number(line, firstField + 1));
  e.x2 = static_cast<int16_t>(Number(line, firstField + 2));
  e.y2 = static_cast<int16_t>(Number(line, firstField + 3));
  e.present = true;
  return e;
}

template <size_t N>
void Numbers(const std::string& line, int firstField, std::array<int32_t, N>* out) {
  for (size_t i = 0; i < N; ++i) (*out)[i] = Number(line, firstField + static_cast<int>(i));
}

Size2 ReadSize(const std::string& line) { return {Number(line, 1), Number(line, 2)}; }
Offset2 ReadOffset(const std::string& line) { return {Number(line, 1), Number(line, 2)}; }

// Starts from an empty record, so a second line for the same key replaces the first completely,
// steps included.
void ReadSpeedButtons(const std::string& line, SpeedButtons* b) {
  *b = SpeedButtons{};
  b->defined = true;
  // Limited before the loop below, which uses it to index arrays of fixed size.
  b->steps = std::clamp(Number(line, 1), 0, kMaxSpeedSteps);
  b->defaultValue = Number(line, 2);
  b->width = Number(line, 3);
  b->height = Number(line, 4);
  // Each step takes three fields from field 5 on: step 0 reads 5, 6 and 7, step 1 reads 8, 9 and
  // 10.
  for (int k = 0; k < b->steps; ++k) {
    b->x[static_cast<size_t>(k)] = Number(line, 5 + 3 * k);
    b->y[static_cast<size_t>(k)] = Number(line, 6 + 3 * k);
    b->value[static_cast<size_t>(k)] = Number(line, 7 + 3 * k);
  }
}

// FLTnn: the two characters after "FLT" are the filter's number, 00..31.
void ReadFilter(const std::string& line, SystemSettingsRecord* s) {
  const std::string key = FieldText(line, 0);
  // The length is tested first, so that the two characters can be read. A key such as "FLTX"
  // starts with the prefix but names no filter and is ignored.
  if (key.size() < 5 || key[3] < '0' || key[3] > '9' || key[4] < '0' || key[4] > '9') return;
  const int n = (key[3] - '0') * 10 + (key[4] - '0');
  // Two digits reach 99, so numbers past the filters are dropped here before they index the array.
  if (n >= kVoiceFilterCount) return;
  VoiceFilterSetting& f = s->filters[static_cast<size_t>(n)];
  f = VoiceFilterSetting{};
  f.defined = true;
  f.name = FieldText(line, 1);
  // An x of -1 means a filter without controls of its own, and the next field then names a linked
  // filter instead of a y. Fields 2 and 3 of -1 and 2 link to filter 2, while 400 and 120 place
  // controls at (400, 120). A linked filter keeps onScreen unset, and PlaceFilters skips it.
  const int32_t x = Number(line, 2);
  if (x == -1) {
    f.linkedTo = Number(line, 3);
  } else {
    f.onScreen = true;
    f.x = x;
    f.y = Number(line, 3);
  }
  f.defaultValue = Number(line, 4);
}

// VOL_SET k, x, y, default volume, then six layout values.
void ReadVolumeSlot(const std::string& line, SystemSettingsRecord* s) {
  const int k = Number(line, 1);
  // A slot number outside the array is ignored with its whole line.
  if (k < 0 || k >= kSlotVolumeCount) return;
  VolumeSlotSetting& v = s->volumeSlots[static_cast<size_t>(k)];
  v.defined = true;
  v.x = Number(line, 2);
  v.y = Number(line, 3);
  // A default of 0 is read as 255, so a slot cannot be given silence as its default here.
  v.defaultVolume = Number(line, 4) == 0 ? 255 : Number(line, 4);
  Numbers(line, 5, &v.layout);
}

void ReadVoiceTest(const std::string& line, SystemSettingsRecord* s) {
  s->voiceTestDefined = true;
  s->voiceTestX = Number(line, 1);
  s->voiceTestY = Number(line, 2);
  // A second line replaces the names of the first instead of adding to them.
  s->voiceTestNames.clear();
  const std::string first = FieldText(line, 3);
  // The list therefore has at least one name once the line was read.
  s->voiceTestNames.push_back(first.empty() ? "TEST_CV" : first);
  // Fields 4 onward supply the remaining names, so that with the first there are at most
  // kMaxVoiceTestNames. Empty fields are passed over and leave no gaps in the list.
  for (int field = 4; field < 3 + kMaxVoiceTestNames; ++field) {
    std::string name = FieldText(line, field);
    if (!name.empty()) s->voiceTestNames.push_back(std::move(name));
  }
}

void ReadSoundTest(const std::string& line, std::string_view fallback, SoundTestButton* b) {
  b->defined = true;
  b->x = Number(line, 1);
  b->y = Number(line, 2);
  b->name = FieldText(line, 3);
  // The fallback is the button's own TEST_ name, given by the table entry that calls this.
  if (b->name.empty()) b->name = fallback;
}

using Apply = void (*)(const std::string& line, SystemSettingsRecord* s);

// One row of the table: a key, whether it matches as a prefix or as the whole field, and its
// reader. The readers are lambdas without captures, which is what lets them convert to the plain
// function pointer Apply.
struct SystemKey {
  std::string_view key;
  bool prefix;
  Apply apply;
};

// In matching order: exact keys first, then the prefixes (VOL_SET before
// VOL_SE, and every longer prefix before a shorter one it starts with).
const SystemKey kSystemKeys[] = {
    {"VOLUME_KNOB", false, [](auto& l, auto* s) { s->volumeKnob = Number(l, 1); }},
    {"TW_SAMPLE_TYPE", false, [](auto& l, auto* s) { s->textWindowSampleType = Number(l, 1); }},
    {"SAVE_DEL_RECT", false, [](auto& l, auto* s) { s->saveDeleteRect = Rect(l, 1); }},
    {"TEXT_SPD", false, [](auto& l, auto* s) { ReadSpeedButtons(l, &s->textSpeed); }},
    {"AUTO_SPD", false, [](auto& l, auto* s) { ReadSpeedButtons(l, &s->autoSpeed); }},
    {"GAIJI", false, [](auto& l, auto* s) { s->gaiji = FieldText(l, 1); }},
    {"QB_TYPE", false, [](auto& l, auto* s) { s->quickButtonType = Number(l, 1); }},
    {"QB_OM_OFS", false, [](auto& l, auto* s) { s->quickButtonHoverOffset = ReadOffset(l); }},
    {"CFG_OM", false,
     [](auto& l, auto* s) {
       // CFG_OM lines add up, one range for each line, where a repeated line of the other plain
       // keys overwrites the earlier value.
       HoverImageRange range{Number(l, 1), Number(l, 2), {}};
       Numbers(l, 3, &range.values);
       s->hoverImages.push_back(range);
     }},
    {"BLOG_DARK", false, [](auto& l, auto* s) { Numbers(l, 1, &s->backlogDark); }},
    {"BLOG_TYPE", false, [](auto& l, auto* s) { s->backlogType = Number(l, 1); }},
    {"BLOG_EXIT", false, [](auto& l, auto* s) { s->backlogExit = Rect(l, 1); }},
    {"FILTER_PAGE", false, [](auto& l, auto* s) { s->filterPage = Rect(l, 1); }},
    {"FILTER_BUTTON", false,
     [](auto& l, auto* s) {
       Numbers(l, 1, &s->filterButton);
       // The flag tells a given layout from an absent one, since its numbers alone could be zeros
       // either way. PlaceFilters makes no element without it.
       s->filterButtonDefined = true;
     }},
    {"FILTER_VOLUME", false,
     [](auto& l, auto* s) {
       Numbers(l, 1, &s->filterVolume);
       s->filterVolumeDefined = true;
     }},
    {"FILTER_TEST", false,
     [](auto& l, auto* s) {
       Numbers(l, 1, &s->filterTest);
       s->filterTestDefined = true;
     }},
    {"FILTER_REVERSE", false, [](auto& l, auto* s) { s->filterReverse = Number(l, 1); }},
    {"FILTER_MATCH", false, [](auto& l, auto* s) { s->filterMatch = Number(l, 1); }},
    {"FLT", true, [](auto& l, auto* s) { ReadFilter(l, s); }},
    {"VOL_BAR_SIZE", true, [](auto& l, auto* s) { s->volumeBar = ReadSize(l); }},
    {"VOL_MUTE_SIZE", true, [](auto& l, auto* s) { s->muteButton = ReadSize(l); }},
    {"VOL_BTN_SIZE", true, [](auto& l, auto* s) { s->volumeButton = ReadSize(l); }},
    {"VOL_BTN+", true, [](auto& l, auto* s) { s->plusButton = ReadOffset(l); }},
    {"VOL_BTN-", true, [](auto& l, auto* s) { s->minusButton = ReadOffset(l); }},
    {"VOL_SET", true, [](auto& l, auto* s) { ReadVolumeSlot(l, s); }},
    {"VOL_MASTER", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::Master] = Number(l, 1); }},
    {"VOL_BGM", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::Music] = Number(l, 1); }},
    {"VOL_CV", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::Voice] = Number(l, 1); }},
    {"VOL_SE", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::Effect] = Number(l, 1); }},
    {"VOL_LPSE", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::Loop] = Number(l, 1); }},
    {"VOL_SYS", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::System] = Number(l, 1); }},
    {"VOL_BGCV", true,
     [](auto& l, auto* s) { s->volumeSlotOfKind[ChannelKind::BackgroundVoice] = Number(l, 1); }},
    {"VOL_TEST_SIZE", true, [](auto& l, auto* s) { s->testButton = ReadSize(l); }},
    {"VOL_TEST_CV", true, [](auto& l, auto* s) { ReadVoiceTest(l, s); }},
    {"VOL_TEST_SE", true, [](auto& l, auto* s) { ReadSoundTest(l, "TEST_SE", &s->effectTest); }},
    {"VOL_TEST_LPSE", true, [](auto& l, auto* s) { ReadSoundTest(l, "TEST_LPSE", &s->loopTest); }},
    {"VOL_TEST_SYS", true, [](auto& l, auto* s) { ReadSoundTest(l, "TEST_SYS", &s->systemTest); }},
    {"VOL_TEST_BGCV", true,
     [](auto& l, auto* s) { ReadSoundTest(l, "TEST_BGCV", &s->backgroundVoiceTest); }},
    {"SIDE_MENU", true,
     [](auto& l, auto* s) {
       Numbers(l, 1, &s->sideMenu);
       // The first value, x1 of the trigger rectangle, is also the switch: a rectangle that starts
       // at x 0 leaves the menu off.
       s->sideMenuOn = s->sideMenu[0] != 0;
     }},
    {"SIDE_POS", true, [](auto& l, auto* s) { Numbers(l, 1, &s->sidePosition); }},
};

// SDB_CLOSE .. SDB_EXPAND: side-menu buttons 0..16, tested after the table.
constexpr std::string_view kSideMenuButtonKeys[kSideMenuButtonCount] = {
    "SDB_CLOSE", "SDB_END", "SDB_TITLE", "SDB_VW_EXIT", "SDB_CG_EXIT", "SDB_SAVE",
    "SDB_LOAD",  "SDB_QSV", "SDB_QLD",   "SDB_BLOG",    "SDB_AUTO",    "SDB_SKIP",
    "SDB_CFG",   "SDB_WIN", "SDB_FULL",  "SDB_VFULL",   "SDB_EXPAND"};

// A field shorter than the key is safe to compare as a prefix: substr then returns the whole
// field, which is not equal to the key.
bool Matches(std::string_view field0, std::string_view key, bool prefix) {
  return prefix ? field0.substr(0, key.size()) == key : field0 == key;
}

// The first match ends the search, so the table's order decides between keys that share a
// beginning. A line that matches neither the table nor a side-menu button is skipped without a
// report.
void ApplySystemLine(const std::string& line, SystemSettingsRecord* s) {
  const std::string key = FieldText(line, 0);
  for (const SystemKey& k : kSystemKeys) {
    if (!Matches(key, k.key, k.prefix)) continue;
    k.apply(line, s);
    return;
  }
  for (int b = 0; b < kSideMenuButtonCount; ++b) {
    if (!Matches(key, kSideMenuButtonKeys[b], true)) continue;
    // The index b is the button's number less 1, as the side menu looks it up.
    s->sideMenuButtons[static_cast<size_t>(b)] = Rect(line, 1);
    return;
  }
}

// Ordered by the ConfirmText values, as are the default texts in DefaultSystemSettings; a new
// entry has to take the same place in both.
constexpr std::string_view kConfirmKeys[ConfirmText::Count] = {
    "CONFIRM_SAVED",    "CONFIRM_EXIT",     "CONFIRM_KAISO",       "CONFIRM_TITLE",
    "CONFIRM_LOAD",     "CONFIRM_DELETE",   "CONFIRM_QL",          "CONFIRM_QS",
    "CONFIRM_OVERCOPY", "CONFIRM_OVERSAVE", "CONFIRM_CHANGE_NAME", "CONFIRM_CANTSAVE"};

// Coordinates are worked out in 32 bits and narrowed to 16 here, and the element is marked
// present.
ScreenElement Placed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
          static_cast<int16_t>(y2), true};
}

// Writes one element for each step from firstElement on. Elements past the last step, and the
// whole block when the key is not defined, keep what they held.
void PlaceSpeedButtons(const SpeedButtons& b, int firstElement,
                       std::array<ScreenElement, kScreenElementCount>* elements) {
  if (!b.defined) return;
  for (int k = 0; k < b.steps; ++k) {
    const auto i = static_cast<size_t>(k);
    (*elements)[static_cast<size_t>(firstElement + k)] =
        Placed(b.x[i], b.y[i], b.x[i] + b.width, b.y[i] + b.height);
  }
}

// A rectangle given as offsets from a control's position.
ScreenElement Offset(const std::array<int32_t, 4>& r, int32_t x, int32_t y) {
  // All four values are added to the position, so they are edges and not a width and height: {10,
  // -5, 110, 15} at (400, 120) gives (410, 115) to (510, 135).
  return Placed(x + r[0], y + r[1], x + r[2], y + r[3]);
}

void PlaceFilters(const SystemSettingsRecord& s,
                  std::array<ScreenElement, kScreenElementCount>* elements) {
  if (s.filterPage.present) (*elements)[89] = s.filterPage;
  // With 32 filters the element blocks run from 100, 132 and 164 without overlapping: volume and
  // test take one element for each filter, and the button takes two.
  for (int n = 0; n < kVoiceFilterCount; ++n) {
    const VoiceFilterSetting& f = s.filters[static_cast<size_t>(n)];
    if (!f.onScreen) continue;
    if (s.filterVolumeDefined)
      (*elements)[static_cast<size_t>(100 + n)] = Offset(s.filterVolume, f.x, f.y);
    if (s.filterTestDefined)
      (*elements)[static_cast<size_t>(132 + n)] = Offset(s.filterTest, f.x, f.y);
    // The two halves lie next to each other in the array: filter 3 has elements 170 and 171.
    if (s.filterButtonDefined) {
      // The first four values place the "plays" half, the two after them
      // move it to the "silent" half.
      const std::array<int32_t, 4> on = {s.filterButton[0], s.filterButton[1], s.filterButton[2],
                                         s.filterButton[3]};
      // Placed first because the second half is this rectangle moved as a whole: with a shift of
      // (60, 0) it keeps its size and lies 60 pixels further right.
      const ScreenElement first = Offset(on, f.x, f.y);
      (*elements)[static_cast<size_t>(164 + 2 * n)] = first;
      (*elements)[static_cast<size_t>(165 + 2 * n)] =
          Placed(first.x1 + s.filterButton[4], first.y1 + s.filterButton[5],
                 first.x2 + s.filterButton[4], first.y2 + s.filterButton[5]);
    }
  }
}

// Slots take the elements from 240 on. The position comes from each VOL_SET line and the size from
// the shared VOL_BAR_SIZE, so this cannot be done while the lines are still being read.
void PlaceVolumeSlots(const SystemSettingsRecord& s,
                      std::array<ScreenElement, kScreenElementCount>* elements) {
  for (int k = 0; k < kSlotVolumeCount; ++k) {
    const VolumeSlotSetting& v = s.volumeSlots[static_cast<size_t>(k)];
    if (!v.defined) continue;
    (*elements)[static_cast<size_t>(240 + k)] =
        Placed(v.x, v.y, v.x + s.volumeBar.width, v.y + s.volumeBar.height);
  }
  // The five test buttons share the size of VOL_TEST_SIZE and differ in position alone. They take
  // elements 270 to 274, whichever of them are defined.
  const auto test = [&](size_t element, bool defined, int32_t x, int32_t y) {
    if (defined)
      (*elements)[element] = Placed(x, y, x + s.testButton.width, y + s.testButton.height);
  };
  test(270, s.voiceTestDefined, s.voiceTestX, s.voiceTestY);
  test(271, s.effectTest.defined, s.effectTest.x, s.effectTest.y);
  test(272, s.loopTest.defined, s.loopTest.x, s.loopTest.y);
  test(273, s.systemTest.defined, s.systemTest.x, s.systemTest.y);
  test(274, s.backgroundVoiceTest.defined, s.backgroundVoiceTest.x, s.backgroundVoiceTest.y);
}

}  // namespace

void ApplySoundKeys(const SystemSettingsRecord& s) {
  for (int kind = 0; kind < kChannelKindCount; ++kind) {
    const int32_t slot = s.volumeSlotOfKind[static_cast<size_t>(kind)];
    // A negative slot is not passed on, so that kind stays with the slot it had.
    if (slot >= 0) (void)SetVolumeSlot(kind, slot);
  }
  for (int k = 0; k < kSlotVolumeCount; ++k) {
    const VolumeSlotSetting& v = s.volumeSlots[static_cast<size_t>(k)];
    if (v.defined) (void)SetVolumeSlotDefault(k, v.defaultVolume);
  }
  for (int n = 0; n < kVoiceFilterCount; ++n) {
    const VoiceFilterSetting& f = s.filters[static_cast<size_t>(n)];
    if (!f.defined) continue;
    VoiceFilter filter;
    filter.pattern = f.name;
    // The link was read unchecked from the script; a number that is no filter becomes -1 here
    // before it reaches the sound code.
    filter.linkedTo = f.linkedTo >= 0 && f.linkedTo < kVoiceFilterCount ? f.linkedTo : -1;
    filter.defaultVolume = f.defaultValue;
    (void)SetVoiceFilter(n, filter);
  }
  // Reduced to 0 or 1, as the script may give another nonzero number.
  SoundSettings.filterMatchAtStart = s.filterMatch != 0 ? 1 : 0;
}

void ApplyTextKeys(const SystemSettingsRecord& s) {
  QuickButtons.style = s.quickButtonType;
  QuickButtons.hoverOffsetX = s.quickButtonHoverOffset.x;
  QuickButtons.hoverOffsetY = s.quickButtonHoverOffset.y;
  // Emptied first, so settings without AUTO_SPD leave no steps from an earlier call. The clamp
  // below keeps the copied range inside the array even for a record that did not pass through
  // ReadSpeedButtons.
  QuickButtons.autoSpeedSteps.clear();
  if (s.autoSpeed.defined)
    QuickButtons.autoSpeedSteps.assign(
        s.autoSpeed.value.begin(),
        s.autoSpeed.value.begin() + std::clamp(s.autoSpeed.steps, 0, kMaxSpeedSteps));
  SetCustomCharacters(s.gaiji);
}

namespace {

// Loads into script slot 1 and returns a copy of its lines, because the next load goes to the same
// slot. A script that fails to load gives no lines, and the settings keep the values they had.
std::vector<std::string> LoadLines(std::string_view script) {
  if (!LoadScript(script, 1)) return {};
  return ScriptSlots[1].strings;
}

}  // namespace

// The source texts are UTF-8 and are converted to code page 932, the encoding the script lines are
// handled in. Each stays in use unless "_sys_mes" has a line for its key.
SystemSettingsRecord DefaultSystemSettings() {
  SystemSettingsRecord s;
  static constexpr std::string_view kDefaults[ConfirmText::Count] = {
      "セーブしました",         "ゲームを終了しますか？", "回想を終了しますか？",
      "タイトルへ戻りますか？", "ロードしますか？",       "削除しますか？",
      "Ｑロードしますか？",     "Ｑセーブしました",       "上書きコピーしますか？",
      "上書きしますか？",       "名前を変更しますか？",   "通常セーブ不可ページです"};
  for (int i = 0; i < ConfirmText::Count; ++i)
    s.confirmTexts[static_cast<size_t>(i)] = Cp932(kDefaults[i]);
  return s;
}

void ReadConfirmTexts(std::span<const std::string> lines, SystemSettingsRecord* out) {
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    // Only the key is put in upper case. The text is taken from the untouched line below, so Latin
    // letters in a message keep their case.
    const std::string key = platform::UpperCaseCp932(FieldText(line, 0));
    if (key == "CONFIRM_GRA") {
      Numbers(line, 1, &out->confirmPicture);
      continue;
    }
    for (int i = 0; i < ConfirmText::Count; ++i) {
      if (key == kConfirmKeys[i]) out->confirmTexts[static_cast<size_t>(i)] = FieldText(line, 1);
    }
  }
}

void ReadSystemLines(std::span<const std::string> lines, SystemSettingsRecord* out) {
  for (const std::string& line : lines) {
    // Here the whole line is put in upper case, not just the key, so text fields such as filter
    // names and test sound names reach the record in upper case too.
    const std::string upper = platform::UpperCaseCp932(line);
    if (!upper.empty()) ApplySystemLine(upper, out);
  }
}

// Overwrites the elements the settings define and clears none, so the others keep what the caller
// put there.
void FillScreenElements(const SystemSettingsRecord& settings, bool slotVolumeMode,
                        std::array<ScreenElement, kScreenElementCount>* elements) {
  // The text speed starts at element 90 and the automatic speed at 95, which leaves five places
  // for the first before the second begins.
  PlaceSpeedButtons(settings.textSpeed, 90, elements);
  PlaceSpeedButtons(settings.autoSpeed, 95, elements);
  PlaceFilters(settings, elements);
  // Outside slot volume mode the volume bars and the test buttons get no elements, even when the
  // script defines them.
  if (slotVolumeMode) PlaceVolumeSlots(settings, elements);
}

void LoadSystemSettings() {
  // Replaces the whole record, so a value from an earlier load does not survive when its line is
  // gone.
  SystemSettings = DefaultSystemSettings();
  // Reports while these are read name their file.
  SetScriptErrorSource("_sys_mes.S");
  // The returned lines live until this call ends, so the reader has to copy what it keeps, as it
  // does into the record's strings.
  ReadConfirmTexts(LoadLines("_sys_mes"), &SystemSettings);
  SetScriptErrorSource("_system.S");
  ReadSystemLines(LoadLines("_system"), &SystemSettings);
  SetScriptErrorSource("");
  // Without the key the default already in Config stays. The same holds for the automatic speed
  // below.
  if (SystemSettings.textSpeed.defined)
    Config.defaultTextSpeed = SystemSettings.textSpeed.defaultValue;
  if (SystemSettings.autoSpeed.defined)
    Config.defaultAutoSpeed = SystemSettings.autoSpeed.defaultValue;
  // Has to wait until both scripts are read, since positions and sizes come from different lines.
  FillScreenElements(SystemSettings, Config.slotVolumeMode != 0, &Config.screenElements);
  ApplySoundKeys(SystemSettings);
  ApplyTextKeys(SystemSettings);
}

}  // namespace orvo
