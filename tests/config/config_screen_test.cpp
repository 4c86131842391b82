/*
 * Drives the settings screen without a window: flat-coloured pictures serve as its sheets,
 * rectangles are placed by element number, and mouse positions and presses are fed in by hand. A
 * test places its elements and seeds variables before OpenConfig, then clicks and reads the G
 * variables, the screen state or the drawn frame. Configuration, variables and input are globals
 * shared between tests, so SetUp gives each test a known start, and a few tests undo by hand what
 * TearDown does not.
 */
#include "config/config_screen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/render/draw.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"
#include "system/lifecycle.h"
#include "system/system_settings.h"
#include "text/text_fixture.h"

namespace orvo {
namespace {

// Three distinct colours, so that a single pixel of the frame tells which picture it was drawn
// from.
constexpr uint32_t kBackground = 0xFF102030, kLit = 0xFFE0C040, kKnob = 0xFF00FF00;

platform::SoftImage Filled(int w, int h, uint32_t argb) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w * h), argb);
  return image;
}

// The modes passed to the hook, in call order. It lives at namespace scope so that the hook's
// lambda can append to it without a capture.
std::vector<int> SwitchedModes;

class ConfigScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemAtStartup();
    test::ConfigureText();
    SystemSettings = DefaultSystemSettings();
    // The toggle and preset tests take 0 as the value before the first click.
    Variables.g.fill(0);
    GameState.overlayScreen = OverlayScreen::None;
    test::Pictures["sys_cfg1"] = Filled(640, 480, kBackground);
    test::Pictures["sys_cfg2"] = Filled(640, 480, kLit);
    test::Pictures["sys_cfg3"] = Filled(10, 8, kKnob);
    SwitchedModes.clear();
    // Returning true reports the switch as done; the test of a service that cannot switch yet
    // installs a hook that returns false.
    ConfigHooks.switchScreenMode = [](int mode) {
      SwitchedModes.push_back(mode);
      return true;
    };
  }
  void TearDown() override {
    // Closed while the hook is still installed, since leaving the screen can switch the mode, as
    // the cancel test shows.
    CloseConfig(false);
    ConfigHooks = {};
  }
  // Element e at (x, y) of w x h.
  static void Place(int e, int x, int y, int w = 20, int h = 20) {
    ScreenElement& r = Config.screenElements[static_cast<size_t>(e)];
    // The record holds two corners, not a size: Place(29, 100, 50, 256, 10) stores 100, 50, 356,
    // 60. The last member marks the element as present.
    r = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
         static_cast<int16_t>(y + h), true};
  }
  // Hovering is also what moves a held slider, so a drag is a call of this between a press and a
  // release.
  static void PointAt(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    (void)HoverConfig();
  }
  static void ClickAt(int x, int y) {
    // The pointer must be on the element before the press. Button 1 is the left one, and the
    // release keeps a slider from staying held into the next step.
    PointAt(x, y);
    (void)PressConfig(1);
    (void)ReleaseConfig(1);
  }
  // A click in the middle of element e.
  static void Click(int e) {
    const ScreenElement& r = Config.screenElements[static_cast<size_t>(e)];
    // For a 20 x 20 element at (100, 100) this is (110, 110). The corners are read even when
    // present is false, so a test can click where an absent element would be.
    ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }
  static int32_t& Gv(int n) { return Variables.g[static_cast<size_t>(n)]; }
};

struct SetCase {
  int element;
  int variable;
  int32_t expected;
};

// Deriving from the fixture as well runs SetUp for each case, so no case sees the clicks of
// another.
class ConfigChoice : public ConfigScreenTest, public ::testing::WithParamInterface<SetCase> {};

