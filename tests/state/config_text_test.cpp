/*
 * Checks the text form of the configuration in both directions. ParseConfigText turns KEY = VALUE
 * lines into a GameConfig, or fails with a message naming file, line and key; FormatConfigText
 * dumps a GameConfig as such lines. Since the binary file is the common ground, the round trips
 * compare what WriteConfigFile produces from each side. Further tests cover the message window
 * supplied when the text sets none, and values that the file can store but the engine cannot use.
 */
#include "state/engine/config_text.h"

#include <gtest/gtest.h>

#include <random>

#include "state/engine/config_file.h"

namespace orvo {
namespace {

// For texts that must parse. The parser's message is shown on failure, and the caller then goes on
// with whatever was filled in.
GameConfig FromText(const std::string& text) {
  GameConfig c;
  std::string error;
  EXPECT_TRUE(ParseConfigText(text, "game.ini", &c, &error)) << error;
  return c;
}

// A text that leaves the message window unset gets one that fits its
// screen, readable: rows of many characters inside the screen; a text that
// sets any window key keeps exactly what it says.
struct WindowCase {
  const char* text;
  int width, height;
};

class DefaultWindow : public testing::TestWithParam<WindowCase> {};

// Tests relations instead of exact numbers, so the layout may be tuned as long as it stays usable:
// the characters do not touch, the rows fit the text area, and the window lies in the lower half
// of the screen.
TEST_P(DefaultWindow, FitsTheScreen) {
  const GameConfig c = FromText(GetParam().text);
  const TextWindowLayout& t = c.textWindow[0];
  EXPECT_EQ(c.screenWidth, GetParam().width);
  EXPECT_GE(t.charsPerLine, 18);
  EXPECT_EQ(t.rowsPerPage, 3);
  EXPECT_GE(c.fontSize, 16);
  EXPECT_GT(t.charPitch, c.fontSize);
  EXPECT_LE(t.charsPerLine * t.charPitch, t.textAreaWidth);
  EXPECT_LE(t.rowsPerPage * t.linePitch, t.textAreaHeight);
  EXPECT_GE(t.x, 0);
  EXPECT_LE(t.x + t.width, GetParam().width);
  EXPECT_GT(t.y, GetParam().height / 2);
  EXPECT_LE(t.y + t.height, GetParam().height);
  EXPECT_GT(c.namePlate.imageWidth, 0);
  // The plate's offset counts from the window's top and may be negative, but must not lift the
  // plate above the screen.
  EXPECT_GE(t.y + c.namePlate.offsetY, 0);
}

// The third case also sets a font size, which does not count as a window key: the window is still
// supplied.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, DefaultWindow,
                         testing::Values(WindowCase{"screenSizeCode = 0\n", 640, 480},
                                         WindowCase{"screenSizeCode = 1\n", 800, 600},
                                         WindowCase{"screenSizeCode = 3\nfontSize = 30\n", 1280,
                                                    720}));

TEST(ConfigText, AGivenWindowIsKeptAsWritten) {
  // One window key switches the whole default layout off, the font size included, which therefore
  // stays 0.
  const GameConfig c = FromText("textWindow0.x = 7\n");
  EXPECT_EQ(c.textWindow[0].x, 7);
  EXPECT_EQ(c.textWindow[0].charsPerLine, 0);
  EXPECT_EQ(c.fontSize, 0);
  // A font size alone keeps the default window, fitted to it: 20 gives a character pitch of 22.
  const GameConfig defaulted = FromText("fontSize = 20\n");
  EXPECT_EQ(defaulted.fontSize, 20);
  EXPECT_EQ(defaulted.textWindow[0].charPitch, 22);
  EXPECT_EQ(defaulted.textWindow[0].x, 20);
}

TEST(ConfigText, ReadsNamedFields) {
  GameConfig c = FromText(
      "# comment\n"
      "gameTitle = \"テスト \\\"1\\\"\"\r\n"
      "windowTitle = Plain text, with a comma\n"
      "defaultNames = \"太郎\", \"\\x81\\x40\"\n"
      "screenSizeCode = 1\n"
      "musicLoopMs = 1000, 0x10\n"
      "element72 = 1, 2, 3, 4\n"
      "saveScreen.closeButton = 5, 6, 7, 8\n"
      "textColours = 0xFF0000\n"
      "  ; indented comment\n"
      "face.baseX = -128\n");
  // Texts are stored as CP932 whatever the source holds: テスト becomes three two-byte codes. The CR
  // before the line feed is not part of the value.
  EXPECT_EQ(c.gameTitle, "\x83\x65\x83\x58\x83\x67 \"1\"");  // テスト "1"
  // An unquoted text runs to the end of its line, comma included. That works for a single text; a
  // list such as defaultNames needs quotes.
  EXPECT_EQ(c.windowTitle, "Plain text, with a comma");
  EXPECT_EQ(c.defaultNames[0], "\x91\xBE\x98\x59");
  // \xHH puts raw bytes into a text, so codes can be given without going through a character.
  EXPECT_EQ(c.defaultNames[1], "\x81\x40");
  EXPECT_EQ(c.defaultNames[2], "");
  EXPECT_EQ(c.screenWidth, 800);
  EXPECT_EQ(c.musicLoopMs[0], 1000);
  EXPECT_EQ(c.musicLoopMs[1], 16);
  // A list may be shorter than its field; the items left out stay 0.
  EXPECT_EQ(c.musicLoopMs[2], 0);
  EXPECT_TRUE(c.screenElements[72].present);
  EXPECT_EQ(c.saveScreen.buttons[SaveButton::Close].y2, 8);
  EXPECT_EQ(c.textColours[0], 0xFFFF0000u);
  EXPECT_EQ(c.face.baseX, -128);
}

struct ErrorCase {
  const char* text;
  const char* message;
};

// googletest finds this by argument-dependent lookup, so it must stay in ErrorCase's namespace. It
// names a failing case by its text instead of by the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.text; }

class ConfigTextErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST(ConfigText, NulBytesInTheTextAreRefused) {
  GameConfig c;
  std::string error;
  // The length is passed because a string built from a plain literal would end at the first NUL.
  // Bare and quoted texts are both tried, as each could let the byte through.
  for (std::string text :
       {std::string("gameTitle = a\0b\n", 16), std::string("gameTitle = \"\0\"\n", 17)}) {
    EXPECT_FALSE(ParseConfigText(text, "game.ini", &c, &error));
    EXPECT_EQ(error, "game.ini:1: gameTitle: a text cannot hold a NUL byte");
  }
}

TEST_P(ConfigTextErrors, NameTheFileAndLine) {
  GameConfig c;
  std::string error;
  std::string text = std::string("gameTitle = \"ok\"\n\n") + GetParam().text + "\n";
  EXPECT_FALSE(ParseConfigText(text, "game.ini", &c, &error));
  EXPECT_EQ(error, std::string("game.ini:3: ") + GetParam().message);
}

// Sizes are measured in stored bytes, not characters: あいう takes 3 × 2 = 6 bytes in CP932 and does
// not fit the 4 of a group name. Lists must match exactly for a rectangle, which needs four
// numbers, while other lists only have an upper limit.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigTextErrors,
    ::testing::Values(
        ErrorCase{"colour = 1", "unknown key 'colour'"},
        ErrorCase{"element100 = 1,2,3,4", "unknown key 'element100'"},
        ErrorCase{"fontSize", "expected KEY = VALUE"},
        ErrorCase{"fontSize = 12px", "fontSize: '12px' is not a number"},
        ErrorCase{"fontSize = ", "fontSize: a number is missing"},
        ErrorCase{"fontSize = 256", "fontSize: 256 is out of range 0..255"},
        ErrorCase{"face.baseY = -129", "face.baseY: -129 is out of range -128..127"},
        ErrorCase{"screenWidth = 40000", "screenWidth: 40000 is out of range -32768..32767"},
        ErrorCase{"element0 = 1,2,3", "element0: expected 4 values, found 3"},
        ErrorCase{"element0 = 1,2,3,4,5", "element0: more than 4 values"},
        ErrorCase{"fixedVolumeDefaults = 1,2,3,4,5,6", "fixedVolumeDefaults: more than 5 values"},
        ErrorCase{"musicLoopMs = 1 2", "musicLoopMs: expected ',' between values"},
        ErrorCase{"registryKeyName = 0123456789012345678901234567890123",
                  "registryKeyName: the text takes 34 bytes; the field holds 32"},
        ErrorCase{"voiceGroupNames = \"AB\", \"あいう\"",
                  "voiceGroupNames: the text takes 6 bytes; the field holds 4"},
        ErrorCase{"gameTitle = x", "'gameTitle' is given twice"},
        ErrorCase{"windowTitle = \"😀\"", "windowTitle: character U+1F600 has no CP932 form"},
        ErrorCase{"windowTitle = \"open", "windowTitle: the text has no closing quote"},
        ErrorCase{"windowTitle = \"a\\x00\"", "windowTitle: a text cannot hold a NUL byte"},
        ErrorCase{"windowTitle = \"a\\n\"",
                  "windowTitle: unknown escape \\n (use \\\", \\\\ or \\xHH)"},
        ErrorCase{"defaultNames = A, B", "defaultNames: expected a text in double quotes"}));

