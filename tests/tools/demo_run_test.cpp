// The demo played from its first frame to its end, once for each ending:
// clicks on the message at a steady pace, the choice and the town map
// answered where the state file shows them, a state file every few
// frames. Every page of text must appear in order, in its script and line,
// and the run must end where the demo's last line waits. The hill ending's
// playthrough quick-saves at the choice: it is the run the quick-save tests
// compare a quick load with.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "demo_play.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

// The pages every playthrough shows up to the choice.
const std::vector<Page> kStory = {
    {"SCENE01", 0, "おはよう、湊。今日は天気がいいね。"},
    {"SCENE01", 0, "うん。こんな日は、海まで散歩に行きたくなるな。"},
    {"SCENE01", 0, "じゃあ決まり！　お弁当はわたしが作るね。"},
    {"SCENE01", 0, "……本当に？　前みたいに大失敗しないでよ。"},
    {"SCENE01", 0, "ちょっと待って。……あれは一度だけだもん。"},
    {"SCENE01", 0, "ただいま……ちょっと寒いね。外はもう雪みたい。"},
    {"SCENE01", 0, "また明日ね。"},
    {"SCENE01", 0,
     "その夜、ふたりは小さな約束を交わした。\n夏が終わる前に、もう一度あの海へ行こう、と。\n"
     "窓の外で、星がひとつ青く流れていった。"},
    {"SCENE02", 0, "ねえ、湊。今度の日曜日、どこへ行こうか？"},
};

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(ORVO_DEMO_GAME) / "ov_scr.ovd")) GTEST_SKIP() << "no demo built";
  }
};

// The lines of a demo script's source.
std::vector<std::string> SourceLines(const std::string& script) {
  const auto bytes = ReadFile(fs::path(ORVO_SOURCE_DIR) / "demo" / "scripts" / (script + ".S"));
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The 0-based line of the script's source that begins with the page's
// first four characters (every page of the demo begins with plain text).
int SourceLine(const Page& page) {
  size_t end = 0;
  for (int chars = 0; chars < 4 && end < page.message.size(); ++chars) {
    ++end;
    while (end < page.message.size() && (page.message[end] & 0xC0) == 0x80) ++end;
  }
  const std::string head = page.message.substr(0, end);
  const auto bytes =
      ReadFile(fs::path(ORVO_SOURCE_DIR) / "demo" / "scripts" / (page.script + ".S"));
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  for (int n = 0; std::getline(in, line); ++n)
    if (line.rfind(head, 0) == 0) return n;
  return -1;
}

// The 0-based line the script stands at while the click wait after the
// demo's last label holds: the `@GO` after it runs next.
int FinalWaitLine(const std::string& script) {
  const std::vector<std::string> lines = SourceLines(script);
  for (size_t n = 0; n < lines.size(); ++n)
    if (lines[n] == ":the_end") return static_cast<int>(n) + 2;
  return -1;
}

// The pages in order, each in its script; the line reached while a page
// waits is its text's line or one of the next three (its wait, the lines
// of a page of several rows).
void ExpectPages(const Playthrough& p, const std::vector<Page>& ending) {
  std::vector<Page> expected = kStory;
  expected.insert(expected.end(), ending.begin(), ending.end());
  auto withoutLines = [](std::vector<Page> pages) {
    for (Page& page : pages) page.line = 0;
    return pages;
  };
  ASSERT_EQ(withoutLines(p.pages), withoutLines(expected));
  for (const Page& page : p.pages) {
    const int source = SourceLine(page);
    EXPECT_GE(source, 0) << page;
    EXPECT_GE(page.line, source) << page;
    EXPECT_LE(page.line, source + 3) << page;
  }
}

// The choice shows two buttons (the third is hidden in this mood) and the
// town map two spots, the station and the park.
void ExpectTwo(int mode, const std::vector<ChoiceButton>& b) {
  ASSERT_EQ(b.size(), 2u) << mode;
  EXPECT_EQ(b[0].text, mode == 2 ? "海へ行こう" : "駅");
  EXPECT_EQ(b[1].text, mode == 2 ? "丘に登ろう" : "公園");
}

// The last line waits for ever on its page: the ending's script, the page,
// the click wait, the variables the choices set.
void ExpectEnd(const std::string& end, const char* script, const char* background, int place,
               int meet) {
  EXPECT_EQ(IntField(end, "gameMode"), 1) << end;
  EXPECT_EQ(StringField(end, "script"), script);
  EXPECT_EQ(IntField(end, "line"), FinalWaitLine(script));
  EXPECT_EQ(IntField(end, "waitState"), 2);
  EXPECT_EQ(StringField(end, "background"), background);
  EXPECT_EQ(VarOf(end, "V12"), place);  // #PLACE
  EXPECT_EQ(VarOf(end, "V13"), meet);   // #MEET
  EXPECT_NE(end.find("\"choices\": []"), std::string::npos);
  EXPECT_NE(end.find("\"errors\": []"), std::string::npos) << end;
}

TEST_F(DemoRun, TheHillEndingAfterTheSecondChoiceAndThePark) {
  const Playthrough p = PlayToTheEnd(
      [](int mode, const std::vector<ChoiceButton>& b, int f) {
        ExpectTwo(mode, b);
        return HillAnswer(mode, b, f);
      },
      {nullptr, QuickSaveAtTheChoice()});
  ExpectPages(p, {{"SCENE02", 0, "丘に登ろう。町がぜんぶ見えるよ。"},
                  {"SCENE02", 0, "待ち合わせはどこにする？"},
                  {"END_HILL", 0, "公園に集合して、夕方から登ろう。"},
                  {"END_HILL", 0, "うん。丘の上なら、星もきっときれいだね。"},
                  {"END_HILL", 0, "星の約束 ―― おしまい"}});
  EXPECT_EQ(p.scripts, (std::vector<std::string>{"_START", "SCENE01", "SCENE02", "END_HILL"}));
  ExpectEnd(p.end, "END_HILL", "BG_NIGHT", 2, 2);
}

TEST_F(DemoRun, TheSeaEndingAfterCancellingAndTheStation) {
  const Playthrough p = PlayToTheEnd([](int mode, const std::vector<ChoiceButton>& b, int f) {
    ExpectTwo(mode, b);
    return SeaAnswer(mode, b, f);
  });
  ExpectPages(p, {{"SCENE02", 0, "……遥が決めていいよ。"},
                  {"SCENE02", 0, "じゃあ、海！"},
                  {"SCENE02", 0, "待ち合わせはどこにする？"},
                  {"END_SEA", 0, "日曜日の朝、駅で待ってるね。"},
                  {"END_SEA", 0, "うん。……海、楽しみだな。"},
                  {"END_SEA", 0, "夏の約束 ―― おしまい"}});
  EXPECT_EQ(p.scripts, (std::vector<std::string>{"_START", "SCENE01", "SCENE02", "END_SEA"}));
  ExpectEnd(p.end, "END_SEA", "BG_SKY", 1, 1);
}

}  // namespace
}  // namespace orvo::test