// Each choice writes its value into its variable and is then the lit one.
TEST_P(ConfigChoice, WritesItsVariableAndLights) {
  const SetCase c = GetParam();
  Place(c.element, 100, 100);
  // No case expects 77, so the choice starts unlit and even a written 0, as for element 7, shows
  // as a change.
  Gv(c.variable) = 77;
  OpenConfig(1);
  EXPECT_EQ(ConfigElementValue(c.element), 0);
  Click(c.element);
  EXPECT_EQ(Gv(c.variable), c.expected);
  EXPECT_EQ(ConfigElementValue(c.element), 1);
}

// The custom option cases here, and element 55 further down, fit option (e - 48) / 4 and value (e
// - 48) % 4: element 62 gives option 3, value 2.
INSTANTIATE_TEST_SUITE_P(
    Radios, ConfigChoice,
    ::testing::Values(SetCase{4, 61, 1}, SetCase{6, G::fastEffects, 1},
                      SetCase{7, G::voiceContinues, 0}, SetCase{13, G::skipUnreadMode, 2},
                      SetCase{18, G::rightButtonAction, 4}, SetCase{51, G::CustomOption(0), 3},
                      SetCase{62, G::CustomOption(3), 2}, SetCase{74, G::readTextColour, 1},
                      SetCase{80, G::soundWhileInactive, 1}, SetCase{92, G::textSpeed, 2},
                      SetCase{99, G::autoSpeed, 4}, SetCase{229, G::pointerToChoices, 1},
                      SetCase{232, 82, 1}, SetCase{235, G::movieType, 2}));

struct ToggleCase {
  int element;
  int variable;
  int32_t afterOne;  // the variable after one click from 0
  int32_t litAtZero;
};

class ConfigToggle : public ConfigScreenTest, public ::testing::WithParamInterface<ToggleCase> {};

// The second click must bring back exactly 0, so a switch that is one bit of a mask may leave no
// other bit set.
TEST_P(ConfigToggle, FlipsAndFlipsBack) {
  const ToggleCase c = GetParam();
  Place(c.element, 200, 40);
  OpenConfig(1);
  EXPECT_EQ(ConfigElementValue(c.element), c.litAtZero);
  Click(c.element);
  EXPECT_EQ(Gv(c.variable), c.afterOne);
  EXPECT_EQ(ConfigElementValue(c.element), 1 - c.litAtZero);
  Click(c.element);
  EXPECT_EQ(Gv(c.variable), 0);
}

// Elements 32 and 47 share variable 70 as a bit mask, with bit e - 32: element 47 sets 1 << 15.
// The others hold a plain 0 or 1.
INSTANTIATE_TEST_SUITE_P(Switches, ConfigToggle,
                         ::testing::Values(ToggleCase{19, G::musicOff, 1, 0},
                                           ToggleCase{22, G::loopSystemOff, 1, 0},
                                           ToggleCase{31, 68, 1, 0}, ToggleCase{32, 70, 1, 0},
                                           ToggleCase{47, 70, 1 << 15, 0},
                                           // lit while the second voice set plays
                                           ToggleCase{72, G::suppressSecondVoiceSet, 1, 1},
                                           ToggleCase{83, G::windowColourFill, 1, 0},
                                           ToggleCase{230, G::allSoundOff, 1, 0}));

TEST_F(ConfigScreenTest, FilterReverseShowsACharacterGroupLitWhileItsBitIsClear) {
  // The setting turns round only the look. A click still sets the bit, here 1 << (33 - 32) = 2,
  // and that makes the element go dark.
  SystemSettings.filterReverse = 1;
  Place(33, 10, 10);
  OpenConfig(1);
  EXPECT_EQ(ConfigElementValue(33), 1);
  Click(33);
  EXPECT_EQ(Gv(70), 2);
  EXPECT_EQ(ConfigElementValue(33), 0);
}

struct SliderCase {
  int x;
  int knobWidth;  // 0: no knob picture
  int volumeKnob;
  int32_t expected;
};

class SliderAt : public ConfigScreenTest, public ::testing::WithParamInterface<SliderCase> {};

