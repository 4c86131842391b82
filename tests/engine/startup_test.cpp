// The start-up notice's geometry and drawing, and the start-up log.
#include <gtest/gtest.h>

#include "engine/lifecycle.h"
#include "engine/startup_log.h"
#include "engine/startup_notice.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/fonts/fonts.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "support/test_support.h"

namespace orvo {
namespace {

TEST(StartupNotice, SplitsIntoAtMostFiveLines) {
  EXPECT_EQ(SplitNoticeLines("one"), (std::vector<std::string>{"one"}));
  EXPECT_EQ(SplitNoticeLines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitNoticeLines("1\n2\n3\n4\n5\n6"),
            (std::vector<std::string>{"1", "2", "3", "4", "5\n6"}));
}

struct LayoutCase {
  int lines, widest;
  int boxX1, boxY1, boxX2, boxY2;
  std::vector<int> tops;
};

class NoticeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NoticeLayoutTest, BoxAroundTheCentre) {
  const LayoutCase& c = GetParam();
  const NoticeLayout l = LayOutNotice(640, 480, c.widest, c.lines);
  EXPECT_EQ(l.boxX1, c.boxX1);
  EXPECT_EQ(l.boxY1, c.boxY1);
  EXPECT_EQ(l.boxX2, c.boxX2);
  EXPECT_EQ(l.boxY2, c.boxY2);
  EXPECT_EQ(l.centreX, 320);
  EXPECT_EQ(l.lineTops, c.tops);
}

// Two lines: the box runs from gameHeight / 2 - 60 to gameHeight / 2 + 80.
INSTANTIATE_TEST_SUITE_P(Lines, NoticeLayoutTest,
                         ::testing::Values(LayoutCase{1, 200, 170, 195, 470, 305, {225}},
                                           LayoutCase{2, 300, 120, 180, 520, 320, {210, 240}}));

// The notice is drawn into the frame: a grey box and white text in it.
TEST(StartupNotice, DrawsTheBoxAndAnswersWithoutInput) {
  ResetAtStartup();
  platform::UseBackend(platform::FindBackend("headless"));
  platform::ResetHeadless();
  ScreenInfo.gameWidth = 320;
  ScreenInfo.gameHeight = 240;
  platform::SetFrameSize(320, 240);
  ShowStartupNotice(platform::Utf8ToCp932("起動に必要なファイルがみつかりません。").value());
  const platform::SoftImage& frame = platform::Frame();
  auto at = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y * 320 + x)]; };
  EXPECT_EQ(at(2, 2), 0xFF000000u);                    // cleared outside the box
  EXPECT_EQ(at(160, 120 - 30 - 15 + 2), 0xFF808080u);  // the box's top edge
  int white = 0;
  for (int x = 0; x < 320; ++x)
    for (int y = 105; y < 135; ++y) white += at(x, y) == 0xFFFFFFFFu;
  // The line's glyphs, where a Japanese font is installed.
  if (platform::ListJapaneseFonts().empty()) GTEST_SKIP() << "no Japanese font";
  EXPECT_GT(white, 20);
}

TEST(StartupLog, WrittenAfterEveryLineOnlyWhenOn) {
  const auto dir = test::ScratchDir();
  platform::SetGameFolder(dir);
  const auto file = dir / std::string(kStartupLogFile);
  BeginStartupLog(false);
  LogStartup("A");
  EXPECT_FALSE(std::filesystem::exists(file));
  BeginStartupLog(true);
  LogStartup(platform::Utf8ToCp932("初期化開始").value());
  LogStartup("FAT");
  const auto bytes = test::ReadFile(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "初期化開始\nFAT\n");
  EndStartupLog();
  EXPECT_TRUE(StartupLogLines().empty());
  LogStartup("after");  // the sequence is over: nothing more is written
  EXPECT_EQ(test::ReadFile(file).size(), bytes.size());
}

}  // namespace
}  // namespace orvo
