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

// The "choices" entry of a state, as written.
std::string ChoicesEntry(const std::string& state) {
  const size_t at = state.find("\"choices\": [");
  return at == std::string::npos ? std::string() : state.substr(at, state.find(']', at) - at + 1);
}

// The message clicks before `frame` and the S key at it.
std::string ClicksThenSave(int frame) {
  std::string events;
  for (int f = kFirstClick; f < frame; f += kClickEvery)
    events += std::to_string(f) + " click 100 100\n";
  return events + std::to_string(frame) + " key S\n";
}

// The first message click at or after `frame` in a run from the start.
int FirstClickFrom(int frame) {
  int f = kFirstClick;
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
                      HillAnswer,
                      {"丘に登ろう。町がぜんぶ見えるよ。", "公園に集合して、夕方から登ろう。",
                       "星の約束 ―― おしまい"},
                      "END_HILL"};

const Branch kSea = {
    "Sea",
    SeaAnswer,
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
  const Play& SavedAtTheChoice() const {
    const Play& play = RunDemo(nullptr, ClicksThenSave(saveFrame_), saveFrame_ + 2 * kStateEvery);
    EXPECT_TRUE(fs::exists(play.game / "save" / "save91.sav"));
    EXPECT_EQ(IntField(play.last, "gameMode"), 2) << play.last;
    return play;
  }

  // Plays on after a quick load in the folder `saved` left, with the clicks
  // a run from the start makes after the save, moved to the load.
  Playthrough Resume(const Play& saved, const Answer& answer) const {
    return PlayToTheEnd(answer, {&saved, std::to_string(kLoadKey) + " key L\n",
                                 FirstClickFrom(saveFrame_) - saveFrame_ + kLoadKey});
  }

  int choice_ = 0, saveFrame_ = 0;
};

// The whole run is the hill ending's playthrough of the demo's story test.
TEST_F(DemoSaveRun, AQuickLoadReachesTheChoiceAndTheEndOfARunThatNeverStopped) {
  const Playthrough whole = PlayToTheEnd(kHill.answer, {nullptr, QuickSaveAtTheChoice()});
  const Playthrough resumed = Resume(SavedAtTheChoice(), kHill.answer);

  const std::string& wholeAtChoice = whole.play->states[(choice_ + 2 * kStateEvery) / kStateEvery];
  const std::string& resumedAtChoice =
      resumed.play->states[(kLoadKey + 2 * kStateEvery) / kStateEvery];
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

// The state at the first pages of the story, in two runs of one save
// folder: the first run is the one that found the choice, the second plays
// up to the choice.
TEST_F(DemoSaveRun, AMessageReadInOneRunShowsAsReadInTheNext) {
  const Play& first = ClicksOnly();
  const Play& second = RunDemo(&first, MessageClicks(kFirstClick), choice_);
  ASSERT_LE(second.states.size(), first.states.size());
  int checked = 0;
  for (size_t i = 0; i < second.states.size(); ++i) {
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
