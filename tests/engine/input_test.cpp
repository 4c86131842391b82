// The routers: a click finishes the typing or closes the page, ends skipping
// and auto mode first; Ctrl skips while held; Space hides and shows the
// window; the auto countdown of the tick; and a table of cases per router
// (press, release, wheel, keys) for the screens and states that take or
// pass an event.
#include "engine/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/gamemain.h"
#include "engine/lifecycle.h"
#include "engine/window_menu.h"
#include "fake_backend.h"
#include "graphics/makescr.h"
#include "platform/backends/key_codes.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window.h"
#include "text/upcalls.h"

namespace orvo {
namespace {

// Sets up normal play with an open message window of 20 characters by 4 rows and the pointer at
// 10, 10, inside the 64 x 48 game screen. The tests call the routers directly; an answer of 1
// means that the event was taken.
class MessageInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAtStartup();
    test::UseFakeBackend();
    platform::SetFrameSize(64, 48);
    // The routers compare the pointer with the game size, which is kept apart from the size of the
    // frame, so both are set.
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    GameState.gameMode = GameMode::Script;
    SystemFlags[S::playContext] = PlayContext::Play;
    SystemFlags[S::charsPerLine] = 20;
    SystemFlags[S::rowsPerPage] = 4;
    SystemFlags[S::messageWindowShown] = 1;
    InputState.mouseX = 10;
    InputState.mouseY = 10;
  }
};

// Two presses are needed: the first only completes the typing and leaves the three characters and
// the wait in place, the second clears the page and lets the script run.
TEST_F(MessageInput, AClickFinishesTypingThenClosesThePage) {
  ShowMessage("abc", 0xFFFFFF);
  GameState.waitState = WaitState::MessageClick;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessageState.typing, 0);
  EXPECT_EQ(MessagePage.count, 3);  // still shown
  EXPECT_EQ(GameState.waitState, WaitState::MessageClick);
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessagePage.count, 0);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
}

TEST_F(MessageInput, OnlyTheLeftButtonAdvances) {
  ShowMessage("abc", 0xFFFFFF);
  // With the typing finished, a press that advances would close the page at once, so a page that
  // still has three characters shows that the right button did not advance it.
  FinishTyping();
  GameState.waitState = WaitState::MessageClick;
  // The right button opens the right-button menu and leaves the page; a
  // second press closes the menu.
  EXPECT_EQ(HandleMousePress(2), 1);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::RightButton);
  EXPECT_EQ(HandleMousePress(2), 1);
  EXPECT_EQ(GameState.sideMenuState, SideMenu::None);
  EXPECT_EQ(MessagePage.count, 3);
  // Enter stands for the left button.
  EXPECT_EQ(HandleKeyDown(platform::kKeyReturn), 1);
  EXPECT_EQ(MessagePage.count, 0);
}

TEST_F(MessageInput, AClickEndsSkippingOrAutoModeFirst) {
  GameState.waitState = WaitState::Click;
  MessageState.skip = 1;
  SystemFlags[S::skipHeld] = 1;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
  // The first press was used up by the skipping, so the click wait is still there. Auto mode uses
  // up the second press in the same way, and only the third ends the wait.
  MessageState.autoMode = 3;
  MessageState.autoCountdown = 40;
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(MessageState.autoMode, 0);
  EXPECT_EQ(GameState.waitState, WaitState::Click);
  EXPECT_EQ(HandleMousePress(1), 1);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
}

TEST_F(MessageInput, ClickMarkAdvancesWithAPress) {
  // The mark is raised from 1 to 2 by the press itself. No wait is set up here, so the router's
  // answer is not looked at.
  GameState.pageClickMark = 1;
  HandleMousePress(1);
  EXPECT_EQ(GameState.pageClickMark, 2);
}