// Random files, with texts that mix valid characters, CP932 codes that share
// a character with another code, and bytes that are no character at all.
std::vector<uint8_t> RandomConfig(uint32_t seed) {
  // The file depends on the seed alone, so the seed printed with a failure is enough to rebuild
  // it.
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(kConfigFileBytes);
  for (auto& b : bytes) b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
  const std::string pieces[] = {"\x82\xA0", "\xED\x40", "\xFA\x5C", "\x83\x5C", "\\",  "\"",
                                "\x82",     "\xFF",     "\x09",     "a",        "\xB1"};
  for (int start : {0, 64, 128, 192, 208}) {
    std::string text;
    while (text.size() < 14) text += pieces[random() % std::size(pieces)];
    // Exactly 14 bytes are copied, so a two-byte code may be cut and leave a lone lead byte at the
    // end. The loop above makes sure that at least 14 are there.
    std::copy(text.begin(), text.begin() + 14, bytes.begin() + start);
  }
  // The bound variables of the custom options stay ones a script can write
  // (the build refuses others).
  for (int k = 0; k < 4; ++k) bytes[1216 + 34 * k + 1] %= 0xD7;
  return bytes;
}

// A value the engine cannot use: the build names the key; the engine reads
// it as 0 and says so; the dump shows it as stored.
TEST(ConfigText, AValueTheEngineCannotUseIsRefusedByTheBuildAndReadAsZero) {
  GameConfig c;
  std::string error;
  // 55099 is the last number accepted, as the next call shows; 65535 fits the 16-bit field but
  // lies above it.
  EXPECT_FALSE(ParseConfigText("customOptionVariables = 65535, 0, 0, 0\n", "c.ini", &c, &error));
  EXPECT_NE(error.find("c.ini:1: customOptionVariables: 65535 is above 55099"), std::string::npos)
      << error;
  ASSERT_TRUE(ParseConfigText("customOptionVariables = 55099, 0, 0, 0\n", "c.ini", &c, &error))
      << error;

  std::vector<uint8_t> file(kConfigFileBytes, 0);
  file[1216 + 34 * 2] = 0xFF, file[1216 + 34 * 2 + 1] = 0xFF;  // option 2 bound to 65535
  GameConfig asStored, forTheEngine;
  std::vector<std::string> unusable;
  ParseConfigFile(file, &asStored);
  // The list argument makes the difference: with it, a value the engine cannot use is read as 0
  // and described in the list; without it, the value stays as stored.
  ParseConfigFile(file, &forTheEngine, &unusable);
  EXPECT_EQ(asStored.customOptionVariables[2], 65535);
  EXPECT_EQ(forTheEngine.customOptionVariables[2], 0);
  EXPECT_FALSE(forTheEngine.screenElements[56].present);
  ASSERT_EQ(unusable.size(), 1u);
  EXPECT_EQ(unusable[0],
            "customOptionVariables[2]: 65535 is above 55099, the largest the engine can use");
}

