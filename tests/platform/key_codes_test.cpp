/*
 * Checks that key names, SDL scancodes and the engine's key codes agree in every direction. A
 * table fixes the code of chosen keys, and a loop over the whole scancode range then checks that
 * each code found survives the trip through its name and back through a scancode. The two lookups
 * report failure differently: an unknown name gives -1, a scancode without a key gives 0.
 */
#include "platform/backends/key_codes.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

namespace orvo::platform {
namespace {

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  int code;
};

// Every key the engine's key map reads, plus the ends of the ranges.
constexpr KeyCase kKeys[] = {
    {"ESCAPE", SDL_SCANCODE_ESCAPE, 1},
    {"1", SDL_SCANCODE_1, 2},
    {"0", SDL_SCANCODE_0, 11},
    {"BACKSPACE", SDL_SCANCODE_BACKSPACE, 14},
    {"TAB", SDL_SCANCODE_TAB, 15},
    {"Q", SDL_SCANCODE_Q, 16},
    {"W", SDL_SCANCODE_W, 17},
    {"R", SDL_SCANCODE_R, 19},
    {"P", SDL_SCANCODE_P, 25},
    {"RETURN", SDL_SCANCODE_RETURN, 28},
    {"LCTRL", SDL_SCANCODE_LCTRL, 29},
    {"A", SDL_SCANCODE_A, 30},
    {"S", SDL_SCANCODE_S, 31},
    {"L", SDL_SCANCODE_L, 38},
    {"LSHIFT", SDL_SCANCODE_LSHIFT, 42},
    {"Z", SDL_SCANCODE_Z, 44},
    {"M", SDL_SCANCODE_M, 50},
    {"RSHIFT", SDL_SCANCODE_RSHIFT, 54},
    {"SPACE", SDL_SCANCODE_SPACE, 57},
    {"F1", SDL_SCANCODE_F1, 59},
    {"F10", SDL_SCANCODE_F10, 68},
    {"F11", SDL_SCANCODE_F11, 87},
    {"F12", SDL_SCANCODE_F12, 88},
    {"NUMPADENTER", SDL_SCANCODE_KP_ENTER, 156},
    {"RCTRL", SDL_SCANCODE_RCTRL, 157},
    {"UP", SDL_SCANCODE_UP, 200},
    {"PAGEUP", SDL_SCANCODE_PAGEUP, 201},
    {"LEFT", SDL_SCANCODE_LEFT, 203},
    {"RIGHT", SDL_SCANCODE_RIGHT, 205},
    {"DOWN", SDL_SCANCODE_DOWN, 208},
    {"PAGEDOWN", SDL_SCANCODE_PAGEDOWN, 209},
};

TEST(KeyCodes, NamesAndScancodesGiveTheSameCode) {
  for (const KeyCase& key : kKeys) {
    // Adds the key's name to a failure, which otherwise would show only numbers.
    SCOPED_TRACE(key.name);
    EXPECT_EQ(KeyCodeFromName(key.name), key.code);
    EXPECT_EQ(KeyCodeFromScancode(key.scancode), key.code);
  }
}

TEST(KeyCodes, EveryLetterAndDigitHasItsOwnCode) {
  bool seen[256] = {};
  for (const char* name : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"}) {
    for (const char* c = name; *c; ++c) {
      // The view takes a single character out of the longer string; passing the pointer alone
      // would look up all the rest of it.
      const int code = KeyCodeFromName(std::string_view(c, 1));
      // Has to stop the test on failure, since a code of -1 would index outside the array below.
      ASSERT_GT(code, 0) << *c;
      EXPECT_FALSE(seen[code]) << *c;
      seen[code] = true;
    }
  }
}

TEST(KeyCodes, NamesIgnoreLetterCase) {
  EXPECT_EQ(KeyCodeFromName("return"), 28);
  EXPECT_EQ(KeyCodeFromName("PageDown"), 209);
  EXPECT_EQ(KeyCodeFromName("f12"), 88);
  EXPECT_EQ(KeyCodeFromName("x"), KeyCodeFromName("X"));
}

// A recorded session names every key the window can deliver, so that its
// replay presses the same one.
TEST(KeyCodes, EveryKeyOfAScancodeHasANameThatReadsBack) {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    const int code = KeyCodeFromScancode(scancode);
    if (code == 0) continue;
    const std::string name = KeyNameOfCode(code);
    EXPECT_EQ(KeyCodeFromName(name), code) << name;
    // Compares codes, not scancodes, so two scancodes that share a code would still pass.
    EXPECT_EQ(KeyCodeFromScancode(ScancodeFromKeyCode(code)), code) << name;
  }
  EXPECT_EQ(KeyNameOfCode(0x1C), "RETURN");
  // A code without a name is written as 0x and two hex digits, a form the name lookup also reads.
  EXPECT_EQ(KeyNameOfCode(0x47), "0x47");
  EXPECT_EQ(KeyCodeFromName("0xff"), 0xFF);
}

TEST(KeyCodes, UnknownNamesAreRejected) {
  // Near misses of valid forms: function keys outside 1 to 12 or with a leading zero, and hex that
  // is zero, has a wrong digit or runs to three digits.
  for (const char* name :
       {"", "ENTER", "F0", "F13", "F01", "AB", "RETURNX", "-", "F1X", "0x00", "0x1G", "0x123"}) {
    EXPECT_EQ(KeyCodeFromName(name), -1) << name;
  }
}

TEST(KeyCodes, ScancodesWithoutAKeyGiveZero) {
  EXPECT_EQ(KeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  // -1 and SDL_NUM_SCANCODES lie just outside the valid range at either end and must give 0 as
  // well.
  EXPECT_EQ(KeyCodeFromScancode(-1), 0);
  EXPECT_EQ(KeyCodeFromScancode(SDL_NUM_SCANCODES), 0);
}

}  // namespace
}  // namespace orvo::platform