TEST_F(MessageInput, CtrlSkipsWhileHeld) {
  EXPECT_EQ(HandleKeyDown(platform::kKeyLeftCtrl), 1);
  EXPECT_EQ(MessageState.skip, 1);
  EXPECT_EQ(SystemFlags[S::skipHeld], 1);
  EXPECT_EQ(HandleKeyUp(platform::kKeyLeftCtrl), 1);
  EXPECT_EQ(MessageState.skip, 0);
  // Releasing a key without a held function is passed on with 0.
  EXPECT_EQ(HandleKeyUp(platform::kKeySpace), 0);
}

TEST_F(MessageInput, SpaceHidesAndShowsTheWindowInPlay) {
  // 65535 is the fade value of a fully shown window. Hiding it switches messageWindowShown off;
  // showing it again sets the fade target back to 65535.
  WindowFade.value = 65535;
  EXPECT_EQ(HandleKeyDown(platform::kKeySpace), 1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::WindowHidden);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 0);
  EXPECT_EQ(HandleKeyDown(platform::kKeySpace), 1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(WindowFade.target, 65535);
  // Any click shows a hidden window again too.
  WindowFade = {};
  // Puts the window back to fully shown by hand, since the steps above only set a fade target and
  // no tick has run to reach it.
  SystemFlags[S::messageWindowShown] = 1;
  WindowFade.value = 65535;
  HandleKeyDown(platform::kKeySpace);
  EXPECT_EQ(HandleMousePress(2), 1);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  // Outside play Space does nothing.
  SystemFlags[S::playContext] = PlayContext::NoGame;
  EXPECT_EQ(HandleKeyDown(platform::kKeySpace), 0);
}

TEST_F(MessageInput, AutoModeAdvancesThePageWhenItsCountdownRunsOut) {
  MessageState.autoMode = 1;
  ShowMessage("abc", 0xFFFFFF);  // countdown (3 / 15 + 5) x 2 = 10 frames
  EXPECT_EQ(MessageState.autoCountdown, 10);
  FinishTyping();
  GameState.waitState = WaitState::MessageClick;
  // Nine of the ten frames pass without effect, and the tenth tick closes the page and ends the
  // wait. The typing was finished beforehand, so the page can close.
  for (int i = 0; i < 9; ++i) GameTick();
  EXPECT_EQ(GameState.waitState, WaitState::MessageClick);
  EXPECT_EQ(MessagePage.count, 3);
  GameTick();
  EXPECT_EQ(GameState.waitState, WaitState::Running);
  EXPECT_EQ(MessagePage.count, 0);
}

// What the screens and upcalls saw during a case.
std::string seen;

// Appends instead of assigning, so a second call or a call to the wrong screen changes the text
// and fails the comparison. The names end in a space to keep them apart.
void SeeWith(const char* what) { seen += what; }

// A case of a router: the state it starts from, the event, what the router
// answers and what the case then checks.
struct RouteCase {
  const char* name;
  std::function<void()> arrange;
  std::function<int()> route;
  int taken;
  std::function<void()> check;
};

// Runs one event through a router for each row of the tables below. The base state is a fully
// typed page "abc" that waits for a click; arrange changes it, and check looks at the page or at
// the calls recorded in seen.
class Routers : public MessageInput, public ::testing::WithParamInterface<RouteCase> {
 protected:
  void SetUp() override {
    MessageInput::SetUp();
    seen.clear();
    ShowMessage("abc", 0xFFFFFF);
    FinishTyping();
    GameState.waitState = WaitState::MessageClick;
    // Replaces the handlers of these screens by ones that only record the call and return 0. An
    // answer of 1 in the tables therefore comes from the router itself and not from the screen.
    for (int mode : {GameMode::Choice, GameMode::ClickMap, GameMode::Battle, GameMode::Gallery,
                     GameMode::StaffRoll, GameMode::SelectionTree}) {
      ScreenDriver& d = GameModeScreen(mode);
      d.press = [](int) { return SeeWith("press "), 0; };
      d.release = [](int) { return SeeWith("release "), 0; };
      d.wheel = [] { return SeeWith("wheel "), 0; };
      d.move = [] { return SeeWith("move "), 0; };
    }
    // The words start with "overlay" so that a case can tell whether the event went to the overlay
    // or to the mode below it.
    for (int overlay : {OverlayScreen::BacklogScreen, OverlayScreen::BacklogInWindow,
                        OverlayScreen::Config, OverlayScreen::SaveLoad}) {
      ScreenDriver& d = OverlayScreenDriver(overlay);
      d.press = [](int) { return SeeWith("overlay press "), 0; };
      d.release = [](int) { return SeeWith("overlay release "), 0; };
      d.wheel = [] { return SeeWith("overlay wheel "), 0; };
      d.move = [] { return SeeWith("overlay move "), 0; };
    }
    // Only the backlog screen records its opening, so "backlog " in seen means this screen and not
    // the backlog shown in the message window.
    OverlayScreenDriver(OverlayScreen::BacklogScreen).open = [](int) { SeeWith("backlog "); };
  }
  // The installed handlers are global and would still be called in later tests, so they are
  // removed with a reset.
  void TearDown() override { ResetAtStartup(); }
};

