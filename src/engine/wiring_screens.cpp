// The screen table's entries: the screens that exist, and a stand-in entry
// for each screen not built yet, so that the routers, the key map, the
// window menu and the commands reach every screen the same way. A screen
// that lands replaces its stand-in entry here and leaves the built table.
#include <algorithm>
#include <iterator>

#include "backlog/backlog.h"
#include "config/config_screen.h"
#include "engine/gamemain.h"
#include "engine/input.h"
#include "engine/roll_commands.h"
#include "engine/standins.h"
#include "engine/wiring.h"
#include "gallery/gallery.h"
#include "save/screen/save_screen.h"
#include "select/choices.h"
#include "select/click_map.h"
#include "sequences/roll.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "text/message_window.h"

namespace orvo {

namespace {

using namespace ScreenInput;

// The built table: every part of the engine the window menu, the commands
// and the screen table name, and whether it is built or still stood in.
struct Part {
  std::string_view name;
  bool built;
};
constexpr Part kParts[] = {
    {"idle", true},
    {"script", true},
    {"choice", true},
    {"clickMap", true},
    {"blank", true},
    {"windowHidden", true},
    {"panic", true},
    {"battle", false},
    {"gallery", true},
    {"staffRoll", true},
    {"selectionTree", false},
    {"titleScreen", false},
    {"backlog", true},
    {"backlogInWindow", true},
    {"config", true},
    {"saveLoad", true},
    {"titleOverlay", false},
    {"screenModes", true},
    {"menus", true},
    {"confirmPanel", true},
    {"manpu", false},
    {"movies", false},
    {"backgroundAnimation", false},
    {"nameEntry", false},
    {"replay", false},
    {"developerWatch", true},
};

// The plain modes: the message takes the click.
void WirePlainModes() {
  for (int32_t mode : {GameMode::Idle, GameMode::Blank})
    GameModeScreen(mode).press = &PressOnMessage;
  ScreenDriver& script = GameModeScreen(GameMode::Script);
  script.input = SeesReleases | Hover | Menus | Message;
  script.tick = [] {
    ScriptModeStep();
    standin::AdvanceManpu();
  };
  script.press = &PressInScript;
  script.release = &ReleaseInScript;
  script.move = &FollowPointerInScript;
  // The background animation starts again once the scene stands.
  script.rebuild = &standin::RestartBackgroundAnimation;
}

void WireBranchScreens() {
  ScreenDriver& choice = GameModeScreen(GameMode::Choice);
  choice.input = Presses | Hover | ScreenInput::QuickButtons | Menus | Message;
  choice.tick = &standin::AdvanceManpu;
  choice.drawOverWindow = &DrawChoices;
  choice.press = &PressOnChoices;
  choice.move = &MoveOverChoices;
  choice.rebuild = &RebuildChoiceImages;
  choice.close = &CloseChoices;
  ScreenDriver& clickMap = GameModeScreen(GameMode::ClickMap);
  clickMap.input = Presses | Hover | ScreenInput::QuickButtons | Menus | Message;
  clickMap.showsScene = &ClickMapShowsScene;
  clickMap.draw = &DrawClickMap;
  clickMap.press = &PressOnClickMap;
  clickMap.move = &MoveOverClickMap;
  clickMap.rebuild = &RebuildClickMap;
  clickMap.close = &DiscardClickMap;
}

// The staff roll: ROLLMODE starts it, so its opening does nothing more.
void WireStaffRoll() {
  ScreenDriver& roll = GameModeScreen(GameMode::StaffRoll);
  roll.input = Presses;
  roll.open = [](int) {};
  roll.tick = [] {
    RunScriptUnderRoll();
    RollStep();
  };
  roll.draw = &DrawStaffRollFrame;
  roll.press = &RollClick;
  roll.rebuild = &RebuildRollImages;
  roll.close = &AbortStaffRoll;
}

void WireWindowOverlays() {
  ScreenDriver& hidden = OverlayScreenDriver(OverlayScreen::WindowHidden);
  hidden.input = Presses | Keys | HoldsTick;
  hidden.open = [](int) { HideWindow(); };
  hidden.press = &PressWhileHidden;
  hidden.key = &SpaceShowsWindow;
  // Nothing moves under a hidden window or the panic picture (the window's
  // fade is followed on its own).
  const auto atRest = [] { return true; };
  hidden.still = atRest;
  ScreenDriver& panic = OverlayScreenDriver(OverlayScreen::Panic);
  panic.input = Presses | HoldsTick;
  panic.open = [](int) { ShowPanicPicture(); };
  panic.draw = &DrawPanicPicture;
  panic.press = &PressDuringPanic;
  // The common reset takes the panic picture down as a click would.
  panic.close = [] { (void)PressDuringPanic(0); };
  panic.still = atRest;
}

// Stand-in entries: each takes the input its screen will take and does
// nothing with it.
void WireStandInModes() {
  ScreenDriver& battle = GameModeScreen(GameMode::Battle);
  battle.input = Presses | SeesReleases | Hover | Wheel | Menus;
  battle.open = &standin::OpenNothing;
  battle.tick = &standin::AdvanceManpu;
  // The quick buttons follow the pointer before the battle takes a press.
  battle.press = [](int) {
    UpdateButtonHover();
    return 0;
  };
  battle.release = &standin::TakeButtons;
  battle.move = &standin::TakePointer;
  battle.wheel = &standin::TakePointer;
  ScreenDriver& gallery = GameModeScreen(GameMode::Gallery);
  gallery.input = Presses | SeesReleases | Hover | Wheel | OutsidePlay | Menus;
  gallery.open = &OpenGallery;  // `how` is the view number
  gallery.tick = &GalleryTick;
  gallery.draw = &DrawGallery;
  gallery.press = &GalleryPress;
  gallery.release = &GalleryRelease;
  gallery.move = &GalleryHover;
  gallery.wheel = &GalleryWheel;
  gallery.rebuild = &RemakeGalleryImages;
  gallery.close = &DiscardGallery;
  ScreenDriver& tree = GameModeScreen(GameMode::SelectionTree);
  tree.input = Presses | Releases | Hover;
  tree.open = &standin::OpenNothing;
  tree.press = &standin::TakeButtons;
  tree.release = &standin::TakeButtons;
  tree.move = &standin::TakePointer;
  ScreenDriver& title = GameModeScreen(GameMode::TitleScreen);
  title.open = &standin::OpenNothing;
  title.press = &PressOnMessage;
}

void WireStandInOverlays() {
  ScreenDriver& backlog = OverlayScreenDriver(OverlayScreen::BacklogScreen);
  backlog.input = Presses | Releases | Hover | Wheel | HoldsTick;
  backlog.open = &OpenBacklogScreen;
  backlog.tick = &TickBacklogScreen;
  backlog.draw = &DrawBacklogScreen;
  backlog.press = &PressBacklogScreen;
  backlog.release = &ReleaseBacklogScreen;
  backlog.move = &HoverBacklogScreen;
  backlog.wheel = &WheelBacklogScreen;
  backlog.rebuild = &RebuildBacklogScreen;
  backlog.close = &CloseBacklogScreen;
  backlog.still = &BacklogScreenStill;
  ScreenDriver& inWindow = OverlayScreenDriver(OverlayScreen::BacklogInWindow);
  inWindow.input = Presses | Wheel | Keys | HoldsTick;
  inWindow.open = &OpenBacklogInWindow;
  inWindow.press = &PressBacklogInWindow;
  inWindow.wheel = &WheelBacklogInWindow;
  inWindow.close = &CloseBacklogInWindow;
  inWindow.still = &BacklogInWindowStill;
  inWindow.key = &PageKeysScroll;
  ScreenDriver& config = OverlayScreenDriver(OverlayScreen::Config);
  config.input = Presses | Releases | Hover | Menus | HoldsTick;
  config.open = &OpenConfig;
  config.tick = &ConfigTick;
  config.draw = &DrawConfig;
  config.press = &PressConfig;
  config.release = &ReleaseConfig;
  config.move = &HoverConfig;
  config.rebuild = &RebuildConfig;
  config.still = &ConfigStill;
  config.close = [] { CloseConfig(false); };
  ScreenDriver& saveLoad = OverlayScreenDriver(OverlayScreen::SaveLoad);
  saveLoad.input = Presses | Hover | Menus | HoldsTick;
  saveLoad.open = &OpenSaveLoad;
  saveLoad.draw = &DrawSaveLoad;
  saveLoad.press = &PressSaveLoad;
  saveLoad.move = &HoverSaveLoad;
  saveLoad.rebuild = &RebuildSaveLoad;
  saveLoad.still = &SaveLoadStill;
  saveLoad.close = &CloseSaveLoad;
  ScreenDriver& titleOverlay = OverlayScreenDriver(OverlayScreen::TitleOverlay);
  titleOverlay.input = HoldsTick;
  titleOverlay.open = &standin::OpenNothing;
}

}  // namespace

void WireScreens() {
  WirePlainModes();
  WireBranchScreens();
  WireStaffRoll();
  WireWindowOverlays();
  WireStandInModes();
  WireStandInOverlays();
}

bool IsBuilt(std::string_view part) {
  if (part.empty()) return true;
  const auto* at = std::find_if(std::begin(kParts), std::end(kParts),
                                [&](const Part& p) { return p.name == part; });
  return at != std::end(kParts) && at->built;
}

bool IsKnownPart(std::string_view part) {
  return std::any_of(std::begin(kParts), std::end(kParts),
                     [&](const Part& p) { return p.name == part; });
}

}  // namespace orvo
