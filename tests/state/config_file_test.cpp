/*
 * Checks how a binary configuration file becomes a GameConfig and how it is written back.
 * ConfigBytes lays down single fields at fixed byte offsets in a zeroed file and parses the
 * result, so a test shows just the bytes that matter to it. The tests follow fallbacks for zero or
 * impossible values, field widths and the rules that make a screen element present. The last one
 * sends random bytes through ParseConfigFile and WriteConfigFile and uses the ConfigFields table
 * to tell which bytes must survive.
 */
#include "state/engine/config_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace orvo {
namespace {

// A configuration file built in code.
struct ConfigBytes {
  // Full size and all zero, so a field that a test leaves alone reads as zero and takes its
  // default where it has one.
  std::vector<uint8_t> b = std::vector<uint8_t>(kConfigFileBytes, 0);
  // The setters return the object so that calls can be chained. Offsets count from the start of
  // the file and must leave room for the whole value inside the buffer.
  ConfigBytes& u8(int at, uint8_t v) {
    b[at] = v;
    return *this;
  }
  // Low byte first, keeping the lowest 16 bits: -3 is stored as FD FF. Signed and unsigned fields
  // can therefore both be written with it.
  ConfigBytes& i16(int at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    return *this;
  }
  // Low half first, so 0x7F010203 is stored as 03 02 01 7F.
  ConfigBytes& u32(int at, uint32_t v) { return i16(at, v & 0xFFFF).i16(at + 2, v >> 16); }
  ConfigBytes& rect(int at, int x1, int y1, int x2, int y2) {
    return i16(at, x1).i16(at + 2, y1).i16(at + 4, x2).i16(at + 6, y2);
  }
  // Copies no terminating NUL; the zeroed buffer supplies it unless the text fills its field.
  ConfigBytes& text(int at, std::string_view s) {
    std::memcpy(&b[at], s.data(), s.size());
    return *this;
  }
  GameConfig parse() const {
    GameConfig c;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed parse the test goes on with whatever `c` holds.
    EXPECT_TRUE(ParseConfigFile(b, &c));
    return c;
  }
};

TEST(ConfigFile, ScreenSizeCodeOverridesTheStoredSize) {
  struct Case {
    // Codes 0 to 3 stand for fixed sizes; code 9 is none of them, so the stored 1000 × 560 is
    // used. The stored width stays readable whatever the code says.
    int code, width, height;
  } cases[] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}, {3, 1280, 720}, {9, 1000, 560}};
  for (const auto& c : cases) {
    GameConfig config = ConfigBytes().i16(512, 1000).i16(514, 560).u8(520, c.code).parse();
    EXPECT_EQ(config.screenWidth, c.width) << c.code;
    EXPECT_EQ(config.screenHeight, c.height) << c.code;
    EXPECT_EQ(config.storedScreenWidth, 1000);
  }
}

TEST(ConfigFile, ImpossibleStoredSizesFallBackTo640x480) {
  // Code 9 makes the parser look at the stored size. The stored height is already a good 480, so
  // the width alone triggers the fallback.
  for (int width : {0, -640, 15, 20000}) {
    GameConfig config = ConfigBytes().i16(512, width).i16(514, 480).u8(520, 9).parse();
    EXPECT_EQ(config.screenWidth, 640) << width;
    EXPECT_EQ(config.screenHeight, 480) << width;
  }
}

TEST(ConfigFile, ShortFilesReadTheirMissingTailAsZeros) {
  std::vector<uint8_t> titleOnly = {'T', 'i', 't', 'l', 'e'};
  for (const auto& bytes : {std::vector<uint8_t>{}, titleOnly}) {
    GameConfig c;
    ASSERT_TRUE(ParseConfigFile(bytes, &c));
    EXPECT_EQ(c.defaultAutoSpeed, 127);
    EXPECT_EQ(c.defaultTextSpeed, 100);
    // The two speeds also appear among the defaults for the script variables, under 69 and 58,
    // with the fallback already applied.
    EXPECT_EQ(c.userDefaults[69], 127);
    EXPECT_EQ(c.userDefaults[58], 100);
    EXPECT_EQ(c.screenWidth, 640);
    EXPECT_EQ(c.rubySize, 10);
    EXPECT_EQ(c.rubyOffsetY, 7);
    EXPECT_EQ(c.saveScreen.columns * c.saveScreen.rows * c.saveScreen.pages, 100);
    EXPECT_EQ(c.voiceGroupFactors[15], 256);
    EXPECT_EQ(c.textColours[1], 0xFFC0C0C0u);
    EXPECT_EQ(c.textColours[3], 0xFFFFFF00u);
    // An empty registry key name falls back to the title, which holds for the empty file too,
    // where both are empty. The section name has no such fallback, as the last check shows.
    EXPECT_EQ(c.registryKeyName, c.gameTitle);
  }
  GameConfig c;
  ParseConfigFile(titleOnly, &c);
  EXPECT_EQ(c.gameTitle, "Title");
  EXPECT_EQ(c.registrySection, "");
}

