// The demo played from its first frame to its end, once for each ending:
// clicks on the message at a steady pace, the choice and the town map
// answered where the state file shows them, a state file every few
// frames. Every page of text must appear in order, in its script and line,
// and the run must end where the demo's last line waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "choice_view.h"
#include "game_fixture.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStateEvery = 10;
constexpr int kClickEvery = 40;   // message clicks, away from every button and spot
constexpr int kAnswerAfter = 30;  // frames from a screen's opening to its answer
constexpr int kMaxFrames = 2200;  // the demo ends by frame 1700

struct Page {
  std::string script;
  int line;             // observed; 0 in the expected pages
  std::string message;  // UTF-8, rows joined by "\n"
  bool operator==(const Page&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Page& p) {
  return out << "{\"" << p.script << "\", " << p.line << ", \"" << p.message << "\"}";
}

std::string Unescape(const std::string& json) {
  std::string out;
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\' || i + 1 == json.size()) {
      out += json[i];
      continue;
    }
    const char c = json[++i];
    out += c == 'n' ? '\n' : c;
  }
  return out;
}

struct Play {
  std::vector<std::string> states;  // one every kStateEvery frames
  std::string last;                 // the state of the last frame
};

// Runs the demo (a copy of it, so that nothing is written into the build)
// with the events for `frames` frames.
Play RunDemo(const fs::path& game, const std::string& events, int frames) {
  const fs::path dir = game.parent_path();
  WriteText(dir / "input.txt", events);
  std::vector<std::string> args = {"run",
                                   game.string(),
                                   "--headless",
                                   "--frames",
                                   std::to_string(frames),
                                   "--input",
                                   (dir / "input.txt").string()};
  for (int f = 0; f < frames; f += kStateEvery)
    args.insert(args.end(), {"--state", std::to_string(f) + ":" +
                                            (dir / (std::to_string(f) + ".json")).string()});
  args.insert(args.end(),
              {"--state", std::to_string(frames - 1) + ":" + (dir / "last.json").string()});
  std::string out;
  EXPECT_EQ(RunOrvo(args, &out), 0) << out;
  Play play;
  for (int f = 0; f < frames; f += kStateEvery) {
    const auto bytes = ReadFile(dir / (std::to_string(f) + ".json"));
    play.states.emplace_back(bytes.begin(), bytes.end());
  }
  const auto bytes = ReadFile(dir / "last.json");
  play.last.assign(bytes.begin(), bytes.end());
  return play;
}

// How the player answers an open screen: the input lines for a screen that
// opened (its buttons or spots from the state file) at `frame`.
using Answer =
    std::function<std::string(int gameMode, const std::vector<ChoiceButton>&, int frame)>;

std::string ClickOn(const ChoiceButton& b, int frame) {
  const std::string at = std::to_string(b.centreX()) + " " + std::to_string(b.centreY());
  return std::to_string(frame) + " move " + at + "\n" + std::to_string(frame + 1) + " click " + at +
         "\n";
}

struct Playthrough {
  std::vector<Page> pages;
  std::vector<std::string> scripts;
  std::string end;
};

// Plays to the end: every run goes on from the start with the answers
// known so far, until no screen waits for one.
Playthrough PlayToTheEnd(const Answer& answer) {
  const fs::path dir = ScratchDir();
  const fs::path game = dir / "demo";
  fs::copy(ORVO_DEMO_GAME, game, fs::copy_options::recursive);
  std::string answers;
  int answered = 0;  // the frame after which screens are still open
  Play play;
  for (int round = 0; round < 4; ++round) {
    std::string events;
    for (int f = 20; f < kMaxFrames; f += kClickEvery)
      events += std::to_string(f) + " click 100 100\n";
    play = RunDemo(game, events + answers, kMaxFrames);
    bool asked = false;
    for (size_t i = static_cast<size_t>(answered / kStateEvery); i < play.states.size(); ++i) {
      const int mode = IntField(play.states[i], "gameMode");
      if (mode != 2 && mode != 3) continue;
      const int frame = static_cast<int>(i) * kStateEvery + kAnswerAfter;
      answers += answer(mode, ChoicesOf(play.states[i]), frame);
      answered = frame + 2 * kStateEvery;
      asked = true;
      break;
    }
    if (!asked) break;
  }
  Playthrough p;
  for (const std::string& s : play.states) {
    const std::string script = StringField(s, "script");
    if (p.scripts.empty() || p.scripts.back() != script) p.scripts.push_back(script);
    const Page page{script, IntField(s, "line"), Unescape(StringField(s, "message"))};
    if (!page.message.empty() && (p.pages.empty() || !(p.pages.back() == page)))
      p.pages.push_back(page);
  }
  p.end = play.last;
  return p;
}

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
  const Playthrough p = PlayToTheEnd([](int mode, const std::vector<ChoiceButton>& b, int f) {
    ExpectTwo(mode, b);
    return b.size() < 2 ? std::string() : ClickOn(b[1], f);
  });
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
    if (mode == 2) return std::to_string(f) + " rclick 100 100\n";
    return b.empty() ? std::string() : ClickOn(b[0], f);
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
