// The process's clock since its start and its peak memory, read from /proc.
#include "platform/os/process_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orvo::platform {
namespace {

TEST(ProcessClock, CountsFromTheProcessStart) {
  const double first = MsSinceProcessStart();
  // A field read off by one would give a page-fault count or a priority.
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 3600.0 * 1000.0);
  EXPECT_GE(MsSinceProcessStart(), first);
}

TEST(ProcessClock, PeakResidentGrowsWithTouchedMemory) {
  const int64_t before = PeakResidentKiB();
  ASSERT_GT(before, 0);
  constexpr size_t kBytes = 48u << 20;
  std::vector<char> block(kBytes);
  std::memset(block.data(), 1, block.size());
  EXPECT_GE(PeakResidentKiB(), before + static_cast<int64_t>(kBytes / 1024 / 2));
  EXPECT_EQ(block[kBytes - 1], 1);
}

struct RequestCase {
  const char* name;
  const char* value;  // nullptr: unset
  bool requested;
};

class TimingsRequest : public ::testing::TestWithParam<RequestCase> {
 protected:
  void TearDown() override { unsetenv("ORVO_TIMINGS"); }
};

TEST_P(TimingsRequest, OnlyANonZeroValueAsks) {
  if (GetParam().value)
    setenv("ORVO_TIMINGS", GetParam().value, 1);
  else
    unsetenv("ORVO_TIMINGS");
  EXPECT_EQ(StartupTimingsRequested(), GetParam().requested);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TimingsRequest,
    ::testing::Values(RequestCase{"Unset", nullptr, false}, RequestCase{"Empty", "", false},
                      RequestCase{"Zero", "0", false}, RequestCase{"One", "1", true},
                      RequestCase{"LaunchMoment", "1766000000123456789", true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvo::platform
