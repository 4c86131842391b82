/*
 * Runs the input script parser over whole texts and compares the outcome with a table. Good texts
 * go through Parse, which turns each event into a string with Describe, so a case is a plain list
 * of strings in the expected order. Bad texts must give the exact message with source name and
 * line number, and must leave the caller's events as they were. The last tests read the seed that
 * a script may carry in its leading comments.
 */
#include "platform/backends/input_file.h"
#include "platform/backends/input_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvo::platform {
namespace {

// One event as "FRAME action args", to compare whole parses at a glance.
std::string Describe(const InputEvent& e) {
  // Buttons and keys are printed as the numbers the parser stored, so "keydown RETURN" is expected
  // back as "keydown 28".
  std::string s = std::to_string(e.frame) + " ";
  switch (e.action) {
    case InputAction::Move:
      return s + "move " + std::to_string(e.x) + " " + std::to_string(e.y);
    case InputAction::Down:
      return s + "down " + std::to_string(e.button);
    case InputAction::Up:
      return s + "up " + std::to_string(e.button);
    case InputAction::Wheel:
      return s + "wheel " + std::to_string(e.notches);
    case InputAction::KeyDown:
      return s + "keydown " + std::to_string(e.key);
    case InputAction::KeyUp:
      return s + "keyup " + std::to_string(e.key);
    case InputAction::Text:
      // The brackets make blanks at either end of the text visible in a comparison.
      return s + "text [" + e.text + "]";
    case InputAction::Drop:
      return s + "drop [" + e.text + "]";
    case InputAction::Quit:
      return s + "quit";
  }
  // Reached only by an action that no case names; the question mark then matches no expected
  // string.
  return s + "?";
}

std::vector<std::string> Parse(const std::string& text) {
  std::vector<InputEvent> events;
  std::string error;
  // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(ParseInputFile(text, "input", &events, &error)) << error;
  std::vector<std::string> described;
  for (const InputEvent& e : events) described.push_back(Describe(e));
  return described;
}

struct GoodCase {
  const char* text;
  std::vector<std::string> events;
};

// Case names for the test list: the input on one line, ASCII only.
std::string OneLine(const char* text) {
  std::string s;
  for (const char* c = text; *c; ++c) {
    const auto u = static_cast<unsigned char>(*c);
    // Works on bytes, so a character of three UTF-8 bytes gives three dots, and "1 quit\n2 quit"
    // becomes "1 quit|2 quit".
    s += u == '\n' ? '|' : (u < 0x20 || u >= 0x7F ? '.' : *c);
  }
  return s;
}
// GoogleTest finds this by argument type, so it has to stay in the namespace of GoodCase; without
// it the parameter would be printed as raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << OneLine(c.text); }

class InputFileGood : public testing::TestWithParam<GoodCase> {};

TEST_P(InputFileGood, Parses) { EXPECT_EQ(Parse(GetParam().text), GetParam().events); }

// click, rclick and key are shorthand that the parser expands: "4 click 100 200" becomes a move
// and a press at frame 4 and a release at frame 5. That extra frame is why the highest frame
// allowed is 2147483646: its release lands on 2147483647, the largest 32-bit int. Key names may be
// in either case, coordinates may carry a plus sign, and a dropped path keeps its inner blanks but
// loses the outer ones.
INSTANTIATE_TEST_SUITE_P(
    Actions, InputFileGood,
    testing::Values(GoodCase{"0 move 10 20", {"0 move 10 20"}},
                    GoodCase{"3 move -5 +7", {"3 move -5 7"}},
                    GoodCase{"1 down left\n2 up left", {"1 down 1", "2 up 1"}},
                    GoodCase{"1 down right\n1 down middle", {"1 down 2", "1 down 4"}},
                    GoodCase{"4 click 100 200", {"4 move 100 200", "4 down 1", "5 up 1"}},
                    GoodCase{"4 rclick 1 2", {"4 move 1 2", "4 down 2", "5 up 2"}},
                    GoodCase{"2 wheel -3\n2 wheel 1", {"2 wheel -3", "2 wheel 1"}},
                    GoodCase{"0 keydown RETURN\n9 keyup return", {"0 keydown 28", "9 keyup 28"}},
                    GoodCase{"7 key PAGEDOWN", {"7 keydown 209", "8 keyup 209"}},
                    GoodCase{"5 text あい う", {"5 text [あい う]"}},
                    GoodCase{"6 drop  scripts/a b.S  ", {"6 drop [scripts/a b.S]"}},
                    GoodCase{"8 quit", {"8 quit"}},
                    GoodCase{"2147483646 key A",
                             {"2147483646 keydown 30", "2147483647 keyup 30"}}));

// Expansion comes before ordering, and events of equal frame keep file order. The release of "1
// click 0 0" therefore falls on frame 2 ahead of "2 move 9 9", whose line comes later, and the
// release of "5 key A" moves behind the other events of frame 5. Tabs, repeated blanks and CR LF
// line ends separate just as single blanks and newlines do.
INSTANTIATE_TEST_SUITE_P(
    Layout, InputFileGood,
    testing::Values(GoodCase{"", {}}, GoodCase{"\n\n# comment\n   # indented comment\n\t\n", {}},
                    GoodCase{"1 quit\r\n2\tmove\t3  4 \r\n", {"1 quit", "2 move 3 4"}},
                    // Ordered by frame; within a frame, by file order.
                    GoodCase{"5 key A\n5 move 1 1\n4 quit\n5 wheel 2",
                             {"4 quit", "5 keydown 30", "5 move 1 1", "5 wheel 2", "6 keyup 30"}},
                    GoodCase{"1 click 0 0\n2 move 9 9",
                             {"1 move 0 0", "1 down 1", "2 up 1", "2 move 9 9"}}));

struct BadCase {
  const char* text;
  const char* error;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << OneLine(c.text); }

class InputFileBad : public testing::TestWithParam<BadCase> {};

TEST_P(InputFileBad, ReportsTheLine) {
  // One event is there beforehand, so clearing the list and appending to it would both change the
  // size.
  std::vector<InputEvent> events = {InputEvent{}};
  std::string error;
  EXPECT_FALSE(ParseInputFile(GetParam().text, "input", &events, &error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(events.size(), 1u) << "a failed parse must leave the events alone";
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, InputFileBad,
    testing::Values(
        BadCase{"quit", "input:1: frame 'quit' is not a whole number from 0 to 2147483646"},
        BadCase{"# c\n\n-1 quit", "input:3: frame '-1' is not a whole number from 0 to 2147483646"},
        BadCase{"+1 quit", "input:1: frame '+1' is not a whole number from 0 to 2147483646"},
        BadCase{"2147483647 quit",
                "input:1: frame '2147483647' is not a whole number from 0 to 2147483646"},
        BadCase{"1x quit", "input:1: frame '1x' is not a whole number from 0 to 2147483646"},
        BadCase{"0 quit\n5", "input:2: expected FRAME ACTION ARGS"},
        BadCase{"0 jump", "input:1: unknown action 'jump'"},
        BadCase{"0 MOVE 1 2", "input:1: unknown action 'MOVE'"},
        BadCase{"0 move 1", "input:1: move needs X and Y"},
        BadCase{"0 click 1 y", "input:1: Y 'y' is not a whole number"},
        BadCase{"0 move 9999999999 0", "input:1: X '9999999999' is not a whole number"},
        BadCase{"0 move 1 2 3", "input:1: too many arguments to 'move'"},
        BadCase{"0 down", "input:1: down needs a button (left, right or middle)"},
        BadCase{"0 up both", "input:1: unknown button 'both' (left, right or middle)"},
        BadCase{"0 wheel", "input:1: wheel needs a number of notches"},
        BadCase{"0 wheel 1001",
                "input:1: wheel notches '1001' are not a whole number from -1000 to 1000"},
        BadCase{"0 wheel 1.5",
                "input:1: wheel notches '1.5' are not a whole number from -1000 to 1000"},
        BadCase{"0 key", "input:1: key needs a key name"},
        BadCase{"0 keydown ENTER", "input:1: unknown key name 'ENTER'"},
        BadCase{"0 keyup A B", "input:1: too many arguments to 'keyup'"},
        BadCase{"0 text ", "input:1: text needs its characters"},
        BadCase{"0 text \xff", "input:1: text is not valid UTF-8"},
        BadCase{"0 text \xc0\xaf", "input:1: text is not valid UTF-8"},
        BadCase{"0 text \xed\xa0\x80", "input:1: text is not valid UTF-8"},
        BadCase{"0 text \xe3\x81", "input:1: text is not valid UTF-8"},
        BadCase{"0 drop", "input:1: drop needs a path"},
        BadCase{"0 quit now", "input:1: too many arguments to 'quit'"}));

TEST(InputFile, NulByteIsRejected) {
  std::vector<InputEvent> events;
  std::string error;
  // The length is given because a string built from the bare literal would end at the NUL: 7
  // characters for the first line, 8 up to the NUL, then the NUL and "b" make 17.
  EXPECT_FALSE(ParseInputFile(std::string("0 quit\n0 drop a\0b", 17), "f.txt", &events, &error));
  EXPECT_EQ(error, "f.txt:2: the line holds a NUL byte");
}

struct SeedCase {
  const char* text;
  // Empty when the text has no usable seed, which keeps that case apart from a seed of 0.
  std::optional<uint32_t> seed;
};

class RecordedSeeds : public ::testing::TestWithParam<SeedCase> {};

// The seed line counts only in the comments before the first event.
TEST_P(RecordedSeeds, AreReadFromTheHeader) {
  EXPECT_EQ(RecordedSeed(GetParam().text), GetParam().seed) << GetParam().text;
}

// 4294967295 is the largest seed that fits 32 bits; one more must give no seed rather than wrap to
// 0. In the third case the key event ends the header, so the seed line after it is not read.
INSTANTIATE_TEST_SUITE_P(Headers, RecordedSeeds,
                         ::testing::Values(SeedCase{"# recorded\n# seed 42\n0 click 1 1\n", 42u},
                                           SeedCase{"\r\n# seed 4294967295\r\n", 4294967295u},
                                           SeedCase{"0 key A\n# seed 42\n", std::nullopt},
                                           SeedCase{"# seed 4294967296\n", std::nullopt},
                                           SeedCase{"# seed -1\n", std::nullopt},
                                           SeedCase{"# seed\n", std::nullopt},
                                           SeedCase{"", std::nullopt}));

}  // namespace
}  // namespace orvo::platform