TEST_P(Routers, TakeOrPassTheEvent) {
  const RouteCase& c = GetParam();
  // Both functions are optional: a null arrange keeps the base state, and a null check leaves only
  // the answer to be compared.
  if (c.arrange) c.arrange();
  EXPECT_EQ(c.route(), c.taken);
  if (c.check) c.check();
}

int LeftPress() { return HandleMousePress(1); }
int RightPress() { return HandleMousePress(2); }
int Release() { return HandleMouseRelease(1); }
int Move() { return HandleMouseMove(); }
int Wheel(int notches) {
  // HandleWheel takes no argument and reads the turn from InputState, so it has to be stored
  // first.
  InputState.wheelDelta = notches;
  return HandleWheel();
}
int WheelTowardUser() { return Wheel(-1); }
int WheelAway() { return Wheel(1); }
std::function<int()> Key(int code) {
  // The code is bound now and the key pressed later, when the case runs.
  return [code] { return HandleKeyDown(code); };
}
// Returns a function instead of setting the mode, because the tables are built before SetUp, whose
// reset would undo a change made that early. Overlay works in the same way.
std::function<void()> Mode(int mode) {
  return [mode] { GameState.gameMode = mode; };
}
std::function<void()> Overlay(int overlay) {
  return [overlay] { GameState.overlayScreen = overlay; };
}
std::function<void()> Seen(std::string expected) {
  // Keeps its own copy of the expected text, as the function is called long after the table was
  // built.
  return [expected] { EXPECT_EQ(seen, expected); };
}
// The base state unchanged: three characters on the page and a wait for a click. Cases use it to
// show that an event was passed on, or was taken by something other than the message.
void PageStays() {
  EXPECT_EQ(MessagePage.count, 3);
  EXPECT_EQ(GameState.waitState, WaitState::MessageClick);
}
// What a click that reached the message leaves behind: an empty page and a running script.
void PageClosed() {
  EXPECT_EQ(MessagePage.count, 0);
  EXPECT_EQ(GameState.waitState, WaitState::Running);
}
void Typing() { MessageState.typing = 1; }

