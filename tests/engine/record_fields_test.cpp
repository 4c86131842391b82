// A record of function pointers of different types is checked field by
// field, each as its own type.
#include "engine/record_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

struct MixedTable {
  void (*first)() = nullptr;
  int (*second)(int, int) = nullptr;
  bool (*third)(const std::string&) = nullptr;
};

void First() {}
int Second(int a, int b) { return a + b; }
bool Third(const std::string& s) { return s.empty(); }

static_assert(record_fields::Count<MixedTable>() == 3);

TEST(RecordFieldsTest, EveryFieldMustBeSet) {
  MixedTable t{&First, &Second, &Third};
  EXPECT_TRUE(EveryFieldSet(t));
  for (int missing = 0; missing < 3; ++missing) {
    MixedTable u = t;
    if (missing == 0) u.first = nullptr;
    if (missing == 1) u.second = nullptr;
    if (missing == 2) u.third = nullptr;
    EXPECT_FALSE(EveryFieldSet(u)) << "field " << missing;
  }
}

}  // namespace
}  // namespace orvo
