/*
 * Reads, checks and writes the 4096-byte configuration through one table, kFields. An entry gives
 * a byte offset, item type, count, stride and an accessor that turns a GameConfig into a pointer
 * to the field's first item, so ParseConfigFile and WriteConfigFile are loops with a switch on the
 * type. Parsing fills the stored members, can zero numbers above an entry's limit, and ends with
 * ApplyConfigRules, which derives the members in use. Writing goes back to the table's members
 * alone, so fallbacks and derived values do not reach the file. After changing a stored member,
 * call ApplyConfigRules again or the derived ones stay old.
 */
#include "state/engine/config_file.h"

#include <cstring>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/files/cp932.h"

namespace orvo {

// _CONFIG.OVD: 4096 bytes, little-endian, int16 signed; strings CP932 ending at
// a NUL inside their field. Byte offsets:
//
//      0 game title (64)          64 window title (64)      128 settings key (32)
//    160 settings section (32)   192 4 default names (16 each)
//    384 32 music loop points, uint16 ms
//    512 screen width, height   516..527 font and text switches (uint8)
//    528..550 window type 0     552..559 line-up and face   560..582 window type 1
//    584..623 ruby, click-wait icon, name plate, switches, quick-button settings
//    624 16 quick-button positions (x, y)   704..735 line-up x positions
//    736..1023 screen elements 72, 230, 0..31, 71
//   1024 16 character groups: name (4), rectangle of element 32 + k
//   1216 4 custom options: uint16 variable, 4 rectangles (elements 48 + 4k + n)
//   1352..1471 elements 82..88, 64..70, 275
//   1472..1535 save screen    1544..1583 user-setting defaults, panel, choice
//   1584 group volume factors  1600 elements 73..81   1672 config screen values
//   1696..1775 save screen buttons and captions   1776 elements 228, 229
//   1792..1820 backlog screen  1824 8 text colours (uint32 RGB)  1856 key switches
//   1872 choice layout   1888..1959 elements 231..239   2016 32 voice filter defaults
//   2048..4095 reserved
// The table below is the exact list; every byte not in it is reserved.

namespace {

// Takes the item count from the member's std::array type, so a longer array in GameConfig also
// lengthens its field in the file, and LayoutIsSound stops the build if that field then runs into
// a neighbour. The narrow return type limits a field to 255 items.
template <typename A>
constexpr uint8_t CountOf() {
  return static_cast<uint8_t>(std::tuple_size_v<std::remove_reference_t<A>>);
}

// For use inside decltype only: std::declval gives a GameConfig lvalue without making an object,
// and must not be evaluated.
#define ORVO_M(member) std::declval<GameConfig&>().member

// Sets the title and nothing else. The loops that touch bytes skip entries by the type Heading, so
// this relies on Heading being the type a ConfigField has by default.
#define HEADING(title) \
  ConfigField { .key = title }
// A lambda without captures converts to a plain function pointer, which is what lets the table be
// constexpr. The conversion needs the exact pointer type, so members bound here share one C++ type
// however wide they are in the file; the width comes from ty alone.
#define NUM(k, off, ty, member)                           \
  ConfigField {                                           \
    .key = k, .offset = off, .type = ConfigFieldType::ty, \
    .numbers = [](GameConfig& c) { return &c.member; }    \
  }
// step is the distance in bytes from one item to the next and may exceed the item's size.
// quickButtons.x starts at 624 and quickButtons.y at 626, both with step 4, so the two arrays
// interleave as x, y pairs.
#define NUMS(k, off, ty, member, step)                            \
  ConfigField {                                                   \
    .key = k, .offset = off, .type = ConfigFieldType::ty,         \
    .count = CountOf<decltype(ORVO_M(member))>(), .stride = step, \
    .numbers = [](GameConfig& c) { return c.member.data(); }      \
  }
// As NUMS, with high as the largest stored value the engine can use. UnusableConfigValues reports
// values above it, and ParseConfigFile sets them to 0 when its caller asks for that report.
#define NUMS_UP_TO(k, off, ty, member, step, high)                               \
  ConfigField {                                                                  \
    .key = k, .offset = off, .type = ConfigFieldType::ty,                        \
    .count = CountOf<decltype(ORVO_M(member))>(), .stride = step,                \
    .numbers = [](GameConfig& c) { return c.member.data(); }, .usableHigh = high \
  }
// g is the variable's number and indexes storedUserDefaults directly. ApplyConfigRules copies only
// the numbers in kConfiguredUserVariables into userDefaults, so a new entry here takes effect only
// if that list has its number too.
#define USER_DEFAULT(k, off, g)                                       \
  ConfigField {                                                       \
    .key = k, .offset = off, .type = ConfigFieldType::U8,             \
    .numbers = [](GameConfig& c) { return &c.storedUserDefaults[g]; } \
  }
// size is the whole width of the field in bytes. A text that fills it has no ending NUL, which
// both the reader and the writer accept.
#define TEXT(k, off, size, member)                                            \
  ConfigField {                                                               \
    .key = k, .offset = off, .type = ConfigFieldType::Text, .textSize = size, \
    .texts = [](GameConfig& c) { return &c.member; }                          \
  }
// size and step differ when other data lies between the texts: the voice group names are 4 bytes
// long and 12 apart, which leaves 8 bytes after each name for that group's rectangle.
#define TEXTS(k, off, size, member, step)                                           \
  ConfigField {                                                                     \
    .key = k, .offset = off, .type = ConfigFieldType::Text,                         \
    .count = CountOf<decltype(ORVO_M(member))>(), .stride = step, .textSize = size, \
    .texts = [](GameConfig& c) { return c.member.data(); }                          \
  }
// Under X1Positive the left edge alone decides whether the button is present, so a stored 5, 0, 0,
// 0 counts and 0, 10, 90, 40 does not.
#define BUTTON(k, off, which)                                                                 \
  ConfigField {                                                                               \
    .key = k, .offset = off, .type = ConfigFieldType::Rect, .rule = PresenceRule::X1Positive, \
    .rects = [](GameConfig& c) { return &c.saveScreen.buttons[SaveButton::which]; }           \
  }
// first serves twice: as the index into screenElements and, through firstElement, as the number in
// the item's key. It must be a constant, since the lambda captures nothing. One entry covers a run
// of elements that are evenly spaced and share a presence rule; neighbours by number can lie far
// apart in the file, as 71 at 1016, 72 at 736 and 73 at 1600 do.
#define ELEMENTS(off, first, n, how, step)                                                      \
  ConfigField {                                                                                 \
    .key = "element", .offset = off, .type = ConfigFieldType::Rect, .count = n, .stride = step, \
    .rule = PresenceRule::how, .firstElement = first,                                           \
    .rects = [](GameConfig& c) { return &c.screenElements[first]; }                             \
  }

// Offsets are absolute, so parsing and writing do not depend on the order of the entries;
// ConfigFields hands them out in this order, headings included. A byte that no entry covers, such
// as 519 after the one-byte fontSize at 518, is ignored on reading and written as 0. The table is
// constexpr so that LayoutIsSound can check it during the build.
constexpr ConfigField kFields[] = {
    HEADING("Titles and the settings key"),
    TEXT("gameTitle", 0, 64, gameTitle),
    TEXT("windowTitle", 64, 64, windowTitle),
    TEXT("registryKeyName", 128, 32, storedRegistryKeyName),
    TEXT("registrySection", 160, 32, storedRegistrySection),
    TEXTS("defaultNames", 192, 16, defaultNames, 16),

    HEADING("Music loop-back positions in ms, music 1..32"),
    NUMS("musicLoopMs", 384, U16, musicLoopMs, 2),

    HEADING("Screen, font and text switches"),
    NUM("screenWidth", 512, I16, storedScreenWidth),
    NUM("screenHeight", 514, I16, storedScreenHeight),
    NUM("fontType", 516, U8, fontType),
    NUM("preferMeiryo", 517, U8, preferMeiryo),
    NUM("fontSize", 518, U8, fontSize),
    NUM("screenSizeCode", 520, U8, screenSizeCode),
    NUM("unused521", 521, U8, unused521),
    NUM("indentLines", 522, U8, indentLines),
    NUM("fitTextToWindow", 523, U8, fitTextToWindow),
    NUM("textWaitMode", 524, U8, textWaitMode),
    NUM("centreSpeakerName", 525, U8, centreSpeakerName),
    NUM("nameBracketMode", 526, U8, nameBracketMode),
    NUM("windowSizingPolicy", 527, U8, windowSizingPolicy),

    HEADING("Message window, type 0"),
    NUM("textWindow0.charPitch", 528, I16, textWindow[0].charPitch),
    NUM("textWindow0.linePitch", 530, I16, textWindow[0].linePitch),
    NUM("textWindow0.charsPerLine", 532, I16, textWindow[0].charsPerLine),
    NUM("textWindow0.rowsPerPage", 534, I16, textWindow[0].rowsPerPage),
    NUM("textWindow0.width", 536, I16, textWindow[0].width),
    NUM("textWindow0.height", 538, I16, textWindow[0].height),
    NUM("textWindow0.x", 540, I16, textWindow[0].x),
    NUM("textWindow0.y", 542, I16, textWindow[0].y),
    NUM("textWindow0.textAreaWidth", 544, I16, textWindow[0].textAreaWidth),
    NUM("textWindow0.textAreaHeight", 546, I16, textWindow[0].textAreaHeight),
    NUM("textWindow0.textOffsetX", 548, I16, textWindow[0].textOffsetX),
    NUM("textWindow0.textOffsetY", 550, I16, textWindow[0].textOffsetY),

    HEADING("Sprite line-up and face"),
    NUM("lineUp.layoutMode", 552, U8, lineUp.layoutMode),
    NUM("lineUp.heightPercent", 553, U8, lineUp.heightPercent),
    NUM("lineUp.baseLinePercent", 554, U8, lineUp.baseLinePercent),
    NUM("face.alignX", 555, U8, face.alignX),
    NUM("face.alignY", 556, U8, face.alignY),
    NUM("face.baseX", 557, I8, face.baseX),
    NUM("face.baseY", 558, I8, face.baseY),
    NUM("face.narrowsText", 559, U8, face.narrowsText),

    HEADING("Full-screen text, type 1"),
    NUM("textWindow1.charPitch", 560, I16, textWindow[1].charPitch),
    NUM("textWindow1.linePitch", 562, I16, textWindow[1].linePitch),
    NUM("textWindow1.charsPerLine", 564, I16, textWindow[1].charsPerLine),
    NUM("textWindow1.rowsPerPage", 566, I16, textWindow[1].rowsPerPage),
    NUMS("unused568", 568, I16, unused568, 2),
    NUM("textWindow1.textAreaWidth", 576, I16, textWindow[1].textAreaWidth),
    NUM("textWindow1.textAreaHeight", 578, I16, textWindow[1].textAreaHeight),
    NUM("textWindow1.textOffsetX", 580, I16, textWindow[1].textOffsetX),
    NUM("textWindow1.textOffsetY", 582, I16, textWindow[1].textOffsetY),

    HEADING("Ruby, click-wait icon, speaker name"),
    NUM("rubySize", 584, U8, storedRubySize),
    NUM("rubyOffsetY", 585, U8, storedRubyOffsetY),
    NUM("lineUp.yAdjust", 586, I16, lineUp.yAdjust),
    NUM("clickWait.pingPong", 588, U8, clickWait.pingPong),
    NUM("clickWait.frameCount", 589, U8, clickWait.frameCount),
    NUM("clickWait.frameInterval", 590, U8, clickWait.frameInterval),
    NUM("plainSpeakerName", 591, U8, plainSpeakerName),
    NUMS("unused592", 592, I16, unused592, 2),
    NUM("namePlate.offsetX", 596, I16, namePlate.offsetX),
    NUM("namePlate.offsetY", 598, I16, namePlate.offsetY),
    NUM("namePlate.imageWidth", 600, I16, namePlate.imageWidth),
    NUM("namePlate.imageHeight", 602, I16, namePlate.imageHeight),
    NUM("namePlate.nameX", 604, I16, namePlate.nameX),
    NUM("namePlate.nameY", 606, I16, namePlate.nameY),

    HEADING("Switches"),
    NUM("rightButtonChoice", 609, U8, rightButtonChoice),
    NUM("configScreenSetting", 610, U8, configScreenSetting),
    NUM("heartMark", 612, U8, heartMark),
    NUM("slotVolumeMode", 613, U8, slotVolumeMode),
    NUM("replayQuickButtons", 614, U8, replayQuickButtons),
    NUM("autoLineBreak", 615, U8, autoLineBreak),
    NUM("clickWait.x", 616, I16, clickWait.x),
    NUM("clickWait.y", 618, I16, clickWait.y),

    HEADING("Quick buttons 1..16"),
    NUM("quickButtons.zoomMax", 622, U8, quickButtons.zoomMax),
    NUM("quickButtons.screenRelative", 623, U8, quickButtons.screenRelative),
    NUMS("quickButtons.x", 624, I16, quickButtons.x, 4),
    NUMS("quickButtons.y", 626, I16, quickButtons.y, 4),

    HEADING("Line-up x positions"),
    NUM("lineUp.xPositionMode", 704, U8, lineUp.xPositionMode),
    NUMS("lineUp.xPositions", 706, I16, lineUp.xPositions, 2),

    HEADING("Screen elements: x1, y1, x2, y2"),
    ELEMENTS(736, 72, 1, AllPositive, 8),
    ELEMENTS(744, 230, 1, X1NonZero, 8),
    ELEMENTS(760, 0, 32, AllPositive, 8),
    ELEMENTS(1016, 71, 1, AllPositive, 8),

    HEADING("Character groups: names, voice toggles (elements 32..47)"),
    TEXTS("voiceGroupNames", 1024, 4, storedVoiceGroupNames, 12),
    ELEMENTS(1028, 32, 16, AllPositive, 12),

    HEADING("Custom options: bound variables, choices (elements 48..63)"),
    // A bound variable must be one a script can write: V, B, F, E, D, R, S,
    // L or G (encoded 0..55099); 55100 up are the random values Q.
    NUMS_UP_TO("customOptionVariables", 1216, U16, customOptionVariables, 34, 55099),
    ELEMENTS(1218, 48, 4, AllPositive, 8),
    ELEMENTS(1252, 52, 4, AllPositive, 8),
    ELEMENTS(1286, 56, 4, AllPositive, 8),
    ELEMENTS(1320, 60, 4, AllPositive, 8),

    HEADING("More screen elements"),
    ELEMENTS(1352, 82, 7, AllPositive, 8),
    ELEMENTS(1408, 64, 7, AllPositive, 8),
    ELEMENTS(1464, 275, 1, X1Positive, 8),

    HEADING("Save screen"),
    NUM("saveScreen.slotWidth", 1472, I16, saveScreen.slotWidth),
    NUM("saveScreen.slotHeight", 1474, I16, saveScreen.slotHeight),
    NUM("saveScreen.firstSlotX", 1476, I16, saveScreen.firstSlotX),
    NUM("saveScreen.firstSlotY", 1478, I16, saveScreen.firstSlotY),
    NUM("saveScreen.slotStepX", 1480, I16, saveScreen.slotStepX),
    NUM("saveScreen.slotStepY", 1482, I16, saveScreen.slotStepY),
    NUM("saveScreen.captionX", 1484, I16, saveScreen.captionX),
    NUM("saveScreen.captionY", 1486, I16, saveScreen.captionY),
    NUM("saveScreen.pageButtonWidth", 1488, I16, saveScreen.pageButtonWidth),
    NUM("saveScreen.pageButtonHeight", 1490, I16, saveScreen.pageButtonHeight),
    NUM("saveScreen.firstPageButtonX", 1492, I16, saveScreen.firstPageButtonX),
    NUM("saveScreen.firstPageButtonY", 1494, I16, saveScreen.firstPageButtonY),
    NUM("saveScreen.pageButtonStepX", 1496, I16, saveScreen.pageButtonStepX),
    NUM("saveScreen.pageButtonStepY", 1498, I16, saveScreen.pageButtonStepY),
    NUM("saveScreen.thumbnailInSlot", 1500, U8, saveScreen.thumbnailInSlot),
    NUM("saveScreen.thumbnailWidth", 1504, I16, saveScreen.thumbnailWidth),
    NUM("saveScreen.thumbnailHeight", 1506, I16, saveScreen.thumbnailHeight),
    NUM("saveScreen.thumbnailX", 1508, I16, saveScreen.thumbnailX),
    NUM("saveScreen.thumbnailY", 1510, I16, saveScreen.thumbnailY),
    BUTTON("saveScreen.deleteButton", 1512, Delete),
    BUTTON("saveScreen.closeButton", 1520, Close),
    NUM("saveScreen.columns", 1528, U8, saveScreen.storedColumns),
    NUM("saveScreen.rows", 1529, U8, saveScreen.storedRows),
    NUM("saveScreen.pages", 1530, U8, saveScreen.storedPages),
    NUM("saveScreen.autoSavePage", 1531, U8, saveScreen.autoSavePage),
    NUM("saveScreen.quickSavePage", 1532, U8, saveScreen.quickSavePage),
    NUM("saveScreen.columnMajor", 1533, U8, saveScreen.columnMajor),
    NUMS("saveScreen.captionSettings", 1534, U8, saveScreen.captionSettings, 1),

    HEADING("Defaults of the user settings, confirmation panel"),
    USER_DEFAULT("defaultG67", 1544, G::windowOpacity),
    NUMS("fixedVolumeDefaults", 1545, U8, fixedVolumeDefaults, 1),
    NUM("confirmPanel.yesX", 1552, I16, confirmPanel.yesX),
    NUM("confirmPanel.yesY", 1554, I16, confirmPanel.yesY),
    NUM("confirmPanel.noX", 1556, I16, confirmPanel.noX),
    NUM("confirmPanel.noY", 1558, I16, confirmPanel.noY),
    NUM("choice.centreY", 1560, I16, choice.centreY),
    NUM("unused1562", 1562, I16, unused1562),
    NUM("confirmPanel.textTop", 1564, I16, confirmPanel.textTop),
    NUM("defaultScreenMode", 1568, U8, defaultScreenMode),
    USER_DEFAULT("defaultG66", 1569, G::rightButtonAction),
    USER_DEFAULT("defaultG63", 1570, G::voiceContinues),
    USER_DEFAULT("defaultG54", 1571, G::readTextColour),
    USER_DEFAULT("defaultG55", 1572, G::skipPastChoices),
    USER_DEFAULT("defaultG56", 1573, G::wheelOpensBacklogScreen),
    USER_DEFAULT("defaultG57", 1574, G::soundWhileInactive),
    USER_DEFAULT("defaultG48", 1576, G::windowRed),
    USER_DEFAULT("defaultG47", 1577, G::windowGreen),
    USER_DEFAULT("defaultG46", 1578, G::windowBlue),
    USER_DEFAULT("defaultG69", 1579, G::autoSpeed),
    USER_DEFAULT("defaultG58", 1580, G::textSpeed),
    USER_DEFAULT("defaultG65", 1581, G::skipUnreadMode),
    NUMS("voiceGroupFactors", 1584, U8, storedVoiceGroupFactors, 1),
    ELEMENTS(1600, 73, 9, AllPositive, 8),
    NUMS("configScreenValues", 1672, I16, configScreenValues, 2),

    HEADING("Save screen buttons and captions"),
    BUTTON("saveScreen.previousPageButton", 1696, PreviousPage),
    BUTTON("saveScreen.nextPageButton", 1704, NextPage),
    BUTTON("saveScreen.copyButton", 1712, Copy),
    BUTTON("saveScreen.moveButton", 1720, Move),
    BUTTON("saveScreen.saveViewButton", 1728, SaveView),
    BUTTON("saveScreen.loadViewButton", 1736, LoadView),
    NUMS("saveScreen.captionPositions", 1744, I16, saveScreen.captionPositions, 2),
    NUMS("saveScreen.captionSettings2", 1758, U8, saveScreen.captionSettings2, 1),
    NUM("saveScreen.latestMarkerX", 1760, I16, saveScreen.latestMarkerX),
    NUM("saveScreen.latestMarkerY", 1762, I16, saveScreen.latestMarkerY),
    ELEMENTS(1776, 228, 2, X1NonZero, 8),

    HEADING("Backlog screen"),
    NUM("backlog.columnX", 1792, I16, backlog.columnX),
    NUM("backlog.columnY", 1794, I16, backlog.columnY),
    NUM("backlog.thumbTop", 1796, I16, backlog.thumbTop),
    NUM("backlog.thumbLimit", 1798, I16, backlog.thumbLimit),
    NUM("backlog.thumbX", 1800, I16, backlog.thumbX),
    NUM("backlog.upArrowY", 1802, I16, backlog.upArrowY),
    NUM("backlog.downArrowY", 1804, I16, backlog.downArrowY),
    NUM("backlog.arrowsX", 1806, I16, backlog.arrowsX),
    NUM("backlog.textWidth", 1808, I16, backlog.textWidth),
    NUM("backlog.textHeight", 1810, I16, backlog.textHeight),
    NUM("backlog.textX", 1812, I16, backlog.textX),
    NUM("backlog.textY", 1814, I16, backlog.textY),
    NUM("backlog.lineHeight", 1816, I16, backlog.lineHeight),
    NUM("backlog.voiceMarkX", 1818, I16, backlog.voiceMarkX),
    NUM("backlog.emptyLinesBefore", 1820, U8, backlog.emptyLinesBefore),

    HEADING("Text colours 0..7 (RGB), key switches, choices"),
    ConfigField{.key = "textColours",
                .offset = 1824,
                .type = ConfigFieldType::U32,
                .count = CountOf<decltype(ORVO_M(storedTextColours))>(),
                .stride = 4,
                .words = [](GameConfig& c) { return c.storedTextColours.data(); }},
    NUM("keys.disableMaximise", 1856, U8, keys.disableMaximise),
    NUM("keys.disableQuickSaveLoad", 1857, U8, keys.disableQuickSaveLoad),
    NUM("keys.disableAuto", 1858, U8, keys.disableAuto),
    NUM("keys.disableVoiceReplay", 1859, U8, keys.disableVoiceReplay),
    NUM("keys.disableArrows", 1860, U8, keys.disableArrows),
    NUM("keys.disablePageKeys", 1861, U8, keys.disablePageKeys),
    NUM("choice.leftX", 1872, I16, choice.leftX),
    NUM("choice.gap", 1874, I16, choice.gap),
    NUMS("choice.flags", 1876, U8, choice.flags, 1),

    HEADING("Screen elements 231..239"),
    ELEMENTS(1888, 231, 2, X1NonZero, 8),
    ELEMENTS(1904, 233, 4, X1NonZero, 8),
    ELEMENTS(1936, 237, 3, X1NonZero, 8),

    HEADING("Voice filter defaults"),
    NUMS("voiceFilterDefaults", 2016, U8, voiceFilterDefaults, 1),
};

#undef HEADING
#undef NUM
#undef NUMS
#undef USER_DEFAULT
#undef TEXT
#undef TEXTS
#undef BUTTON
#undef ELEMENTS
#undef ORVO_M

// Bytes one item takes in the file, which is not the size of the member it is read into. A
// rectangle is four 16-bit numbers, hence 8; a heading takes no bytes and gets 0 from the default.
constexpr int ItemSize(const ConfigField& f) {
  switch (f.type) {
    case ConfigFieldType::U8:
    case ConfigFieldType::I8:
      return 1;
    case ConfigFieldType::I16:
    case ConfigFieldType::U16:
      return 2;
    case ConfigFieldType::U32:
      return 4;
    case ConfigFieldType::Text:
      return f.textSize;
    case ConfigFieldType::Rect:
      return 8;
    default:
      return 0;
  }
}

// A stride of 0 means that items follow each other without a gap. Single fields leave it unset and
// get their own size.
constexpr int Stride(const ConfigField& f) { return f.stride ? f.stride : ItemSize(f); }

// Every field lies inside the 2048 bytes that precede the reserved half, no
// two fields share a byte, and packed items do not overlap.
constexpr bool LayoutIsSound() {
  // One flag for each file byte, set when an item claims it. Marking bytes instead of comparing
  // ranges lets interleaved fields pass: voiceGroupNames claims 1024..1027 and 1036..1039, while
  // the element entry at 1028 claims 1028..1035 between them.
  std::array<bool, kConfigFileBytes> used{};
  for (const ConfigField& f : kFields) {
    if (f.type == ConfigFieldType::Heading) continue;
    // The byte map would miss a short stride on a field with a single item, since nothing follows
    // it to clash with.
    if (Stride(f) < ItemSize(f)) return false;
    for (int i = 0; i < f.count; ++i) {
      for (int b = 0; b < ItemSize(f); ++b) {
        int at = f.offset + i * Stride(f) + b;
        // The limit is tested first so that used is not indexed past its end. voiceFilterDefaults
        // starts at 2016, so its 32nd byte is 2047, the last one allowed; a 33rd would fail the
        // check.
        if (at >= 2048 || used[at]) return false;
        used[at] = true;
      }
    }
  }
  return true;
}
// The parser and the writer index their file buffers with no bounds test of their own and depend
// on this check. After adding or widening an entry, a failure here means its offset, count or
// stride is wrong.
static_assert(LayoutIsSound(), "configuration fields overlap or leave the file");

// Works from the highest byte down: 34 12 gives 0x12, then 0x1234. Sizes below 4 are not
// sign-extended, so FF FF gives 65535 and the caller casts to int16_t when the field is signed.
int32_t ReadLittle(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int32_t>(v);
}

// Stores the low size bytes and drops the rest, so 300 in a one-byte field becomes 44. Negative
// numbers arrive converted to unsigned and keep their two's complement bytes: -2 in two bytes is
// FE FF.
void WriteLittle(uint8_t* p, int size, uint32_t v) {
  for (int i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The type decides the sign as well as the width: FF is 255 as U8 and -1 as I8, and FF FF is -1 as
// I16 and 65535 as U16. The music loop points are U16 and can therefore pass 32767 ms.
int32_t ReadNumber(const uint8_t* p, uint8_t type) {
  switch (type) {
    case ConfigFieldType::U8:
      return p[0];
    case ConfigFieldType::I8:
      return static_cast<int8_t>(p[0]);
    case ConfigFieldType::I16:
      return static_cast<int16_t>(ReadLittle(p, 2));
    case ConfigFieldType::U16:
      return static_cast<uint16_t>(ReadLittle(p, 2));
    default:
      return ReadLittle(p, 4);
  }
}

// Judges an element by its stored corners. The default, used for AllPositive, needs all four
// numbers above 0, so a rectangle touching the left or top edge at 0 counts as absent. A negative
// x1 passes X1NonZero alone.
bool Counts(const ScreenElement& e, uint8_t rule) {
  switch (rule) {
    case PresenceRule::X1NonZero:
      return e.x1 != 0;
    case PresenceRule::X1Positive:
      return e.x1 > 0;
    default:
      return e.x1 > 0 && e.y1 > 0 && e.x2 > 0 && e.y2 > 0;
  }
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run. It includes the
// headings, which have no accessor set; a caller has to look at the type before calling one.
std::span<const ConfigField> ConfigFields() { return kFields; }

int ConfigItemSize(const ConfigField& field) { return ItemSize(field); }

// All ELEMENTS entries share the key "element", so the element's number makes each item's key
// distinct: index 2 of the entry that starts at 64 gives element66. Element 0 is a real element,
// hence the test for >= 0. Other arrays give the same key for every index, and the caller adds the
// index if it needs one.
std::string ConfigItemKey(const ConfigField& field, int index) {
  if (field.firstElement >= 0) return "element" + std::to_string(field.firstElement + index);
  return std::string(field.key);
}

// Leaves every member that the table reads or writes as it was, so it can run again on the same
// configuration with the same result. The order inside matters: the screen size is settled before
// the base line, and the presence of all rectangles is worked out before single elements are
// overruled.
void ApplyConfigRules(GameConfig* c) {
  // The titles stand in for empty strings only in the derived members; the stored ones stay empty
  // and are written back empty.
  c->registryKeyName = c->storedRegistryKeyName.empty() ? c->gameTitle : c->storedRegistryKeyName;
  c->registrySection = c->storedRegistrySection.empty() ? c->windowTitle : c->storedRegistrySection;

  // Codes 0..3 pick a row and ignore the stored width and height, so 3 is 1280 x 720. Any other
  // code, such as 4, takes the stored pair.
  static constexpr int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
  if (c->screenSizeCode >= 0 && c->screenSizeCode < static_cast<int>(std::size(kSizes))) {
    c->screenWidth = kSizes[c->screenSizeCode][0];
    c->screenHeight = kSizes[c->screenSizeCode][1];
  } else {
    c->screenWidth = c->storedScreenWidth;
    c->screenHeight = c->storedScreenHeight;
  }
  // A stored size no screen can have would size every picture buffer from it.
  constexpr int kMinSide = 16, kMaxSide = 4096;
  // One bad side replaces both, which keeps the pair a usable size: 5000 x 600 becomes 640 x 480,
  // not 4096 x 600.
  if (c->screenWidth < kMinSide || c->screenWidth > kMaxSide || c->screenHeight < kMinSide ||
      c->screenHeight > kMaxSide) {
    c->screenWidth = 640;
    c->screenHeight = 480;
  }
  // Needs the final height from above. The division drops the fraction: 33 percent of 480 is 15840
  // / 100, which gives 158.
  c->lineUp.baseLine = c->lineUp.baseLinePercent * c->screenHeight / 100;
  // For both ruby values a stored 0 means not set, so the file cannot ask for an offset of 0.
  c->rubySize = c->storedRubySize ? c->storedRubySize : 10;
  c->rubyOffsetY = c->storedRubyOffsetY ? c->storedRubyOffsetY : 7;

  // Judges each rectangle by its own entry's rule. The steps below clear or replace some of these
  // results, so this loop has to come before them.
  for (const ConfigField& f : kFields) {
    if (f.type != ConfigFieldType::Rect) continue;
    ScreenElement* rects = f.rects(*c);
    for (int i = 0; i < f.count; ++i) rects[i].present = Counts(rects[i], f.rule);
  }
  auto& elements = c->screenElements;
  // Element 275 also carries a number in its x1, of which the low byte is kept: 0x0102 gives 2.
  c->volumeSwapFlag = static_cast<uint16_t>(elements[275].x1) & 0xFF;
  // The full count doubles as the mark for "no empty name met yet"; k stays below it in the loop,
  // so it cannot be mistaken for a found position.
  c->voiceGroupCount = kVoiceGroupCount;
  for (int k = 0; k < kVoiceGroupCount; ++k) {
    c->voiceGroupNames[k] = platform::UpperCaseCp932(c->storedVoiceGroupNames[k]);
    if (c->voiceGroupNames[k].empty()) {
      elements[32 + k].present = false;
      // Only the first empty name sets the count. With names in groups 0..2 and 4, the count is 3,
      // yet group 4 keeps its upper-case name, its factor and its element.
      if (c->voiceGroupCount == kVoiceGroupCount) c->voiceGroupCount = k;
    }
    // A stored 0 becomes 256, one more than the stored byte can hold, so 0 is the only way for a
    // file to get that factor.
    c->voiceGroupFactors[k] = c->storedVoiceGroupFactors[k] ? c->storedVoiceGroupFactors[k] : 256;
  }
  // Option k owns the elements 48 + 4k to 51 + 4k, so option 2 has 56..59. A variable of 0 means
  // that the option is not bound, and its four choices are hidden even where their rectangles are
  // filled in.
  for (int k = 0; k < kCustomOptionCount; ++k) {
    if (c->customOptionVariables[k] != 0) continue;
    for (int n = 0; n < 4; ++n) elements[48 + 4 * k + n].present = false;
  }
  // The two appear together, and 231 decides for both: with its x1 at 0, element 232 is hidden
  // too, whatever its own rectangle says.
  elements[231].present = elements[232].present = elements[231].x1 != 0;

  SaveScreenLayout& save = c->saveScreen;
  // A stored 0 is replaced in each of the three, so the derived counts are at least 1 for any
  // file.
  save.columns = save.storedColumns ? save.storedColumns : 2;
  save.rows = save.storedRows ? save.storedRows : 5;
  save.pages = save.storedPages ? save.storedPages : 10;

  // Cleared first so that variables outside kConfiguredUserVariables hold 0 and a second call
  // keeps nothing from the one before.
  c->userDefaults.fill(0);
  for (int g : kConfiguredUserVariables) c->userDefaults[g] = c->storedUserDefaults[g];
  // A speed of 0 means not set. The replacement comes before the copies to defaultAutoSpeed and
  // defaultTextSpeed, so these cannot be 0 either.
  if (c->userDefaults[G::autoSpeed] == 0) c->userDefaults[G::autoSpeed] = 127;
  if (c->userDefaults[G::textSpeed] == 0) c->userDefaults[G::textSpeed] = 100;
  c->defaultAutoSpeed = c->userDefaults[G::autoSpeed];
  c->defaultTextSpeed = c->userDefaults[G::textSpeed];

  static constexpr uint32_t kDefaultColours[8] = {0xFFFFFF, 0xC0C0C0, 0xFFFFFF, 0xFFFF00,
                                                  0xFFFFFF, 0xFFFF00, 0xFFFFFF, 0xFFFF00};
  // The first colour decides for the whole set: if its word is 0, all the colours come from the
  // defaults, even where later ones are stored. If it is not 0, a 0 further on is taken as it is
  // and means black.
  bool useDefaults = c->storedTextColours[0] == 0;
  for (size_t i = 0; i < c->textColours.size(); ++i) {
    uint32_t rgb = useDefaults ? kDefaultColours[i] : c->storedTextColours[i];
    // The stored top byte is dropped and replaced by FF: 0x00C0C0C0 becomes 0xFFC0C0C0.
    c->textColours[i] = 0xFF000000u | (rgb & 0xFFFFFFu);
  }
}

// Reports and changes nothing; the parameter is not const because the accessors take a
// GameConfig&. A second custom option bound to 60000 is reported under the key
// customOptionVariables[1], with the value and the limit 55099.
std::vector<std::string> UnusableConfigValues(GameConfig& config) {
  std::vector<std::string> found;
  for (const ConfigField& f : kFields) {
    // A negative usableHigh means that the entry has no limit. The test of numbers passes over
    // headings, texts and rectangles, which would have no function to call.
    if (f.usableHigh < 0 || !f.numbers) continue;
    for (int i = 0; i < f.count; ++i) {
      const int32_t v = f.numbers(config)[i];
      if (v > f.usableHigh)
        found.push_back(ConfigItemKey(f, i) + (f.count > 1 ? "[" + std::to_string(i) + "]" : "") +
                        ": " + std::to_string(v) + " is above " + std::to_string(f.usableHigh) +
                        ", the largest the engine can use");
    }
  }
  return found;
}

// Always returns true, since input of any length can be read. Passing unusable does more than
// collect messages: values above their limit are then set to 0, while a null pointer leaves them
// as stored. The list's earlier contents are replaced, and *out is assigned only once the new
// configuration is complete.
bool ParseConfigFile(std::span<const uint8_t> bytes, GameConfig* out,
                     std::vector<std::string>* unusable) {
  // Exactly the first 4096 bytes; a short file reads as if padded with zeros.
  std::array<uint8_t, kConfigFileBytes> file{};
  // The test for empty matters because an empty span may hold a null pointer, which memcpy must
  // not be given even for 0 bytes.
  if (!bytes.empty()) std::memcpy(file.data(), bytes.data(), std::min(bytes.size(), file.size()));

  GameConfig c;
  for (const ConfigField& f : kFields) {
    // The type test keeps headings away from the switch, whose default would call a numbers
    // accessor they do not have.
    for (int i = 0; i < f.count && f.type != ConfigFieldType::Heading; ++i) {
      const uint8_t* at = file.data() + f.offset + i * Stride(f);
      switch (f.type) {
        case ConfigFieldType::Text: {
          // Takes the bytes before the first NUL, or the whole field if there is none: a default
          // name of 16 bytes is read in full. Whatever follows the NUL is dropped and comes back
          // as zeros when the file is written.
          const void* nul = std::memchr(at, 0, f.textSize);
          size_t length = nul ? static_cast<const uint8_t*>(nul) - at : f.textSize;
          f.texts(c)[i].assign(reinterpret_cast<const char*>(at), length);
          break;
        }
        case ConfigFieldType::Rect: {
          ScreenElement& e = f.rects(c)[i];
          // The cast restores the sign that ReadLittle leaves out for two bytes, so FE FF gives
          // -2.
          e.x1 = static_cast<int16_t>(ReadLittle(at, 2));
          e.y1 = static_cast<int16_t>(ReadLittle(at + 2, 2));
          e.x2 = static_cast<int16_t>(ReadLittle(at + 4, 2));
          e.y2 = static_cast<int16_t>(ReadLittle(at + 6, 2));
          break;
        }
        case ConfigFieldType::U32:
          f.words(c)[i] = static_cast<uint32_t>(ReadLittle(at, 4));
          break;
        default:
          f.numbers(c)[i] = ReadNumber(at, f.type);
          break;
      }
    }
  }
  // For the engine, values it cannot use are told and read as 0 (an unbound
  // option); the config tool's dump shows them as stored.
  std::vector<std::string> found;
  // Collected before the loop below sets these values to 0, so that the messages can name what was
  // stored.
  if (unusable) found = UnusableConfigValues(c);
  if (!found.empty()) {
    for (const ConfigField& f : kFields) {
      if (f.usableHigh < 0 || !f.numbers) continue;
      for (int i = 0; i < f.count; ++i)
        if (f.numbers(c)[i] > f.usableHigh) f.numbers(c)[i] = 0;
    }
  }
  if (unusable) *unusable = std::move(found);
  // Runs after the unusable values are set to 0, so that a custom option with a bad variable also
  // loses its four choices.
  ApplyConfigRules(&c);
  *out = std::move(c);
  return true;
}

// Starts from zeros, so every byte outside the table is written as 0 whatever an earlier file held
// there. The result is always the full kConfigFileBytes long.
std::vector<uint8_t> WriteConfigFile(const GameConfig& config) {
  std::vector<uint8_t> file(kConfigFileBytes, 0);
  // The accessors only hand out a field's address; nothing is changed here.
  GameConfig& c = const_cast<GameConfig&>(config);
  for (const ConfigField& f : kFields) {
    for (int i = 0; i < f.count && f.type != ConfigFieldType::Heading; ++i) {
      uint8_t* at = file.data() + f.offset + i * Stride(f);
      switch (f.type) {
        case ConfigFieldType::Text: {
          const std::string& text = f.texts(c)[i];
          // A shorter text gets its ending NUL from the zeros already in the buffer. One that
          // fills the field gets none, and one that is longer is cut to textSize bytes.
          std::memcpy(at, text.data(), std::min<size_t>(text.size(), f.textSize));
          break;
        }
        case ConfigFieldType::Rect: {
          const ScreenElement& e = f.rects(c)[i];
          WriteLittle(at, 2, static_cast<uint16_t>(e.x1));
          WriteLittle(at + 2, 2, static_cast<uint16_t>(e.y1));
          WriteLittle(at + 4, 2, static_cast<uint16_t>(e.x2));
          WriteLittle(at + 6, 2, static_cast<uint16_t>(e.y2));
          break;
        }
        case ConfigFieldType::U32:
          WriteLittle(at, 4, f.words(c)[i]);
          break;
        default:
          // Undoes ReadNumber for values within the field's range: -1 in an I8 field is written as
          // FF and read back as -1.
          WriteLittle(at, ItemSize(f), static_cast<uint32_t>(f.numbers(c)[i]));
          break;
      }
    }
  }
  return file;
}

}  // namespace orvo