// A press outside the game screen, in forced auto mode, in a title mode of its own or during an
// uncuttable effect is passed on with 0. Panels, menus and timed waits take it and leave the page
// alone. The x of 64 is the first column outside, as the last one inside is 63. With the title's
// overlay or in idle mode the press goes through to the message and closes the page.
INSTANTIATE_TEST_SUITE_P(
    Press, Routers,
    ::testing::Values(
        RouteCase{"AboveTheGameScreen", [] { InputState.mouseY = -5; }, LeftPress, 0, PageStays},
        RouteCase{"OutsideTheGameScreen", [] { InputState.mouseX = 64; }, LeftPress, 0, PageStays},
        RouteCase{"ConfirmationPanel", [] { GameState.confirmKind = 2; }, LeftPress, 1, PageStays},
        RouteCase{"SideMenu", [] { GameState.sideMenuState = SideMenu::Side; }, LeftPress, 1,
                  PageStays},
        RouteCase{"CutsATimedWait", [] { GameState.sleepRemainingMs = 500; }, LeftPress, 1,
                  [] { EXPECT_EQ(GameState.sleepRemainingMs, 0); }},
        RouteCase{"UncuttableTimedWait",
                  [] {
                    // The press is still answered with 1, but the wait keeps its 500 ms: being
                    // taken and being effective are separate.
                    GameState.sleepRemainingMs = 500;
                    SystemFlags[S::effectsUnskippable] = 1;
                  },
                  LeftPress, 1, [] { EXPECT_EQ(GameState.sleepRemainingMs, 500); }},
        RouteCase{"OverlayScreen", Overlay(OverlayScreen::SaveLoad), RightPress, 1,
                  Seen("overlay press ")},
        RouteCase{"TitleOverlayLeavesItToTheMode", Overlay(OverlayScreen::TitleOverlay), LeftPress,
                  1, PageClosed},
        RouteCase{"PanicOverlayCloses", Overlay(OverlayScreen::Panic), LeftPress, 1,
                  [] { EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None); }},
        RouteCase{"ForcedAutoMode", [] { SystemFlags[S::forcedAutoMode] = 1; }, LeftPress, 0,
                  PageStays},
        RouteCase{"TitleModeOfItsOwn", [] { GameState.titleMode = TitleModeValue::OwnSequence; },
                  LeftPress, 0, PageStays},
        RouteCase{"FullScreenAnimation", [] { GameState.effectBusy = EffectBusy::Uncuttable; },
                  LeftPress, 0, PageStays},
        RouteCase{"CutsATransition",
                  [] {
                    // A cuttable effect is ended by the press, which also sets transitionCut and
                    // clears the speed. The page must stay, since one press does not both cut the
                    // transition and advance the text.
                    GameState.effectBusy = EffectBusy::Cuttable;
                    SystemFlags[S::transitionSpeed] = 3;
                  },
                  LeftPress, 1,
                  [] {
                    EXPECT_EQ(GameState.effectBusy, 0);
                    EXPECT_EQ(SystemFlags[S::transitionCut], 1);
                    EXPECT_EQ(SystemFlags[S::transitionSpeed], 0);
                    PageStays();
                  }},
        RouteCase{"ManpuWaitingForAClick", [] { GameState.manpuHold = 2; }, LeftPress, 1,
                  PageStays},
        RouteCase{"RightButtonOpensTheMenu", nullptr, RightPress, 1,
                  [] {
                    // Opening the menu uses up the press. With another rightButtonAction, 5 in the
                    // next case, no menu opens and the press is passed on.
                    EXPECT_EQ(GameState.sideMenuState, SideMenu::RightButton);
                    PageStays();
                  }},
        RouteCase{"RightButtonWithoutTheMenu", [] { Variables.g[G::rightButtonAction] = 5; },
                  RightPress, 0, PageStays},
        RouteCase{"ChoiceScreen", Mode(GameMode::Choice), LeftPress, 1, Seen("press ")},
        RouteCase{"StaffRoll", Mode(GameMode::StaffRoll), RightPress, 1, Seen("press ")},
        RouteCase{"SelectionTree", Mode(GameMode::SelectionTree), LeftPress, 1, Seen("press ")},
        RouteCase{"IdleModeClicksTheMessage", Mode(GameMode::Idle), LeftPress, 1, PageClosed}),
    [](const auto& p) { return std::string(p.param.name); });

