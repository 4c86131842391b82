// The variable map's own check, its helpers and its name table.
#include "state/engine/variable_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace orvo {
namespace {

// Each pair in names is a first index and a length, so {5, 5} covers 5 to 9.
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

// In a bank of 10, {5, 5} ends at index 9 and fits, while {5, 6} would reach 10 and is refused.
// Touching ranges are fine: 0 to 4 and 5 to 9 share nothing. An empty range is refused even though
// it overlaps nothing.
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

// These are checked at compile time, so a shifted layout stops the build. Indices 200 to 455 are
// 256 entries, eight for each of the 32 objects.
static_assert(S::Object(0, ObjectField::layer) == 200);
static_assert(S::Object(31, ObjectField::count - 1) == 455);
static_assert(S::SpriteX(kPositionTableSize) == S::spriteXTable + kPositionTableSize);
static_assert(G::FixedVolume(FixedVolume::fifth) == G::fixedVolumes + kFixedVolumeCount - 1);
static_assert(G::SlotOfVolume(G::SlotVolume(9)) == 9);

// The name table comes from the same list as the names.
template <size_t N>
int FirstOf(const std::array<NamedIndices, N>& table, std::string_view name) {
  for (const NamedIndices& n : table)
    if (n.name == name) return n.first;
  // No index is negative, so -1 can stand for a name that is not in the table.
  return -1;
}

TEST(VariableMapTest, TheNameTableNamesEveryIndexByItsName) {
  EXPECT_EQ(FirstOf(kNamedS, "playContext"), S::playContext);
  EXPECT_EQ(FirstOf(kNamedS, "savedResumeLine"), S::savedResumeLine);
  EXPECT_EQ(FirstOf(kNamedG, "fixedVolumes"), G::fixedVolumes);
  EXPECT_EQ(FirstOf(kNamedS, "noSuchName"), -1);
  std::set<std::string_view> names;
  // insert reports false in second when the name is already in the set, which makes a duplicate
  // name fail here.
  for (const NamedIndices& n : kNamedS) EXPECT_TRUE(names.insert(n.name).second) << n.name;
}

}  // namespace
}  // namespace orvo