TEST(ConfigText, DumpThenBuildReproducesTheFile) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    GameConfig fromFile;
    ParseConfigFile(RandomConfig(seed), &fromFile);
    std::string text = FormatConfigText(fromFile);
    GameConfig fromText;
    std::string error;
    ASSERT_TRUE(ParseConfigText(text, "dump.ini", &fromText, &error)) << error;
    std::vector<uint8_t> built = WriteConfigFile(fromText);
    // Compared with the rewritten file and not with the random bytes, since those also hold bytes
    // that no field reads and text behind a NUL.
    EXPECT_EQ(built, WriteConfigFile(fromFile)) << "seed " << seed;
    // build -> dump -> build
    GameConfig again;
    ParseConfigFile(built, &again);
    // The dump is a finished string before the parser starts to write, so `again` can be both
    // source and target.
    ASSERT_TRUE(ParseConfigText(FormatConfigText(again), "dump.ini", &again, &error)) << error;
    EXPECT_EQ(WriteConfigFile(again), built) << "seed " << seed;
  }
}

TEST(ConfigText, DumpNamesEveryField) {
  std::string text = FormatConfigText(GameConfig{});
  for (const ConfigField& f : ConfigFields()) {
    if (f.type == ConfigFieldType::Heading) continue;
    // Each rectangle of a field has a key of its own, while the items of other fields share one
    // line and one key. Headings have no key.
    for (int i = 0; i < (f.type == ConfigFieldType::Rect ? f.count : 1); ++i) {
      // The leading line break makes the key start its line; otherwise the end of a longer key
      // would also match.
      EXPECT_NE(text.find("\n" + ConfigItemKey(f, i) + " = "), std::string::npos)
          << ConfigItemKey(f, i);
    }
  }
}

}  // namespace
}  // namespace orvo
