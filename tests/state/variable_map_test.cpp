// The variable map's own check, and that its tables list every name.
#include "engine/state/variable_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace orvo {
namespace {

struct OverlapCase {
  const char* label;
  std::array<NamedIndices, 2> names;
  int bankSize;
  bool once;
};

class NamedOnceTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(NamedOnceTest, RefusesAnIndexNamedTwiceOrOutsideTheBank) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(EachIndexNamedOnce(c.names, c.bankSize), c.once) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedOnceTest,
    ::testing::Values(OverlapCase{"two single indices", {{{3, 1}, {4, 1}}}, 10, true},
                      OverlapCase{"one index twice", {{{3, 1}, {3, 1}}}, 10, false},
                      OverlapCase{"ranges side by side", {{{0, 5}, {5, 5}}}, 10, true},
                      OverlapCase{"last entry of a range", {{{0, 5}, {4, 1}}}, 10, false},
                      OverlapCase{"range inside a range", {{{2, 1}, {0, 8}}}, 10, false},
                      OverlapCase{"range ends at the bank end", {{{0, 1}, {5, 5}}}, 10, true},
                      OverlapCase{"range passes the bank end", {{{0, 1}, {5, 6}}}, 10, false},
                      OverlapCase{"negative index", {{{-1, 1}, {5, 1}}}, 10, false},
                      OverlapCase{"empty range", {{{0, 1}, {5, 0}}}, 10, false}));

static_assert(S::Object(0, ObjectField::layer) == 200);
static_assert(S::Object(31, ObjectField::count - 1) == 455);
static_assert(S::SpriteX(kPositionTableSize) == S::spriteXTable + kPositionTableSize);

// The first capture of every match.
std::set<std::string> Names(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

TEST(VariableMapTest, TablesListEveryName) {
  std::ifstream in(ORVO_SOURCE_DIR "/src/engine/state/variable_map.h");
  ASSERT_TRUE(in) << "variable_map.h not found";
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  for (const std::string bank : {"S", "G"}) {
    const size_t begin = header.find("namespace " + bank + " {");
    const size_t end = header.find("}  // namespace " + bank, begin);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::set<std::string> declared =
        Names(header.substr(begin, end - begin), std::regex(R"(\n  (\w+) = \d+,)"));
    const size_t table = header.find("kNamed" + bank + " = {");
    ASSERT_NE(table, std::string::npos);
    const std::string entries = header.substr(table, header.find("};", table) - table);
    const std::set<std::string> listed =
        Names(entries, std::regex("NamedIndices\\{" + bank + "::(\\w+)"));
    EXPECT_FALSE(declared.empty());
    EXPECT_EQ(declared, listed) << "bank " << bank;
  }
}

}  // namespace
}  // namespace orvo
