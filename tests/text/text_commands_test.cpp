// The text commands through the command table, compiled from script lines.
#include "text/text_commands.h"
#include "graphics/makescr.h"
#include "script/commands.h"
#include "text/upcalls.h"
#include "text_fixture.h"

namespace orvo {
namespace {

using test::Sj;

class TextCommands : public test::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    ResetCommandTable();
    InstallTextCommands();
    Registry.names = {Sj("遥"), Sj("湊"), "", ""};
  }
};

TEST_F(TextCommands, MessageLineShowsTheTextWithTheNamesPutIn) {
  EXPECT_EQ(RunLine(Sj("＄１、おはよう")), StepEnd::Next);
  EXPECT_EQ(PageText(), Sj("湊、おはよう"));
  EXPECT_EQ(MessageState.typing, 1);
  // While skipping the next instruction runs at once.
  MessageState.skip = 1;
  EXPECT_EQ(RunLine("b"), StepEnd::Extra);
}

TEST_F(TextCommands, WindowShownSetDirectlyCarriesItsFadeValue) {
  RunLine("@TW_SET 1");
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 1);
  EXPECT_EQ(WindowFade.value, 65535);
  RunLine("@TW_SET 0");
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(WindowFade.value, 0);
  OpenWindow(600);  // fades in from nothing
  EXPECT_EQ(WindowFade.step, 65535 / 10);
}

TEST_F(TextCommands, NameLinesSetTheSpeaker) {
  EXPECT_EQ(RunLine(">$0"), StepEnd::Next);
  EXPECT_EQ(SpeakerName.text, Sj("遥"));
  EXPECT_EQ(SpeakerName.recorded, Sj("遥"));
  EXPECT_EQ(SpeakerName.state, NameState::Shown);
  EXPECT_EQ(RunLine(Sj(">謎の声")), StepEnd::Next);
  EXPECT_EQ(SpeakerName.text, Sj("謎の声"));
}

TEST_F(TextCommands, WaitsSetTheWaitStateAndTheAutoCountdown) {
  MessageState.autoMode = 2;
  EXPECT_EQ(RunLine("="), StepEnd::Stop);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
  EXPECT_EQ(MessageState.autoCountdown, (20 / 15 + 5) * 3);

  MessageState.autoCountdown = 0;
  GameState.waitState = WaitState::Running;
  EXPECT_EQ(RunLine("@CLICK"), StepEnd::Stop);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
  EXPECT_EQ(MessageState.autoCountdown, (20 / 15 + 5) * 3);

  // The page wait counts the page's length in text-wait modes 1 and 2.
  Config.textWaitMode = 1;
  MessageState.autoCountdown = 0;
  ShowMessage(std::string(45, 'a'), 0xFFFFFF);
  EXPECT_EQ(RunLine("\\"), StepEnd::Stop);
  EXPECT_EQ(GameState.waitState, WaitState::MessageClick);
  EXPECT_EQ(MessageState.autoCountdown, (45 / 15 + 5) * 3);
  EXPECT_EQ(MessagePage.lengthSinceWait, 0);
}

TEST_F(TextCommands, WindowCommands) {
  SystemFlags[S::messageWindowShown] = 0;
  EXPECT_EQ(RunLine("@WIN_OPEN 600"), StepEnd::Stop);
  EXPECT_EQ(WindowFade.framesLeft, 10);
  EXPECT_EQ(RunLine("@TW_SET 1"), StepEnd::Next);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 1);
  EXPECT_EQ(RunLine("@WIN_CLOSE 0"), StepEnd::Stop);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(RunLine("@TW_MODE 1"), StepEnd::Next);
  EXPECT_EQ(MessageWindow.type, 1);
  test::Pictures["TW_X"] = test::SolidImage(200, 50, 0xFF00FF00u);
  EXPECT_EQ(RunLine("@CHG_TW TW_X,1,2,3,4,5,6,7,8,9,10"), StepEnd::Next);
  EXPECT_EQ(MessageWindow.type, 2);
  EXPECT_EQ(MessageWindow.customPicture, "TW_X");
  EXPECT_EQ(SystemFlags[S::windowX], 1);
  EXPECT_EQ(SystemFlags[S::namePlateX], 7);
  EXPECT_EQ(SystemFlags[S::waitIconY], 10);
  EXPECT_EQ(MessageWindow.width, 200);
}

// While the staff roll runs, message lines and empty lines go to the roll
// (the names put in), and a message line waits for the roll's next period.
TEST_F(TextCommands, StaffRollTakesMessageAndEmptyLines) {
  static std::vector<std::string> handed;
  handed.clear();
  TextUpcalls.rollLine = [](std::string_view text) { handed.emplace_back(text); };
  EXPECT_EQ(RunLine("\n"), StepEnd::Next);  // outside the roll an empty line does nothing
  EXPECT_TRUE(handed.empty());
  GameState.gameMode = GameMode::StaffRoll;
  EXPECT_EQ(RunLine(Sj("監督　＄０")), StepEnd::Stop);
  EXPECT_EQ(RunLine("\n"), StepEnd::Next);
  EXPECT_EQ(handed, (std::vector<std::string>{Sj("監督　遥"), ""}));
  EXPECT_EQ(MessagePage.count, 0);  // nothing reaches the page
  EXPECT_TRUE(MessagePage.lines.empty());
}

TEST_F(TextCommands, ClsClosesThePage) {
  ShowMessage("a", 0xFFFFFF);
  EXPECT_EQ(RunLine("@CLS"), StepEnd::Stop);
  EXPECT_EQ(MessagePage.count, 0);
  EXPECT_EQ(MessageState.typing, 0);
}

}  // namespace
}  // namespace orvo
