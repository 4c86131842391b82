// The commands that span subsystems, run through the interpreter with every
// subsystem wired: the game reset, title modes, save control, the end of a
// game, the scheduled-action queue, and the commands of screens not built
// yet.
#include "engine/game_commands.h"

#include <gtest/gtest.h>

#include "sequences/roll.h"

#include "engine/lifecycle.h"
#include "fake_backend.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "script/interpreter_asm.h"
#include "script/sync_queue.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "system/confirm_panel.h"

namespace orvo {
namespace {

using test::Assembler;
using test::Bytes;

// Each test starts from a reset engine, a 64 x 48 screen and an empty script library. It assembles
// a small program, Start stores it as MAIN and makes it the running script, and each
// ExecuteInstruction call after that runs one instruction, whose answer the test compares.
class GameCommands : public ::testing::Test {
 protected:
  test::ScriptLibrary library;

  void SetUp() override {
    // The engine keeps its state in globals that outlive a test, so the reset comes first and the
    // sizes, slots and loader of this fixture are set on top of it.
    ResetAtStartup();
    test::UseFakeBackend();
    // Many tests provoke script errors on purpose. Only the echo is switched off: the errors are
    // still collected, as Reported reads them from ScriptErrors(). TearDown switches the echo on
    // again.
    SetScriptErrorEcho(false);
    Config = {};
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    platform::SetFrameSize(64, 48);
    AllocateScriptSlots();
    // The pointer leads to a member of the fixture, which lives only as long as one test, so it is
    // set anew for each test.
    test::ScriptLibrary::active = &library;
    ScriptUpcalls.loadScript = &test::ScriptLibrary::Load;
  }
  void TearDown() override { SetScriptErrorEcho(true); }