// A screen the routers know nothing of but its entry: the title's overlay,
// opened with the input it says it takes.
std::function<void()> NewScreen(uint32_t input) {
  return [input] {
    // The entry is filled in when the case runs, after SetUp's reset. The overlay is made current
    // last, once its handlers are in place.
    ScreenDriver& d = OverlayScreenDriver(OverlayScreen::TitleOverlay);
    // HoldsTick is added in all cases, so two cases differ only in the input kinds they name.
    d.input = input | ScreenInput::HoldsTick;
    d.press = [](int) { return SeeWith("new press "), 0; };
    d.release = [](int) { return SeeWith("new release "), 0; };
    d.move = [] { return SeeWith("new move "), 0; };
    d.wheel = [] { return SeeWith("new wheel "), 0; };
    // The comma records the call and then yields the answer. For keys that answer counts: R is
    // taken, and another key is recorded but passed on.
    d.key = [](int code) { return SeeWith("new key "), code == platform::kKeyR ? 1 : 0; };
    GameState.overlayScreen = OverlayScreen::TitleOverlay;
  };
}

// Pairs a screen that declares a kind of input with one that does not. Undeclared presses fall
// through to the mode and close the page, while undeclared wheel turns and pointer moves go
// nowhere: neither the message nor the screen sees them.
INSTANTIATE_TEST_SUITE_P(
    NewScreen, Routers,
    ::testing::Values(
        RouteCase{"TakesPresses", NewScreen(ScreenInput::Presses), LeftPress, 1,
                  [] {
                    PageStays();
                    EXPECT_EQ(seen, "new press ");
                  }},
        RouteCase{"LeavesPressesToTheMode", NewScreen(0), LeftPress, 1,
                  [] {
                    // The press reached the message below, and the screen's own handler was not
                    // called although it is filled in.
                    PageClosed();
                    EXPECT_EQ(seen, "");
                  }},
        RouteCase{"TakesReleases", NewScreen(ScreenInput::Releases), Release, 1,
                  Seen("new release ")},
        RouteCase{"LeavesReleases", NewScreen(0), Release, 0, Seen("")},
        RouteCase{"FollowsThePointer", NewScreen(ScreenInput::Hover), Move, 0, Seen("new move ")},
        RouteCase{"KeepsThePointerFromTheMode", NewScreen(0), Move, 0, Seen("")},
        RouteCase{"TakesTheWheel", NewScreen(ScreenInput::Wheel), WheelAway, 1, Seen("new wheel ")},
        RouteCase{"KeepsTheWheelFromTheMessage", NewScreen(0), WheelTowardUser, 0,
                  [] {
                    PageStays();
                    EXPECT_EQ(seen, "");
                  }},
        RouteCase{"TakesTheKeysItAnswers", NewScreen(ScreenInput::Keys), Key(platform::kKeyR), 1,
                  Seen("new key ")},
        RouteCase{"PassesTheKeysItDoesNotAnswer", NewScreen(ScreenInput::Keys),
                  Key(platform::kKeyLeft), 0, Seen("new key ")}),
    [](const auto& p) { return std::string(p.param.name); });

// The backlog, configuration and selection tree screens take the release. Battle is told of it,
// but the router still answers 0. A quick button shown as pressed goes back to normal, also with
// the answer 0.
INSTANTIATE_TEST_SUITE_P(
    Release, Routers,
    ::testing::Values(
        RouteCase{"BacklogScreen", Overlay(OverlayScreen::BacklogScreen), Release, 1,
                  Seen("overlay release ")},
        RouteCase{"ConfigScreen", Overlay(OverlayScreen::Config), Release, 1,
                  Seen("overlay release ")},
        RouteCase{"SelectionTree", Mode(GameMode::SelectionTree), Release, 1, Seen("release ")},
        RouteCase{"BattleSeesIt", Mode(GameMode::Battle), Release, 0, Seen("release ")},
        RouteCase{"QuickButtonShownPressed",
                  [] { QuickButtons.buttons[0].state = QuickButtonState::Pressed; }, Release, 0,
                  [] { EXPECT_EQ(QuickButtons.buttons[0].state, QuickButtonState::Normal); }}),
    [](const auto& p) { return std::string(p.param.name); });