// Slider 29 spans x 100..356 (256 pixels).
TEST_P(SliderAt, GivesTheValueUnderThePointer) {
  const SliderCase c = GetParam();
  // SetUp installs a knob 10 pixels wide, so it has to go before a case can run without one or
  // with its own width.
  test::Pictures.erase("sys_cfg3");
  if (c.knobWidth > 0) test::Pictures["sys_cfg3"] = Filled(c.knobWidth, 8, kKnob);
  SystemSettings.volumeKnob = c.volumeKnob;
  Place(29, 100, 50, 256, 10);
  OpenConfig(1);
  EXPECT_EQ(SliderValueAt(29, c.x), c.expected);
}

// Without a knob the value is (x - 100) * 255 / 256, rounded down and held to 0..255: x 228 gives
// 127. A 10 pixel knob is centred on the pointer, leaving 246 pixels of travel from x 105: 228
// gives 123 * 255 / 246 = 127. With a knob step of 8 the full width counts again, so x 104 gives 4
// * 255 / 256 = 3, not 0.
INSTANTIATE_TEST_SUITE_P(Pointer, SliderAt,
                         ::testing::Values(SliderCase{99, 0, 0, 0}, SliderCase{100, 0, 0, 0},
                                           SliderCase{228, 0, 0, 127}, SliderCase{355, 0, 0, 254},
                                           SliderCase{356, 0, 0, 255},
                                           // half a knob at either end gives 0 and 255
                                           SliderCase{104, 10, 0, 0}, SliderCase{105, 10, 0, 0},
                                           SliderCase{351, 10, 0, 255}, SliderCase{228, 10, 0, 127},
                                           // a knob step ignores the knob's width
                                           SliderCase{104, 10, 8, 3}));

TEST_F(ConfigScreenTest, ASliderNoWiderThanItsKnobGivesAnEndAndNeverDivides) {
  // Slider and knob are both 10 wide, so the travel is 0 and cannot be a divisor. The point half a
  // knob in, x 105, parts the two ends instead.
  Place(29, 100, 50, 10, 10);
  OpenConfig(1);
  EXPECT_EQ(SliderValueAt(29, 104), 0);
  EXPECT_EQ(SliderValueAt(29, 105), 255);
}

TEST_F(ConfigScreenTest, AHeldSliderFollowsThePointerUntilReleased) {
  Place(24, 100, 50, 256, 10);  // the music volume
  test::Pictures.erase("sys_cfg3");
  OpenConfig(1);
  PointAt(150, 55);
  (void)PressConfig(1);
  // The press alone already sets the value: 50 * 255 / 256 = 49.
  EXPECT_EQ(Gv(G::FixedVolume(1)), 49);
  PointAt(300, 55);
  EXPECT_EQ(Gv(G::FixedVolume(1)), 199);
  (void)ReleaseConfig(1);
  // After the release the same hover call must leave the value at 199.
  PointAt(120, 55);
  EXPECT_EQ(Gv(G::FixedVolume(1)), 199);
}

TEST_F(ConfigScreenTest, MinusAndPlusButtonsStepAVolumeBy16WithinTheRange) {
  // Button positions are offsets from the slider's own corner, so with the slider at x 100 minus
  // covers 100..110 and plus 346..356. They are set before OpenConfig, after which the element's
  // kind is checked.
  SystemSettings.volumeButton = {10, 10};
  SystemSettings.minusButton = {0, 0};
  SystemSettings.plusButton = {246, 0};
  Place(23, 100, 50, 256, 10);
  test::Pictures.erase("sys_cfg3");
  Gv(G::FixedVolume(0)) = 250;
  OpenConfig(1);
  EXPECT_EQ(ConfigScreen.kinds[23], ConfigElementKind::SliderWithButtons);
  // 250 + 16 would be 266, so this click shows the cut at 255; the next one steps down from there
  // to 239.
  ClickAt(350, 55);
  EXPECT_EQ(Gv(G::FixedVolume(0)), 255);
  ClickAt(102, 55);
  EXPECT_EQ(Gv(G::FixedVolume(0)), 239);
  // The bar still counts over the full 256 pixels, buttons included: 100 * 255 / 256 = 99.
  ClickAt(200, 55);  // the bar itself
  EXPECT_EQ(Gv(G::FixedVolume(0)), 99);
}