  void Start(const Assembler& a) {
    // The image has to be in the library before StartScript asks for it by name. A second Start in
    // the same test replaces MAIN.
    library.scripts["MAIN"] = {a.Image(), 0};
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(StartScript("MAIN"));
  }
  // One command then a stop; the command's answer.
  int RunOne(uint8_t opcode, const Bytes& operands = {}) {
    // The Stop is assembled but not run, since a single instruction is executed; it gives the
    // script a valid place to stand on after the command.
    Assembler a;
    a.Ins(opcode, operands);
    a.Stop();
    Start(a);
    return ExecuteInstruction();
  }
  // Looks for a part of the message in all collected errors, so a case may give just the beginning
  // of a report, and errors that come along with it do no harm.
  static bool Reported(std::string_view text) {
    for (const std::string& e : ScriptErrors())
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

// Puts marks into the configuration, the variables and the flags, then runs the command. The V
// variables must be cleared, the settings copied from Config to the system flags, and the E
// variables left as they were.
TEST_F(GameCommands, GameInitClearsThePlayAndSeedsTheSettings) {
  // Entries 0 and 7 carry colours of their own, so both ends of the eight-entry table are checked:
  // entry 0 must arrive in messageColour and entry 7 in TextColour(7).
  Config.textColours = {0xFF111111, 0xFF222222, 0, 0, 0, 0, 0, 0xFF888888};
  Config.textWindow[0].x = 12;
  Config.textWindow[0].charsPerLine = 26;
  Config.namePlate.offsetY = -30;
  // Option 1 is tied to V40, and its stored value is 3. The same command clears the V variables,
  // so the option has to be written after the clearing; in the other order V40 would read 0
  // instead of 3.
  Config.customOptionVariables[1] = test::V(40);
  Variables.g[G::CustomOption(1)] = 3;
  Variables.v[5] = 9;
  // E variables are single bits: bit 4 set here is what ReadVariable later returns as 1 for E4.
  SetBit(Variables.e.data(), 4, true);
  SystemFlags[S::spriteMotionSet] = 2;
  SaveState.chapterTitle = "OLD";
  EXPECT_EQ(RunOne(Opcode::GameInit), 0);
  EXPECT_EQ(Variables.v[5], 0);
  EXPECT_EQ(ReadVariable(VariableBase::E + 4), 1);  // E belongs to the global data
  // The flags are signed 32-bit numbers and 0xFF111111 is above their maximum, so the flag holds a
  // negative value; without the cast the comparison would mix signed and unsigned.
  EXPECT_EQ(SystemFlags[S::messageColour], static_cast<int32_t>(0xFF111111));
  EXPECT_EQ(SystemFlags[S::TextColour(7)], static_cast<int32_t>(0xFF888888));
  EXPECT_EQ(SystemFlags[S::windowX], 12);
  EXPECT_EQ(SystemFlags[S::charsPerLine], 26);
  EXPECT_EQ(SystemFlags[S::namePlateY], -30);
  EXPECT_EQ(Variables.v[40], 3);
  EXPECT_EQ(SystemFlags[S::spriteMotionSet], 0);
  EXPECT_EQ(SaveState.chapterTitle, "");
  EXPECT_EQ(SystemFlags[S::noSaveExists], 1);
}

// The two numbers are the flags expected after the command. The two bools choose between the value
// set before the command and the cleared one.
struct TitleModeCase {
  const char* name;
  int mode;
  int32_t playContext, saveControl;
  bool gameReset, overlayRemoved;
};

class TitleModes : public GameCommands, public ::testing::WithParamInterface<TitleModeCase> {};

// Starts from values that the command has to change: play context 7 is expected by no case, so a
// mode that forgot to write it would fail. Skipping and the message window must be off after all
// four modes.
TEST_P(TitleModes, SetPlayContextSaveControlAndSkip) {
  const TitleModeCase& c = GetParam();
  ShowOverlay("OFF", -1);
  // The name is written straight into the layer, so no picture called FOG has to exist. Removal
  // shows as the name going back to OFF.
  OverlayLayer.name = "FOG";
  Variables.v[1] = 4;
  MessageState.skip = 1;
  SystemFlags[S::skipHeld] = 1;
  SystemFlags[S::messageWindowShown] = 1;
  SystemFlags[S::playContext] = 7;
  EXPECT_EQ(RunOne(Opcode::TitleMode, {static_cast<uint8_t>(c.mode)}), 0);
  EXPECT_EQ(GameState.titleMode, c.mode);
  EXPECT_EQ(SystemFlags[S::playContext], c.playContext);
  EXPECT_EQ(SystemFlags[S::saveControl], c.saveControl);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(Variables.v[1], c.gameReset ? 0 : 4);
  EXPECT_EQ(OverlayLayer.name, c.overlayRemoved ? "OFF" : "FOG");
}

// The reset and the overlay are independent: mode 0 clears the variables but keeps the overlay,
// mode 2 touches neither, and modes 1 and 3 do both. Only mode 0 gives play context 1.
INSTANTIATE_TEST_SUITE_P(Modes, TitleModes,
                         ::testing::Values(TitleModeCase{"PlayStarts", 0, 1, 0, true, false},
                                           TitleModeCase{"TitleScreen", 1, 0, 1, true, true},
                                           TitleModeCase{"NoGame", 2, 0, 1, false, false},
                                           TitleModeCase{"OwnSequence", 3, 0, 3, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameCommands, SaveControlMarksThePlayStarted) {
  EXPECT_EQ(RunOne(Opcode::SaveCtrl, {2}), 0);
  EXPECT_EQ(GameState.inGame, 1);
  EXPECT_EQ(SystemFlags[S::saveControl], 2);
}

TEST_F(GameCommands, TitleAndThumbnailNamesGoToTheSaveRecord) {
  Assembler a;
  a.Ins(Opcode::Title, a.StrOperand("CHAPTER 2"));
  a.Ins(Opcode::SaveThmb, a.StrOperand("THM_A"));
  // The operand FF FF stands for no string. It must empty the thumbnail name, not leave THM_A from
  // the command before.
  a.Ins(Opcode::SaveThmb, {0xFF, 0xFF});
  a.Stop();
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(SaveState.chapterTitle, "CHAPTER 2");
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(SaveState.thumbnailName, "THM_A");
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(SaveState.thumbnailName, "");
}

// Unlike GameInit this command answers 1, which ends the step. E999 must still read 1 after the
// play has been reset, and the program itself keeps running.
TEST_F(GameCommands, GameClearSetsE999AndResetsThePlay) {
  SystemFlags[S::messageWindowShown] = 1;
  EXPECT_EQ(RunOne(Opcode::GameClr), 1);
  EXPECT_EQ(ReadVariable(VariableBase::E + 999), 1);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(FrameTiming.quitRequested, 0);
}

// EXITGAME asks; only the answer yes ends the run.
TEST_F(GameCommands, ExitGameAsksBeforeEndingTheRun) {
  EXPECT_EQ(RunOne(Opcode::ExitGame), 1);
  EXPECT_EQ(GameState.confirmKind, ConfirmKind::Quit);
  EXPECT_EQ(FrameTiming.quitRequested, 0);
  // The panel opens over a number of drawn frames, so it is drawn that often before the answer is
  // given.
  for (int i = 0; i < kConfirmOpeningFrames; ++i) DrawConfirm();
  // One pixel inside the corner of the yes button. ConfirmClick is told a mouse button and no
  // position, so the pointer is placed and the hover updated before it.
  InputState.mouseX = ConfirmPanel.yesX + 1;
  InputState.mouseY = ConfirmPanel.yesY + 1;
  ConfirmHover();
  ConfirmClick(1);
  EXPECT_EQ(FrameTiming.quitRequested, 1);
  CloseConfirm();
}

TEST_F(GameCommands, ExitReplayOnlyDuringAReplay) {
  // The play context left by the reset is not a replay, so the command does nothing and answers 0.
  // The second RunOne starts MAIN afresh, now with the replay context set.
  EXPECT_EQ(RunOne(Opcode::ExitKaiso), 0);
  SystemFlags[S::playContext] = PlayContext::Replay;
  EXPECT_EQ(RunOne(Opcode::ExitKaiso), 1);
}

struct WebCase {
  const char* name;
  const char* text;
  const char* report;  // "" when nothing is reported
};

class WebCommand : public GameCommands, public ::testing::WithParamInterface<WebCase> {};

TEST_P(WebCommand, RefusesAnythingButWebAddresses) {
  const WebCase& c = GetParam();
  Assembler a;
  // An empty text is passed as the operand for no string, FF FF, and must be accepted without a
  // report.
  a.Ins(Opcode::Web, std::string(c.text).empty() ? Bytes{0xFF, 0xFF} : a.StrOperand(c.text));
  a.Stop();
  Start(a);
  // The answer is 1 whether the text was empty or refused; only the error list tells the two
  // apart.
  EXPECT_EQ(ExecuteInstruction(), 1);
  if (*c.report == 0) {
    EXPECT_TRUE(ScriptErrors().empty());
  } else {
    EXPECT_TRUE(Reported(c.report));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WebCommand,
    ::testing::Values(WebCase{"Empty", "", ""},
                      WebCase{"File", "/etc/passwd", "WEB: only http and https addresses"},
                      WebCase{"Shell", "http://a.example/;rm -rf ~", "WEB: only http and https"},
                      WebCase{"Scheme", "file:///etc/passwd", "WEB: only http and https"}),
    [](const auto& p) { return std::string(p.param.name); });

struct UnbuiltCase {
  const char* name;
  uint8_t opcode;
  Bytes operands;  // str operands are string 0, "NAME"
  int result;
  int32_t stopAfterStep;
  const char* report;
};

class UnbuiltScreens : public GameCommands, public ::testing::WithParamInterface<UnbuiltCase> {};

// Each reports and ends its step as the command does; the script goes on.
TEST_P(UnbuiltScreens, ReportAndEndTheirStep) {
  const UnbuiltCase& c = GetParam();
  Assembler a;
  // Must be the first string added, since the operand bytes 0, 0 of the cases refer to string 0.
  a.Str("NAME");
  a.Ins(c.opcode, c.operands);
  // Stop returns its own address. Finding the program counter there proves that the command read
  // exactly its operands; one byte too few or too many would make the script continue in the
  // middle of an instruction.
  const uint32_t next = a.Stop();
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), c.result);
  EXPECT_EQ(ScriptSlots[0].pc, next);
  EXPECT_EQ(GameState.stopAfterStep, c.stopAfterStep);
  // The text after << is built only when the check fails, and the list may be empty then, hence
  // the test before [0].
  EXPECT_TRUE(Reported(c.report)) << (ScriptErrors().empty() ? "" : ScriptErrors()[0]);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
}

// Manpu and BgAnim answer 0, so the script runs on within the same step, while the others answer
// 1. Anim alone also sets stopAfterStep.
INSTANTIATE_TEST_SUITE_P(
    Commands, UnbuiltScreens,
    ::testing::Values(
        UnbuiltCase{"SetName", Opcode::SetName, {0, 0, 1}, 1, 0, "SETNAME: the name entry"},
        UnbuiltCase{"Map", Opcode::Map, {0, 0}, 1, 0, "MAP: the battle sequence"},
        UnbuiltCase{"SelTree", Opcode::SelTree, {0, 0}, 1, 0, "SELTREE: the selection tree"},
        UnbuiltCase{"Anim", Opcode::Anim, {0, 0}, 1, 1, "ANIM: movie playback"},
        UnbuiltCase{"Manpu", Opcode::Manpu, {0, 0, 1}, 0, 0, "MANPU: manpu effects"},
        UnbuiltCase{"BgAnim", Opcode::BgAnim, {0, 0, 0, 0}, 0, 0, "BG_ANIM: background animation"}),
    [](const auto& p) { return std::string(p.param.name); });

// The screen is given as a function because the table is built before SetUp runs; the entry is
// looked up inside the test, after the reset. A how of -1 means that the screen must not be
// opened.
struct OpenCase {
  const char* name;
  uint8_t opcode;
  Bytes operands;
  ScreenDriver& (*screen)();
  int how;
};

class ScreenCommands : public GameCommands, public ::testing::WithParamInterface<OpenCase> {};

// Written by the open function that the test installs, which has no captures and so needs a
// variable outside the test. It is set to -1 before each case, as it keeps its value between them.
int openedHow = -1;

// A command of a screen opens it through its entry, so that the screen
// works from the command as soon as its entry is filled.
TEST_P(ScreenCommands, OpenTheirScreenThroughItsEntry) {
  const OpenCase& c = GetParam();
  openedHow = -1;
  c.screen().open = [](int how) { openedHow = how; };
  Assembler a;
  a.Str("NAME");
  a.Ins(c.opcode, c.operands);
  a.Stop();
  Start(a);
  (void)ExecuteInstruction();
  EXPECT_EQ(openedHow, c.how);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScreenCommands,
    ::testing::Values(
        OpenCase{"LoadScreen",
                 Opcode::Load,
                 {0},
                 []() -> ScreenDriver& { return OverlayScreenDriver(OverlayScreen::SaveLoad); },
                 ScreenOpen::Load},
        OpenCase{"Config",
                 Opcode::Config,
                 {},
                 []() -> ScreenDriver& { return OverlayScreenDriver(OverlayScreen::Config); },
                 ScreenOpen::Plain},
        // VIEWER n hands its view number to the gallery's entry.
        OpenCase{"Viewer",
                 Opcode::Viewer,
                 {3},
                 []() -> ScreenDriver& { return GameModeScreen(GameMode::Gallery); },
                 3},
        OpenCase{"RollModeOffOpensNothing",
                 Opcode::RollMode,
                 {0, 0, 0, 0, 0, 0},
                 []() -> ScreenDriver& { return GameModeScreen(GameMode::StaffRoll); },
                 -1}),
    [](const auto& p) { return std::string(p.param.name); });

// ROLLMODE n starts the roll with its centre, period and line step (40 for
// 0) and holds the window's size; ROLLMODE 0 begins the closing fade.
TEST_F(GameCommands, RollModeStartsAndEndsTheStaffRoll) {
  Assembler a;
  // The centre is stored low byte first: 0x80, 0x02 is 0x0280 = 640. The 30 becomes a period of
  // 300, ten times the operand, and the line step of 0 is replaced by 40.
  a.Ins(Opcode::RollMode, {1, 0x80, 0x02, 30, 0, 0});
  a.Ins(Opcode::RollMode, {0, 0, 0, 0, 0, 0});
  a.Stop();
  Start(a);
  (void)ExecuteInstruction();
  EXPECT_EQ(GameState.gameMode, GameMode::StaffRoll);
  EXPECT_TRUE(StaffRoll.running);
  EXPECT_EQ(StaffRoll.centreX, 640);
  EXPECT_EQ(StaffRoll.period, 300);
  EXPECT_EQ(StaffRoll.lineStep, 40);
  EXPECT_TRUE(RollHoldsWindowSize());
  (void)ExecuteInstruction();
  // The second command only marks the roll as ending. AbortRoll then finishes it at once, without
  // ticks for the fade, and gives the mode back to the script.
  EXPECT_EQ(StaffRoll.ending, 1);
  AbortRoll();
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
}

// LOAD of a slot that has no file loads nothing: the script goes on after it.
TEST_F(GameCommands, LoadOfAMissingSlotGoesOn) {
  Assembler a;
  a.Ins(Opcode::Load, {3});
  const uint32_t next = a.Stop();
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(ScriptSlots[0].pc, next);
  // ScriptErrors()[0] is evaluated only if the check fails, and then the list has an entry.
  EXPECT_TRUE(ScriptErrors().empty()) << ScriptErrors()[0];
  EXPECT_EQ(MainScriptName(), "MAIN");
}

// SYNC entries act through the layers when the tick runs the queue.
TEST_F(GameCommands, ScheduledEntriesShowPictures) {
  // Delays count from the start of the voice: 1000 + 100 makes the background due at 1100. The run
  // at 1050 must leave it alone and the run at 1100 must show it.
  SoundState.voiceStartMs = 1000;
  SyncEntry background;
  background.delayMs = 100;
  background.form = SyncForm::Background;
  background.name = "S000";
  background.a = 0;
  ASSERT_TRUE(QueueSyncEntry(background));
  SyncEntry outside;
  // This entry has no delay set and is queued second, yet it acts in the first run: an entry that
  // is not due does not hold up the others. Its index 7 is reported and not used.
  outside.form = SyncForm::LineUp;
  outside.a = 7;
  outside.name = "GIRL";
  ASSERT_TRUE(QueueSyncEntry(outside));
  test::Fake.clock = 1050;
  RunScheduledCommands();
  EXPECT_TRUE(Reported("SYNC: line-up entry 7 is out of range 0..4"));
  EXPECT_EQ(BgLayer.name, "");
  test::Fake.clock = 1100;
  RunScheduledCommands();
  EXPECT_EQ(BgLayer.name, "S000");
}

TEST_F(GameCommands, RestartRunsTheScriptFromItsStart) {
  Assembler other;
  other.Assign(test::Expr().Var(test::V(3)).Tok(test::T::Eq).Num(8));
  other.Stop();
  library.scripts["DROPPED"] = {other.Image(), 0};
  Assembler a;
  a.Ins(Opcode::ClickWait);
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  // Together with the click wait this is a state in which a script would stand still. The restart
  // has to undo the mode, the wait and the window, or the new script would not run.
  GameState.gameMode = GameMode::Choice;
  SystemFlags[S::messageWindowShown] = 1;
  // The name is given in lower case and must find DROPPED, which is also how MainScriptName
  // returns it.
  ASSERT_TRUE(RestartWithScript("dropped"));
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(MainScriptName(), "DROPPED");
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(Variables.v[3], 8);
  // A script that cannot be loaded gives false and a report that contains its name.
  EXPECT_FALSE(RestartWithScript("NOWHERE"));
  EXPECT_TRUE(Reported("NOWHERE"));
}

TEST(DroppedFile, NameWithoutFolderAndExtension) {
  EXPECT_EQ(DroppedFileScriptName("/home/me/scripts/CH01.S"), "CH01");
  EXPECT_EQ(DroppedFileScriptName("start.txt"), "start");
  // Paths are UTF-8 but script names are CP932, so the expected name goes through the same
  // conversion.
  EXPECT_EQ(DroppedFileScriptName("/tmp/第一章.S"), platform::Utf8ToCp932("第一章").value());
  // A four-byte UTF-8 character that has no code in CP932: the name cannot be converted and comes
  // back empty.
  EXPECT_EQ(DroppedFileScriptName("/tmp/\xF0\x9F\x98\x80.S"), "");
}

}  // namespace
}  // namespace orvo
