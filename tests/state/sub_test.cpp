/*
 * Checks the helpers that cut a script line into fields, read numbers from them and restore the
 * on-disk spelling of backslash paths. The field cases run as one parameterised suite, each
 * through both field functions, while the number and path checks are plain tests. Only the path
 * test that looks up real folders touches the disk, in a scratch folder.
 */
#include "fields/line_fields.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvo {
namespace {

struct FieldCase {
  const char* line;
  int n;
  const char* text;
  const char* textOrEol;
};

// GoogleTest finds this by argument lookup, so it must stay in FieldCase's namespace; without it a
// failing case would be shown as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "line '" << c.line << "' field " << c.n;
}

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, CutAtCommasAndColons) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(FieldText(c.line, c.n), c.text);
  EXPECT_EQ(FieldTextOrEol(c.line, c.n), c.textOrEol);
}

// The two functions differ once the line has run out: FieldTextOrEol gives _EOL_ where FieldText
// gives an empty string. A trailing comma opens no field, so "A," has no field 1, but the gap in
// "A,,B" is a real empty one. A line of blanks yields empty text for any field tried here, not
// _EOL_.
INSTANTIATE_TEST_SUITE_P(
    Lines, Fields,
    ::testing::Values(FieldCase{"A:1,2", 0, "A", "A"}, FieldCase{"A:1,2", 1, "1", "1"},
                      FieldCase{"A:1,2", 2, "2", "2"}, FieldCase{"A:1,2", 3, "", "_EOL_"},
                      FieldCase{"  X,Y", 1, "Y", "Y"}, FieldCase{"\t X,Y", 0, "X", "X"},
                      FieldCase{"X, Y", 1, " Y", " Y"},  // only the line's own lead is cut
                      FieldCase{"X ,Y", 0, "X ", "X "}, FieldCase{"", 0, "", "_EOL_"},
                      FieldCase{"", 2, "", "_EOL_"}, FieldCase{"   ", 0, "", ""},
                      FieldCase{" \t ", 3, "", ""}, FieldCase{"A,", 1, "", "_EOL_"},
                      FieldCase{"A,,B", 1, "", ""}, FieldCase{",B", 0, "", ""},
                      FieldCase{"A", -1, "", "_EOL_"}));

// Leading blanks, a minus sign and then $ are accepted in that order, and reading stops at the
// first character that is no digit. So "-$10" is -16 but "$-1" is 0. 4294967297 is 2^32 + 1 and
// wraps to 1.
TEST(ParseNumber, ReadsDecimalAndDollarHex) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"12AB", 12},
      {"$-1", 0},
      {" 7", 7},
      {"\t-3", -3},
      {"x", 0},
      {"-", 0},
      {"", 0},
      {"  ", 0},
      {"$", 0},
      {"- 5", 0},
      {"007", 7},
      {"$FFFFFFFF", -1},
      {"4294967297", 1},  // the accumulator wraps
      {"-2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(ParseNumber, FieldNumberReadsOneField) {
  EXPECT_EQ(FieldNumber("POS:$10,-4", 1), 16);
  EXPECT_EQ(FieldNumber("POS:$10,-4", 2), -4);
  EXPECT_EQ(FieldNumber("POS:$10,-4", 3), 0);
  EXPECT_EQ(FieldNumber("", 0), 0);
}

std::string Backslashed(const std::filesystem::path& p) {
  std::string s = p.string();
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

TEST(PathNames, ComponentsTakeTheirSpellingOnDisk) {
  auto dir = test::ScratchDir();
  std::filesystem::create_directories(dir / "Long Folder Name" / "Inner");
  const std::string base = Backslashed(dir);
  EXPECT_EQ(LongPathName(base + "\\long folder name\\INNER"), base + "\\Long Folder Name\\Inner");
  EXPECT_EQ(NormalizeFolder(base + "\\LONG FOLDER NAME\\"), base + "\\Long Folder Name\\");
  std::string withNul = base + "\\long folder name";
  // The explicit length keeps the NUL in the string; a plain literal would end before it. The name
  // is expected to be cut there.
  withNul += std::string("\0junk", 5);
  EXPECT_EQ(NormalizeFolder(withNul), base + "\\Long Folder Name");
  // Missing paths come back as given.
  EXPECT_EQ(LongPathName(base + "\\missing\\x"), base + "\\missing\\x");
  EXPECT_EQ(NormalizeFolder(base + "\\missing\\"), base + "\\missing\\");
}

TEST(PathNames, DrivesAndEmptyPaths) {
  EXPECT_EQ(LongPathName("c:"), "C:");
  EXPECT_EQ(NormalizeFolder(""), "");
  EXPECT_EQ(NormalizeFolder(std::string("\0abc", 4)), "");
  EXPECT_EQ(NormalizeFolder("\\"), "\\");
  EXPECT_EQ(LongPathName("relative\\path"), "relative\\path");
}

}  // namespace
}  // namespace orvo