struct StepCase {
  int element;
  int32_t from;
  int32_t expected;
};

class SlotStep : public ConfigScreenTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SlotStep, MovesBy16AndStopsAtTheEnds) {
  const StepCase c = GetParam();
  Place(c.element, 10, 10);
  // Elements 280..289 step slots 0..9 up and 290..299 step the same slots down, so the last digit
  // is the slot.
  const int slot = (c.element - 280) % 10;
  Gv(G::SlotVolume(slot)) = c.from;
  OpenConfig(1);
  Click(c.element);
  EXPECT_EQ(Gv(G::SlotVolume(slot)), c.expected);
}

// Slots 0 and 9 are tried in both directions, and the second case of each pair would overshoot:
// 250 + 16 stops at 255 and 10 - 16 at 0.
INSTANTIATE_TEST_SUITE_P(Buttons, SlotStep,
                         ::testing::Values(StepCase{280, 100, 116}, StepCase{289, 250, 255},
                                           StepCase{290, 100, 84}, StepCase{299, 10, 0}));

// Changes a slider, a switch and the screen mode, then leaves through element 65. Each of the
// three must return to its value from before OpenConfig.
TEST_F(ConfigScreenTest, CancelPutsEveryGVariableAndTheScreenModeBack) {
  Place(24, 100, 50, 256, 10);
  Place(2, 10, 10);
  Place(65, 500, 400);
  Gv(G::FixedVolume(1)) = 200;
  Gv(G::musicOff) = 0;
  Place(19, 40, 10);
  OpenConfig(1);
  ClickAt(110, 55);
  Click(19);
  Click(2);
  EXPECT_EQ(Registry.screenMode, ScreenMode::Maximised);
  // Input is ignored while the mode change counts down, so without these ticks the click on cancel
  // would be lost.
  for (int t = 0; t < kConfigModeChangeTicks; ++t) ConfigTick();
  Click(65);
  EXPECT_FALSE(ConfigScreen.open);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::None);
  EXPECT_EQ(Gv(G::FixedVolume(1)), 200);
  EXPECT_EQ(Gv(G::musicOff), 0);
  EXPECT_EQ(Registry.screenMode, ScreenMode::Window);
  // Two calls: one for the choice and one that takes it back. Restoring only the registry value
  // would leave the window in the wrong mode.
  EXPECT_EQ(SwitchedModes, (std::vector<int>{ScreenMode::Maximised, ScreenMode::Window}));
}

// A right click cancels when the screen offers a cancel element and keeps
// the changes when it does not.
TEST_F(ConfigScreenTest, ARightClickCancelsOnlyWithACancelElement) {
  for (bool cancelElement : {true, false}) {
    // The second pass has to drop the cancel element that the first one placed.
    Config.screenElements[65].present = false;
    if (cancelElement) Place(65, 500, 400);
    Place(4, 10, 10);
    Gv(61) = 0;
    OpenConfig(1);
    Click(4);
    (void)PressConfig(2);
    EXPECT_FALSE(ConfigScreen.open);
    EXPECT_EQ(Gv(61), cancelElement ? 0 : 1) << cancelElement;
  }
}

