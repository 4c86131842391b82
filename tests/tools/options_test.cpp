// The sub-commands' one option reader: values, switches, positional words
// and the first usage error.
#include "tools/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvo {
namespace {

// One command line and what must come of it. With an error set, the fields after it are not
// compared.
struct OptionCase {
  const char* label;
  std::vector<std::string> args;
  std::string error;
  std::vector<std::string> positional;
  std::string out;
  bool fast;
};

class ToolOptionsTest : public ::testing::TestWithParam<OptionCase> {};

// Handlers write to the locals by reference, so the checks see what the reader passed on.
TEST_P(ToolOptionsTest, ReadsOptionsAndWords) {
  const OptionCase& c = GetParam();
  std::string out;
  bool fast = false;
  // Each handler returns an empty string to accept a value or the error text to refuse it. The
  // comma expressions assign first, then return the empty string.
  const ToolOption options[] = {
      {"--out", true, [&](const std::string& v) { return out = v, std::string(); }},
      {"--level", true,
       [](const std::string& v) { return v == "1" ? std::string() : "bad level " + v; },
       "--level needs 1"},
      {"--fast", false, [&](const std::string&) { return fast = true, std::string(); }},
  };
  std::vector<std::string> positional;
  EXPECT_EQ(ReadToolOptions(c.args, options, &positional), c.error) << c.label;
  // What was read before an error is left unchecked: "a" before --slow is not expected in the
  // words.
  if (!c.error.empty()) return;
  EXPECT_EQ(positional, c.positional) << c.label;
  EXPECT_EQ(out, c.out) << c.label;
  EXPECT_EQ(fast, c.fast) << c.label;
}

// Cases are only numbered in the test names, so the label printed on failure tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolOptionsTest,
    ::testing::Values(
        OptionCase{
            "words around options", {"a", "--out", "o", "b", "--fast"}, "", {"a", "b"}, "o", true},
        OptionCase{"a value may start with a dash", {"--out", "-x"}, "", {}, "-x", false},
        OptionCase{"a lone dash is a word", {"-"}, "", {"-"}, "", false},
        OptionCase{"unknown option", {"a", "--slow"}, "unknown option --slow", {}, "", false},
        OptionCase{"missing value", {"--out"}, "--out needs a value", {}, "", false},
        OptionCase{"its own missing message", {"--level"}, "--level needs 1", {}, "", false},
        OptionCase{"a refused value", {"--level", "2"}, "bad level 2", {}, "", false}));

}  // namespace
}  // namespace orvo