TEST(ConfigFile, TextsEndAtTheirNulOrTheirField) {
  ConfigBytes bytes;
  // 64 letters fill the title field to its last byte with no NUL. Reading must stop at the field's
  // end instead of running on into "Window" at byte 64.
  bytes.text(0, std::string(64, 'A')).text(64, "Window").text(160, "Section");
  bytes.text(1024, "ab\x82\xA0").text(1036, "x");  // two groups; the second name is 1 byte
  GameConfig c = bytes.parse();
  EXPECT_EQ(c.gameTitle, std::string(64, 'A'));
  EXPECT_EQ(c.windowTitle, "Window");
  EXPECT_EQ(c.registryKeyName, c.gameTitle);  // stored empty
  EXPECT_EQ(c.registrySection, "Section");
  // The name is kept twice: as stored, which is what can be written back, and upper-cased for use.
  EXPECT_EQ(c.storedVoiceGroupNames[0], "ab\x82\xA0");
  EXPECT_EQ(c.voiceGroupNames[0], "AB\x82\xA0");  // trail byte untouched
  EXPECT_EQ(c.voiceGroupNames[1], "X");
  EXPECT_EQ(c.voiceGroupCount, 2);
}

TEST(ConfigFile, SignedAndUnsignedFieldsKeepTheirWidth) {
  GameConfig c = ConfigBytes()
                     .u8(557, 0xFE)
                     .i16(384 + 62, 0xFFFF)
                     .i16(586, -3)
                     .i16(626 + 4 * 15, -7)
                     .u32(1824, 0x123456)
                     .u32(1828, 0x7F010203)
                     .parse();
  EXPECT_EQ(c.face.baseX, -2);
  // Item 31 lies 31 × 2 = 62 bytes into its list. 0xFFFF reads as 65535 here because the field is
  // unsigned, whereas the byte 0xFE above is signed and reads as -2.
  EXPECT_EQ(c.musicLoopMs[31], 65535);
  EXPECT_EQ(c.lineUp.yAdjust, -3);
  EXPECT_EQ(c.quickButtons.y[15], -7);
  EXPECT_EQ(c.textColours[0], 0xFF123456u);  // alpha forced
  EXPECT_EQ(c.textColours[1], 0xFF010203u);
  EXPECT_EQ(c.textColours[2], 0xFF000000u);  // no default once colour 0 is set
}

// Presence is decided per element: some need all four numbers positive, some a positive x1, some
// only an x1 other than zero. Element 232 has no rectangle set here and appears together with 231.
TEST(ConfigFile, ScreenElementsFollowTheirPresenceRules) {
  ConfigBytes bytes;
  bytes.rect(760, 0, 10, 20, 30);        // element 0: x1 = 0, needs all positive
  bytes.rect(760 + 8, 1, 2, 3, 4);       // element 1
  bytes.rect(744, -5, 0, 0, 0);          // element 230: x1 non-zero is enough
  bytes.rect(1464, -1, 5, 5, 5);         // element 275: x1 must be positive
  bytes.rect(1776 + 8, 3, -1, -1, -1);   // element 229
  bytes.rect(1888, 7, 0, 0, 0);          // element 231 carries 232
  bytes.rect(1600 + 8 * 8, 1, 1, 1, 0);  // element 81: y2 = 0
  GameConfig c = bytes.parse();
  const auto& e = c.screenElements;
  EXPECT_FALSE(e[0].present);
  EXPECT_EQ(e[0].y2, 30);  // the stored rectangle stays
  EXPECT_TRUE(e[1].present);
  EXPECT_TRUE(e[230].present);
  EXPECT_FALSE(e[275].present);
  EXPECT_TRUE(e[229].present);
  EXPECT_TRUE(e[231].present);
  EXPECT_TRUE(e[232].present);
  EXPECT_FALSE(e[81].present);
  EXPECT_FALSE(e[100].present);  // placed by the system settings script, not the file
}

// A toggle depends on its own group's name, not on the group count: group 0 has none, so the count
// is 0, yet group 1's toggle at element 32 + 1 is present. Custom option k starts at byte 1216 +
// 34 × k with its variable, followed by its rectangle, and shows as element 48 + 4 × k.
TEST(ConfigFile, GroupTogglesAndCustomOptionsNeedTheirOwner) {
  ConfigBytes bytes;
  bytes.rect(1028, 5, 5, 9, 9);                   // group 0 toggle, no name
  bytes.text(1036, "AK").rect(1040, 5, 5, 9, 9);  // group 1 toggle with a name
  bytes.rect(1218, 5, 5, 9, 9);                   // option 0, no variable bound
  bytes.i16(1250, 300).rect(1252, 5, 5, 9, 9);    // option 1 bound to variable 300
  GameConfig c = bytes.parse();
  EXPECT_FALSE(c.screenElements[32].present);
  EXPECT_TRUE(c.screenElements[33].present);
  EXPECT_EQ(c.voiceGroupCount, 0);  // the list ends at the first empty name
  EXPECT_FALSE(c.screenElements[48].present);
  EXPECT_TRUE(c.screenElements[52].present);
  EXPECT_EQ(c.customOptionVariables[1], 300);
}