TEST_F(ConfigScreenTest, AScreenModeChoiceIgnoresInputForTenTicks) {
  Place(1, 10, 10);
  Place(4, 40, 10);
  OpenConfig(1);
  Click(1);
  EXPECT_EQ(ConfigScreen.countdown, kConfigModeChangeTicks);
  // Stops one tick short of the end, so the next click must still be ignored; one more tick lets
  // the same click through.
  for (int t = 0; t < kConfigModeChangeTicks - 1; ++t) ConfigTick();
  Click(4);
  EXPECT_EQ(Gv(61), 0);
  ConfigTick();
  Click(4);
  EXPECT_EQ(Gv(61), 1);
  // A single entry shows that the ticks do not repeat the switch.
  EXPECT_EQ(SwitchedModes, std::vector<int>{ScreenMode::FullScreen});
}

TEST_F(ConfigScreenTest, AChosenModeIsKeptWhenTheServiceCannotSwitchYet) {
  // This hook refuses and records nothing. The choice must still reach the registry and outlast
  // closing through element 64.
  ConfigHooks.switchScreenMode = [](int) { return false; };
  Place(1, 10, 10);
  Place(64, 500, 400);
  OpenConfig(1);
  Click(1);
  for (int t = 0; t < kConfigModeChangeTicks; ++t) ConfigTick();
  Click(64);
  EXPECT_EQ(Registry.screenMode, ScreenMode::FullScreen);
}

TEST_F(ConfigScreenTest, AnElementWithoutARectangleIsNeverHitOrChanged) {
  Place(4, 10, 10);
  // The corners stay filled in, so the click really lands at (20, 20) inside them and only the
  // flag can keep the element from being hit.
  Config.screenElements[4].present = false;
  OpenConfig(1);
  Click(4);
  EXPECT_EQ(Gv(61), 0);
  EXPECT_EQ(ConfigScreen.hovered, 0);
  EXPECT_EQ(ConfigScreen.kinds[4], ConfigElementKind::Absent);
}

// A rectangle whose corners are swapped holds no point: never hit, and its
// lit look is not drawn.
TEST_F(ConfigScreenTest, AReversedRectangleIsNeverHitNorDrawn) {
  // The left edge 60 lies right of the right edge 40, and top and bottom are swapped too. The
  // click at (50, 20) is between the corners, where sorting them first would give a hit.
  Config.screenElements[4] = {60, 30, 40, 10, true};
  // Makes element 4 the chosen radio, so its lit look would be due if the rectangle were valid.
  Gv(61) = 1;
  OpenConfig(1);
  ClickAt(50, 20);
  EXPECT_EQ(ConfigScreen.hovered, 0);
  platform::ClearFrame();
  DrawConfig();
  EXPECT_EQ(platform::Frame().at(50, 20), kBackground);
}

TEST_F(ConfigScreenTest, WithAFilterPageTheFiltersAreReachableOnlyThere) {
  SystemSettings.filterPage = {600, 440, 640, 480, true};
  // Element 89 opens the filter page and gets the same rectangle that the settings name for it.
  Config.screenElements[89] = SystemSettings.filterPage;
  Place(164, 10, 10);  // filter 0 plays
  Place(165, 40, 10);  // filter 0 muted
  Gv(G::filterMuteMask) = 0;
  OpenConfig(1);
  // On the main page this click must do nothing; the same click after element 89 sets bit 0 of the
  // mask.
  Click(165);
  EXPECT_EQ(Gv(G::filterMuteMask), 0);
  Click(89);
  EXPECT_EQ(ConfigScreen.page, 1);
  Click(165);
  EXPECT_EQ(Gv(G::filterMuteMask), 1);
  (void)PressConfig(2);  // back to the main page, still open
  EXPECT_TRUE(ConfigScreen.open);
  EXPECT_EQ(ConfigScreen.page, 0);
}

