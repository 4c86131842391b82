// The demo's quick save end to end: a run plays to the first choice,
// quick-saves with S and ends; a second run of the same save folder
// quick-loads with L and, with the same clicks and answers after that
// point, stands at the same choice and ends in the same state as a run
// that never stopped. Each branch can be taken after the load, and the
// messages read in one run show as read in the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "demo_play.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLoadKey = 10;  // the resumed run quick-loads here
// The quick save is made this long after the state that first shows the
// choice, before the answer at kAnswerAfter.
constexpr int kSaveAfter = 15;

// The "choices" entry of a state, as written.
std::string ChoicesEntry(const std::string& state) {
  const size_t at = state.find("\"choices\": [");
  return at == std::string::npos ? std::string() : state.substr(at, state.find(']', at) - at + 1);
}

// The frame of the first state that shows the choice, on message clicks
// alone.
int ChoiceFrame() {
  const Play play = RunDemo(NewDemo(), MessageClicks(20), kMaxFrames);
  for (size_t i = 0; i < play.states.size(); ++i)
    if (IntField(play.states[i], "gameMode") == 2) return static_cast<int>(i) * kStateEvery;
  ADD_FAILURE() << "the choice never opened";
  return 0;
}

// The message clicks before `frame` and the S key at it.
std::string ClicksThenSave(int frame) {
  std::string events;
  for (int f = 20; f < frame; f += kClickEvery) events += std::to_string(f) + " click 100 100\n";
  return events + std::to_string(frame) + " key S\n";
}

// The first message click at or after `frame` in a run from the start.
int FirstClickFrom(int frame) {
  int f = 20;
  while (f < frame) f += kClickEvery;
  return f;
}

struct Branch {
  const char* name;
  Answer answer;
  std::vector<std::string> lines;  // UTF-8, in order
  const char* endScript;
};

const Branch kHill = {"Hill",
                      [](int, const std::vector<ChoiceButton>& b, int f) {
                        return b.size() < 2 ? std::string() : ClickOn(b[1], f);
                      },
                      {"丘に登ろう。町がぜんぶ見えるよ。", "公園に集合して、夕方から登ろう。",
                       "星の約束 ―― おしまい"},
                      "END_HILL"};

const Branch kSea = {
    "Sea",
    [](int mode, const std::vector<ChoiceButton>& b, int f) {
      if (mode == 2) return std::to_string(f) + " rclick 100 100\n";
      return b.empty() ? std::string() : ClickOn(b[0], f);
    },
    {"……遥が決めていいよ。", "日曜日の朝、駅で待ってるね。", "夏の約束 ―― おしまい"},
    "END_SEA"};

class DemoSaveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(ORVO_DEMO_GAME) / "ov_scr.ovd")) GTEST_SKIP() << "no demo built";
    choice_ = ChoiceFrame();
    saveFrame_ = choice_ + kSaveAfter;
  }

  // A demo copy quick-saved at the choice by a run that then ended.
  fs::path SavedAtTheChoice() const {
    const fs::path game = NewDemo();
    const Play play = RunDemo(game, ClicksThenSave(saveFrame_), saveFrame_ + 2 * kStateEvery);
    EXPECT_TRUE(fs::exists(game / "save" / "save91.sav"));
    EXPECT_EQ(IntField(play.last, "gameMode"), 2) << play.last;
    return game;
  }

  // Plays on after a quick load in `game`, with the clicks a run from the
  // start makes after the save, moved to the load.
  Playthrough Resume(const fs::path& game, const Answer& answer) const {
    return PlayToTheEnd(answer, {game, std::to_string(kLoadKey) + " key L\n",
                                 FirstClickFrom(saveFrame_) - saveFrame_ + kLoadKey});
  }

  int choice_ = 0, saveFrame_ = 0;
};

TEST_F(DemoSaveRun, AQuickLoadReachesTheChoiceAndTheEndOfARunThatNeverStopped) {
  const Playthrough whole =
      PlayToTheEnd(kHill.answer, {NewDemo(), std::to_string(saveFrame_) + " key S\n"});
  const Playthrough resumed = Resume(SavedAtTheChoice(), kHill.answer);

  const std::string& wholeAtChoice = whole.play.states[(choice_ + 2 * kStateEvery) / kStateEvery];
  const std::string& resumedAtChoice =
      resumed.play.states[(kLoadKey + 2 * kStateEvery) / kStateEvery];
  ASSERT_EQ(IntField(wholeAtChoice, "gameMode"), 2) << wholeAtChoice;
  EXPECT_EQ(IntField(resumedAtChoice, "gameMode"), 2) << resumedAtChoice;
  EXPECT_EQ(ChoicesOf(resumedAtChoice).size(), 2u) << resumedAtChoice;
  EXPECT_EQ(ChoicesEntry(resumedAtChoice), ChoicesEntry(wholeAtChoice));
  EXPECT_EQ(StringField(resumedAtChoice, "message"), StringField(wholeAtChoice, "message"));

  EXPECT_EQ(StringField(whole.end, "script"), kHill.endScript);
  EXPECT_EQ(StateWithoutFrame(resumed.end), StateWithoutFrame(whole.end));
}

class DemoSaveBranch : public DemoSaveRun, public ::testing::WithParamInterface<Branch> {};

TEST_P(DemoSaveBranch, EachBranchIsTakenAfterTheQuickLoad) {
  const Branch& branch = GetParam();
  const Playthrough resumed = Resume(SavedAtTheChoice(), branch.answer);
  std::vector<std::string> messages;
  for (const Page& page : resumed.pages) messages.push_back(page.message);
  auto at = messages.begin();
  for (const std::string& line : branch.lines) {
    at = std::find(at, messages.end(), line);
    EXPECT_NE(at, messages.end()) << line;
  }
  EXPECT_EQ(StringField(resumed.end, "script"), branch.endScript);
  EXPECT_NE(resumed.end.find("\"errors\": []"), std::string::npos) << resumed.end;
}

INSTANTIATE_TEST_SUITE_P(Branches, DemoSaveBranch, ::testing::Values(kHill, kSea),
                         [](const ::testing::TestParamInfo<Branch>& c) {
                           return std::string(c.param.name);
                         });

// The state at the first page of the story, in two runs of one save folder.
TEST_F(DemoSaveRun, AMessageReadInOneRunShowsAsReadInTheNext) {
  const fs::path game = NewDemo();
  const std::string clicks = MessageClicks(20);
  const int frames = choice_;
  const Play first = RunDemo(game, clicks, frames);
  const Play second = RunDemo(game, clicks, frames);
  int checked = 0;
  for (size_t i = 0; i < first.states.size(); ++i) {
    if (StringField(first.states[i], "script") != "SCENE01" ||
        StringField(first.states[i], "message").empty() ||
        StringField(first.states[i], "message") == "?")
      continue;
    EXPECT_EQ(VarOf(first.states[i], "S809"), 0) << first.states[i];
    EXPECT_EQ(VarOf(second.states[i], "S809"), 1) << second.states[i];
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace orvo::test