TEST(ConfigFile, SaveButtonsAndTheVolumeSwapFlag) {
  ConfigBytes bytes;
  bytes.rect(1512, 10, 10, 20, 20).rect(1520, 0, 10, 20, 20).rect(1736, 1, 1, 2, 2);
  // Element 275's rectangle starts at this same offset. 0x0101 puts a 1 into both bytes of x1, and
  // the swap flag comes out as 1.
  bytes.rect(1464, 0x0101, 1, 1, 1);
  GameConfig c = bytes.parse();
  EXPECT_TRUE(c.saveScreen.buttons[SaveButton::Delete].present);
  EXPECT_FALSE(c.saveScreen.buttons[SaveButton::Close].present);
  EXPECT_TRUE(c.saveScreen.buttons[SaveButton::LoadView].present);
  EXPECT_EQ(c.volumeSwapFlag, 1);
}

TEST(ConfigFile, UserDefaultsGoToTheirVariables) {
  GameConfig c = ConfigBytes()
                     .u8(1544, 200)
                     .u8(1568, 2)
                     .u8(1569, 3)
                     .u8(1574, 1)
                     .u8(1575, 99)  // reserved
                     .u8(1579, 50)
                     .u8(1580, 20)
                     .u8(1581, 2)
                     .u8(554, 50)
                     .u8(520, 1)
                     .parse();
  EXPECT_EQ(c.userDefaults[67], 200);
  EXPECT_EQ(c.defaultScreenMode, 2);
  EXPECT_EQ(c.userDefaults[66], 3);
  EXPECT_EQ(c.userDefaults[57], 1);
  EXPECT_EQ(c.defaultAutoSpeed, 50);
  EXPECT_EQ(c.defaultTextSpeed, 20);
  EXPECT_EQ(c.userDefaults[65], 2);
  // Six are set: 57, 65, 66 and 67 from their bytes, 58 and 69 from the two speeds. The count
  // shows that neither the screen mode nor the reserved 99 reached a variable.
  int set = 0;
  for (int32_t v : c.userDefaults) set += v != 0;
  EXPECT_EQ(set, 6);
  EXPECT_EQ(c.lineUp.baseLine, 300);  // 50 % of 600
}

// Every byte that some field covers.
std::vector<bool> FieldBytes() {
  std::vector<bool> used(kConfigFileBytes, false);
  for (const ConfigField& f : ConfigFields()) {
    // A stride of 0 means that the items lie back to back. Entries that take no bytes are skipped
    // by the size test in the loop.
    int size = ConfigItemSize(f), stride = f.stride ? f.stride : size;
    for (int i = 0; i < f.count && size > 0; ++i) {
      for (int k = 0; k < size; ++k) used[f.offset + i * stride + k] = true;
    }
  }
  return used;
}

TEST(ConfigFile, WritingGivesBackEveryFieldByte) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. About a third
  // of them are zero, which puts NULs inside texts.
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(kConfigFileBytes);
  for (auto& b : bytes) b = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
  GameConfig c;
  // No list for unusable values is passed, so numbers too large for the engine stay as stored.
  // Read as 0, they would not match their bytes below.
  ParseConfigFile(bytes, &c);
  std::vector<uint8_t> written = WriteConfigFile(c);
  ASSERT_EQ(written.size(), kConfigFileBytes);
  std::vector<bool> used = FieldBytes();
  for (const ConfigField& f : ConfigFields()) {
    // A text's bytes after its NUL are not read, so they come back as zero.
    if (f.type != ConfigFieldType::Text) continue;
    for (int i = 0; i < f.count; ++i) {
      int start = f.offset + i * (f.stride ? f.stride : f.textSize);
      bool afterNul = false;
      for (int k = 0; k < f.textSize; ++k) {
        // Tested before the flag is raised, so the NUL itself still counts as read: of the bytes
        // 41 00 42 only the last is expected back as zero.
        if (afterNul) used[start + k] = false;
        if (bytes[start + k] == 0) afterNul = true;
      }
    }
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Bytes that belong to no field come back as zero, whatever the input held there.
    EXPECT_EQ(written[i], used[i] ? bytes[i] : 0) << "byte " << i;
  }
  // What was written holds nothing that reading drops, so a second pass must reproduce it byte for
  // byte.
  GameConfig again;
  ParseConfigFile(written, &again);
  EXPECT_EQ(WriteConfigFile(again), written);
}

}  // namespace
}  // namespace orvo