TEST_F(ConfigScreenTest, ALinkedFilterFollowsItsFiltersVolumeAndSwitch) {
  // Filter 3 now follows filter 1, whose volume is slider 101 and whose mute choice is element
  // 167. Filter 2 has no link and shows that the change does not spread further.
  SoundSettings.filters[3].linkedTo = 1;
  Place(101, 100, 50, 256, 10);
  Place(167, 10, 10);  // filter 1 muted
  test::Pictures.erase("sys_cfg3");
  OpenConfig(1);
  ClickAt(200, 55);
  EXPECT_EQ(Gv(G::VoiceVolume(1)), 99);
  EXPECT_EQ(Gv(G::VoiceVolume(3)), 99);
  EXPECT_EQ(Gv(G::VoiceVolume(2)), 0);
  Click(167);
  EXPECT_EQ(Gv(G::filterMuteMask), (1 << 1) | (1 << 3));
  // TearDown does not touch SoundSettings, so the link is removed here. Failed EXPECTs do not end
  // the test, so this line is still reached.
  SoundSettings.filters[3].linkedTo = -1;
}

TEST_F(ConfigScreenTest, APairWithButtonsTogglesOnItselfAndSetsOrClearsOnItsButtons) {
  // Offsets from the element at x 100: minus covers 100..110 and plus 130..140, which leaves 120
  // as the element itself.
  SystemSettings.muteButton = {10, 10};
  SystemSettings.minusButton = {0, 0};
  SystemSettings.plusButton = {30, 0};
  Place(252, 100, 100, 40, 10);  // slot 1
  OpenConfig(1);
  EXPECT_EQ(ConfigScreen.kinds[252], ConfigElementKind::PairWithButtons);
  ClickAt(120, 105);
  // Slot 1 is bit 1 of the mask, hence 2.
  EXPECT_EQ(Gv(G::slotMuteMask), 2);
  ClickAt(120, 105);
  EXPECT_EQ(Gv(G::slotMuteMask), 0);
  // Minus mutes and plus unmutes, whatever the state was; only the middle toggles.
  ClickAt(102, 105);
  EXPECT_EQ(Gv(G::slotMuteMask), 2);
  ClickAt(135, 105);
  EXPECT_EQ(Gv(G::slotMuteMask), 0);
}

TEST_F(ConfigScreenTest, CustomOptionsComeFromTheirVariablesAndGoBackOnClose) {
  Config.customOptionVariables[1] = VariableBase::D + 5;  // any script variable
  const int variable = Config.customOptionVariables[1];
  WriteVariable(variable, 2);
  Place(55, 10, 10);  // option 1, choice 3
  Place(64, 500, 400);
  OpenConfig(1);
  // Opening copies the script variable into the G variable the radios work on. Closing through
  // element 64 writes the new choice back, which is why 3 is looked for in the script variable.
  EXPECT_EQ(Gv(G::CustomOption(1)), 2);
  Click(55);
  Click(64);
  EXPECT_EQ(ReadVariable(variable), 3);
  // A mapping left behind would tie option 1 to that script variable in later tests.
  Config.customOptionVariables[1] = 0;
}

TEST_F(ConfigScreenTest, ResetPutsTheDefaultsAndKeepsWhatItShouldKeep) {
  // The defaults are indexed by G variable number, while speeds and volumes come from fields of
  // their own.
  Config.userDefaults[G::rightButtonAction] = 2;
  Config.userDefaults[G::windowOpacity] = 180;
  Config.defaultTextSpeed = 100;
  Config.defaultAutoSpeed = 127;
  Config.fixedVolumeDefaults = {255, 200, 190, 180, 170};
  SoundSettings.filters[5].defaultVolume = 128;
  // Non-zero starts, so that a cleared variable can be told from an untouched one.
  Gv(61) = 1, Gv(G::allSoundOff) = 1, Gv(G::musicOff) = 1, Gv(G::filterMuteMask) = 7;
  Gv(G::voiceSpeed) = 40, Gv(G::windowColourFill) = 1, Gv(G::CustomOption(2)) = 3;
  Place(66, 10, 10);
  OpenConfig(1);
  Click(66);
  EXPECT_EQ(Gv(G::rightButtonAction), 2);
  EXPECT_EQ(Gv(G::windowOpacity), 180);
  EXPECT_EQ(Gv(G::textSpeed), 100);
  EXPECT_EQ(Gv(G::autoSpeed), 127);
  EXPECT_EQ(Gv(G::FixedVolume(1)), 200);
  EXPECT_EQ(Gv(G::VoiceVolume(5)), 128);
  for (int n : std::initializer_list<int>{61, G::allSoundOff, G::musicOff, G::filterMuteMask,
                                          G::CustomOption(2)})
    EXPECT_EQ(Gv(n), 0) << n;
  // These two keep the values set above: reset does not touch them.
  EXPECT_EQ(Gv(G::voiceSpeed), 40);
  EXPECT_EQ(Gv(G::windowColourFill), 1);
  SoundSettings.filters[5].defaultVolume = 0;
}