// A pointer move is answered with 0 in all of these cases, so only seen tells whether a screen was
// told of it.
INSTANTIATE_TEST_SUITE_P(
    Move, Routers,
    ::testing::Values(RouteCase{"ChoiceHover", Mode(GameMode::Choice), Move, 0, Seen("move ")},
                      RouteCase{"SelectionTreeHover", Mode(GameMode::SelectionTree), Move, 0,
                                Seen("move ")},
                      RouteCase{"SaveScreenHover", Overlay(OverlayScreen::SaveLoad), Move, 0,
                                Seen("overlay move ")},
                      RouteCase{"BacklogInWindowHasNone", Overlay(OverlayScreen::BacklogInWindow),
                                Move, 0, Seen("")},
                      RouteCase{"PanelHidesTheScreens",
                                [] {
                                  // The choice screen would record a move, as the first case
                                  // shows, so an empty seen proves that the panel keeps the
                                  // pointer from it.
                                  GameState.confirmKind = 2;
                                  GameState.gameMode = GameMode::Choice;
                                },
                                Move, 0, Seen("")},
                      RouteCase{"OpenDropDownHidesTheScreens",
                                [] {
                                  // The same proof for an open drop-down: without it this mode
                                  // would record "move ".
                                  GameState.gameMode = GameMode::Choice;
                                  WindowMenu.dropDownOpen = true;
                                },
                                Move, 0, Seen("")}),
    [](const auto& p) { return std::string(p.param.name); });

// A turn toward the user acts like a click on the message: it finishes the typing, closes the page
// or ends a click wait. A turn away opens the backlog, and only wheelOpensBacklogScreen makes that
// the full screen; otherwise the turn is taken and the screen's open stays uncalled. The y of 48
// is the first row below the game screen.
INSTANTIATE_TEST_SUITE_P(
    Wheel, Routers,
    ::testing::Values(
        RouteCase{"TowardTheUserClosesThePage", nullptr, WheelTowardUser, 1, PageClosed},
        RouteCase{"TowardTheUserFinishesTyping", Typing, WheelTowardUser, 1,
                  [] {
                    // One turn does one thing: it completes the typing, and the page needs another
                    // turn to close.
                    PageStays();
                    EXPECT_EQ(MessageState.typing, 0);
                  }},
        RouteCase{"TowardTheUserEndsAClickWait", [] { GameState.waitState = WaitState::Click; },
                  WheelTowardUser, 1, [] { EXPECT_EQ(GameState.waitState, WaitState::Running); }},
        RouteCase{"AwayOpensTheBacklog", nullptr, WheelAway, 1, Seen("")},
        RouteCase{"AwayOpensTheBacklogScreenWithTheSetting",
                  [] { Variables.g[G::wheelOpensBacklogScreen] = 1; }, WheelAway, 1,
                  Seen("backlog ")},
        RouteCase{"AwayWhileTyping", Typing, WheelAway, 0, Seen("")},
        RouteCase{"OutsideTheGameScreen", [] { InputState.mouseY = 48; }, WheelTowardUser, 0,
                  PageStays},
        RouteCase{"OutsidePlay", [] { SystemFlags[S::playContext] = PlayContext::NoGame; },
                  WheelTowardUser, 0, PageStays},
        RouteCase{"ConfirmationPanelSwallowsIt", [] { GameState.confirmKind = 2; }, WheelTowardUser,
                  1, PageStays},
        RouteCase{"SideMenu", [] { GameState.sideMenuState = SideMenu::Side; }, WheelTowardUser, 0,
                  PageStays},
        RouteCase{"ReplayWithAnEffect",
                  [] {
                    // In a replay a running effect blocks the wheel, so the turn is passed on and
                    // the page stays.
                    SystemFlags[S::playContext] = PlayContext::Replay;
                    GameState.effectBusy = EffectBusy::LineUp;
                  },
                  WheelTowardUser, 0, PageStays},
        RouteCase{"BacklogScreenScrolls", Overlay(OverlayScreen::BacklogScreen), WheelAway, 1,
                  Seen("overlay wheel ")},
        RouteCase{"ConfigScreenDoesNotTakeIt", Overlay(OverlayScreen::Config), WheelAway, 0,
                  Seen("")},
        RouteCase{"GalleryScrollsOutsidePlay",
                  [] {
                    // The gallery gets the wheel although no game is running, whereas the message
                    // ignores it in that context.
                    GameState.gameMode = GameMode::Gallery;
                    SystemFlags[S::playContext] = PlayContext::NoGame;
                  },
                  WheelAway, 1, Seen("wheel ")},
        RouteCase{"Battle", Mode(GameMode::Battle), WheelAway, 1, Seen("wheel ")}),
    [](const auto& p) { return std::string(p.param.name); });

// Enter, Escape, Up and Down are passed on as mouse presses and wheel turns, so their results
// match the tables above. The other rows check when a shortcut is off: by a switch in Config.keys,
// outside play, in another mode or with the window closed. The name entry and the side menu take
// the keys tried here, so that these do not reach the game. Where the check is null, only the
// answer counts.
INSTANTIATE_TEST_SUITE_P(
    Keys, Routers,
    ::testing::Values(
        RouteCase{"EnterIsALeftClick", nullptr, Key(platform::kKeyReturn), 1, PageClosed},
        RouteCase{"EscapeIsARightClick", [] { MessageState.skip = 1; }, Key(platform::kKeyEscape),
                  1,
                  [] {
                    // The right press ends the skipping and nothing more: the page stays as it
                    // was.
                    EXPECT_EQ(MessageState.skip, 0);  // as a right press ends skipping
                    PageStays();
                  }},
        RouteCase{"DownIsTheWheelTowardTheUser", nullptr, Key(platform::kKeyDown), 1, PageClosed},
        RouteCase{"UpIsTheWheelAway", [] { Variables.g[G::wheelOpensBacklogScreen] = 1; },
                  Key(platform::kKeyUp), 1,
                  [] {
                    // The Up key gives a turn of 2, where the mouse wheel in WheelAway gives 1;
                    // both open the backlog screen when the setting is on.
                    EXPECT_EQ(InputState.wheelDelta, 2);
                    EXPECT_EQ(seen, "backlog ");
                  }},
        RouteCase{"ArrowsSwitchedOff", [] { Config.keys.disableArrows = 1; },
                  Key(platform::kKeyDown), 0, PageStays},
        RouteCase{"PageUpStepsTheBacklogInTheWindow", Overlay(OverlayScreen::BacklogInWindow),
                  Key(platform::kKeyPageUp), 1, Seen("overlay wheel ")},
        RouteCase{"PageDownOnlyInTheBacklog", nullptr, Key(platform::kKeyPageDown), 0, Seen("")},
        RouteCase{"PageUpOpensTheBacklogInPlay", nullptr, Key(platform::kKeyPageUp), 1, nullptr},
        RouteCase{"PageKeysSwitchedOff",
                  [] {
                    // The same overlay takes Page Up in an earlier row, so the switch alone makes
                    // the difference here.
                    Config.keys.disablePageKeys = 1;
                    GameState.overlayScreen = OverlayScreen::BacklogInWindow;
                  },
                  Key(platform::kKeyPageUp), 0, Seen("")},
        RouteCase{"QuickSaveSwitchedOff", [] { Config.keys.disableQuickSaveLoad = 1; },
                  Key(platform::kKeyS), 0, nullptr},
        RouteCase{"QuickLoadSwitchedOff", [] { Config.keys.disableQuickSaveLoad = 1; },
                  Key(platform::kKeyL), 0, nullptr},
        RouteCase{"QuickSaveOnlyInNormalPlay",
                  [] { SystemFlags[S::playContext] = PlayContext::Replay; }, Key(platform::kKeyS),
                  0, nullptr},
        RouteCase{"ScreenModesAreNotBuilt", nullptr, Key(platform::kKeyW), 0, nullptr},
        RouteCase{"BackspaceOpensTheBacklog", nullptr, Key(platform::kKeyBackspace), 1,
                  Seen("backlog ")},
        RouteCase{"BackspaceOutsidePlay", [] { SystemFlags[S::playContext] = PlayContext::NoGame; },
                  Key(platform::kKeyBackspace), 0, Seen("")},
        RouteCase{"NameEntryTakesEveryKey", [] { GameState.confirmKind = ConfirmKind::NameEntry; },
                  Key(platform::kKeyBackspace), 1, Seen("")},
        RouteCase{"SideMenuTakesEveryKey", [] { GameState.sideMenuState = SideMenu::Side; },
                  Key(platform::kKeyReturn), 1, PageStays},
        RouteCase{"AutoKeyInPlay", nullptr, Key(platform::kKeyA), 1,
                  [] { EXPECT_NE(MessageState.autoMode, 0); }},
        RouteCase{"AutoKeySwitchedOff", [] { Config.keys.disableAuto = 1; }, Key(platform::kKeyA),
                  0, [] { EXPECT_EQ(MessageState.autoMode, 0); }},
        RouteCase{"AutoKeyOutsidePlay", [] { SystemFlags[S::playContext] = PlayContext::NoGame; },
                  Key(platform::kKeyA), 0, [] { EXPECT_EQ(MessageState.autoMode, 0); }},
        RouteCase{"VoiceReplaySwitchedOff", [] { Config.keys.disableVoiceReplay = 1; },
                  Key(platform::kKeyR), 0, nullptr},
        RouteCase{"VoiceReplayOutsidePlay",
                  [] { SystemFlags[S::playContext] = PlayContext::NoGame; }, Key(platform::kKeyR),
                  0, nullptr},
        RouteCase{"SpaceOutsidePlay", [] { SystemFlags[S::playContext] = PlayContext::NoGame; },
                  Key(platform::kKeySpace), 0, PageStays},
        RouteCase{"SpaceWithTheWindowClosed", [] { SystemFlags[S::messageWindowShown] = 0; },
                  Key(platform::kKeySpace), 0, PageStays},
        RouteCase{"PageUpOnlyInTheMessageModes", Mode(GameMode::Battle), Key(platform::kKeyPageUp),
                  0, Seen("")},
        RouteCase{"ArrowsOutsidePlay", [] { SystemFlags[S::playContext] = PlayContext::NoGame; },
                  Key(platform::kKeyUp), 0, Seen("")}),
    [](const auto& p) { return std::string(p.param.name); });