// The five variables start at 0, so each check proves a write by this one click.
TEST_F(ConfigScreenTest, ThePresetButtonSetsItsFiveValues) {
  Place(275, 10, 10);
  OpenConfig(1);
  Click(275);
  EXPECT_EQ(Gv(G::windowColourFill), 1);
  EXPECT_EQ(Gv(G::fastEffects), 1);
  EXPECT_EQ(Gv(G::skipPastChoices), 1);
  EXPECT_EQ(Gv(G::skipUnreadMode), 1);
  EXPECT_EQ(Gv(G::textSpeed), 255);
}

TEST_F(ConfigScreenTest, OpenIsRefusedOverAnotherScreenAndShowsAHiddenWindow) {
  GameState.overlayScreen = OverlayScreen::BacklogScreen;
  OpenConfig(1);
  EXPECT_FALSE(ConfigScreen.open);
  // A hidden message window does not block the screen: Config replaces that state, whereas the
  // backlog above keeps its place.
  GameState.overlayScreen = OverlayScreen::WindowHidden;
  OpenConfig(1);
  EXPECT_TRUE(ConfigScreen.open);
  EXPECT_EQ(GameState.overlayScreen, OverlayScreen::Config);
}

// The frame shows the background, the lit sheet over the chosen radio and
// the knob at the slider's value.
TEST_F(ConfigScreenTest, DrawsTheLitChoiceAndTheKnob) {
  Place(3, 10, 10);
  Place(4, 40, 10);
  // With a 10 pixel knob the width of 266 leaves 256 pixels of travel, so the value 128 puts the
  // knob's left edge at 100 + 128 = 228.
  Place(29, 100, 100, 266, 8);
  Gv(61) = 1;
  Gv(G::windowOpacity) = 128;
  OpenConfig(1);
  platform::ClearFrame();
  DrawConfig();
  const platform::SoftImage& frame = platform::Frame();
  // Element 3 belongs to the same group but is not the chosen one, so the background shows
  // through.
  EXPECT_EQ(frame.at(15, 15), kBackground);
  EXPECT_EQ(frame.at(45, 15), kLit);
  const int knobX = 100 + 128 * (266 - 10) / 256;
  EXPECT_EQ(frame.at(knobX + 2, 102), kKnob);
  EXPECT_EQ(frame.at(knobX - 2, 102), kBackground);
}

TEST_F(ConfigScreenTest, AKnobStepDrawsTheBarFromTheLitSheet) {
  SystemSettings.volumeKnob = 8;
  Place(29, 100, 100, 256, 8);
  Gv(G::windowOpacity) = 100;  // 100 pixels, cut to 96
  OpenConfig(1);
  platform::ClearFrame();
  DrawConfig();
  const platform::SoftImage& frame = platform::Frame();
  // The bar ends at 100 + 96 = 196. Without the cut to a multiple of 8 it would reach 200 and x
  // 197 would be lit.
  EXPECT_EQ(frame.at(195, 102), kLit);
  EXPECT_EQ(frame.at(197, 102), kBackground);
}

}  // namespace
}  // namespace orvo