// Ctrl and the skip button both write 1 to MessageState.skip, so the value does not tell who
// started the skipping. Letting go of Ctrl therefore ends both.
TEST_F(MessageInput, ReleasingCtrlEndsSkippingSwitchedOnByTheButton) {
  EXPECT_EQ(HandleKeyDown(platform::kKeyRightCtrl), 1);
  MessageState.skip = 1;  // the skip button too
  EXPECT_EQ(HandleKeyUp(platform::kKeyRightCtrl), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
}

// With the S and L switches set, the poll goes on past their presses to the
// next changed key.
TEST_F(MessageInput, SwitchedOffKeysFallThroughToTheNextChangedKey) {
  // The switch makes S and L answer 0. The poll ends at the first change that is taken, so either
  // key would otherwise keep Enter from being reached.
  Config.keys.disableQuickSaveLoad = 1;
  ShowMessage("abc", 0xFFFFFF);
  FinishTyping();
  GameState.waitState = WaitState::MessageClick;
  // The numpad Enter comes last and stands for a left click. A closed page and the answer 1 after
  // a single poll show that the two keys before it were passed over in the same call.
  for (int key : {platform::kKeyS, platform::kKeyL, platform::kKeyNumpadEnter})
    platform::PushInput(test::Fake.input, {platform::InputKind::KeyDown, key, 10, 10});
  EXPECT_EQ(PollInput(), 1);
  EXPECT_EQ(MessagePage.count, 0);
}

}  // namespace
}  // namespace orvo
