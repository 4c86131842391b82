/*
 * Fills the tables of function pointers through which the script, graphics, text, save and menu
 * code calls functions it does not link to by name. WireSubsystems runs every step once; each
 * table is a global that the Wire functions assign field by field, with a plain function, a small
 * lambda that adapts arguments or results, or a function from standin. Several lambdas go on
 * through Services or the screen table and look the target up when called, so an entry assigned
 * later still takes effect. Calls through the tables belong after WireSubsystems has returned, and
 * the two check functions at the end report whether anything was left empty.
 */
#include "engine/wiring.h"

#include "archive/file.h"
#include "backlog/backlog.h"
#include "config/config_commands.h"
#include "config/config_screen.h"
#include "debug/developer_watch.h"
#include "engine/developer_logs.h"
#include "engine/game_commands.h"
#include "engine/gamemain.h"
#include "engine/input.h"
#include "engine/lifecycle.h"
#include "engine/main.h"
#include "engine/maintenance.h"
#include "engine/pacing.h"
#include "engine/rebuild.h"
#include "engine/record_fields.h"
#include "engine/roll_commands.h"
#include "engine/services.h"
#include "engine/standins.h"
#include "engine/window_menu.h"
#include "gallery/gallery.h"
#include "gallery/gallery_commands.h"
#include "gallery/view_script.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "platform/backends/backend.h"
#include "save/save.h"
#include "save/save_notice.h"
#include "save/screen/save_screen.h"
#include "save/screen/upcalls.h"
#include "save/subsystems.h"
#include "save/upcalls.h"
#include "script/commands.h"
#include "script/sync_queue.h"
#include "script/upcalls.h"
#include "script/variable_commands.h"
#include "script/wait_commands.h"
#include "select/choices.h"
#include "select/click_map.h"
#include "sequences/roll.h"
#include "sound/effects.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "system/confirm_panel.h"
#include "system/menus.h"
#include "system/screen_modes.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/message_window.h"
#include "text/text_commands.h"
#include "text/upcalls.h"

namespace orvo {

namespace {

// Besides the script commands this sets what the wait commands ask (skip mode, voice, effects) and
// the source of glyphs.
void InstallCommands() {
  InstallWaitCommands();
  InstallSpriteCommands();
  InstallLayerCommands();
  InstallTransitionCommands();
  InstallSceneCommands();
  InstallVariableCommands();
  InstallSyncCommand();
  InstallGameCommands();
  InstallUnbuiltScreenCommands();
  InstallConfigCommands();
  InstallRollCommand();
  InstallGalleryCommands();
  InstallMaintenanceCommand();
  InstallSoundCommands();
  InstallTextCommands();
  // Reads the flag at every call, so a wait already running sees skip mode change.
  WaitSkipMode = [] { return MessageState.skip != 0; };
  WaitVoicePlaying = &IsVoicePlaying;
  WaitSoundPlaying = &IsEffectPlaying;
  GlyphService = AtlasGlyphService();
}

void WireScriptUpcalls() {
  ScriptUpcallTable& up = ScriptUpcalls;
  up.loadScript = &LoadScript;
  up.removeMarkedSpeaker = &RemoveMarkedSpeaker;
  up.openChoices = &OpenChoices;
  up.openClickMap = &OpenClickMap;
  up.releaseSceneForJump = &ReleaseSceneImages;
  up.endReplay = &standin::EndReplay;
  up.resetSpritePositions = &ResetSpriteTables;
  up.refreshQuickButtons = &UpdateButtonHover;
  up.writeGlobal = [] { (void)WriteGlobal(); };  // reported on failure
  up.galleryImageIndex = &GalleryImageIndex;
  up.mainScriptLoaded = &LogScriptLoad;
  up.freezeRoll = &FreezeRoll;
}

void WireGraphicsUpcalls() {
  GraphicsUpcallTable& up = GraphicsUpcalls;
  up.stepFrameInline = &StepFrameInline;
  up.presentInline = &PresentInline;
  up.pollInput = &PollInputInline;
  // Turns the bool into a menu state: on gives Normal, off gives Dialog. SaveLoadScreen comes from
  // the save screens' own upcall, windowMenuForScreen.
  up.setWindowMenuEnabled = [](bool on) {
    SetWindowMenuState(on ? WindowMenuState::Normal : WindowMenuState::Dialog);
  };
  up.resetScreenMode = &ResetScreenMode;
  up.updateSound = &SoundTick;
  // The same function as Services.registerGalleryImage, so both routes record a picture alike.
  up.reportSeenImage = &RecordSeenPicture;
  up.staffRollImage = &RollBackgroundImage;
  up.blinkHidesSlot = &BlinkHidesSlot;
  up.drawFullScreenAnimation = &standin::DrawFullScreenAnimation;
  up.finishEndedMovie = &standin::FinishEndedMovie;
  up.stopBackgroundAnimation = &standin::StopBackgroundAnimation;
  up.drawBackgroundAnimation = &standin::DrawBackgroundAnimation;
  // RestoreManpu calls this entry when a save is loaded, so a new function set here reaches
  // loading as well.
  up.attachManpu = &standin::AttachManpu;
  up.drawManpuBack = &standin::DrawManpuBack;
  up.drawManpuFront = &standin::DrawManpuFront;
  up.removeSpeakerName = &RemoveSpeakerName;
  up.drawWindowBase = &DrawWindowBase;
  up.drawMessageText = &DrawMessageText;
  up.drawFaceWindowOverlay = &DrawFaceWindowOverlay;
  up.drawSecondWindowOverlay = &DrawSecondWindowOverlay;
  up.drawSpeakerName = &DrawSpeakerName;
  up.drawWindowButtons = &DrawQuickButtons;
  up.drawBattleWindowOverlay = &standin::DrawBattleWindowOverlay;
  up.drawConfirmPanel = &DrawConfirm;
  up.drawSideMenu = &DrawMenu;
  // The developer's watch panel lies over the frame with the player's notice.
  up.drawPlayerNotice = [] {
    // The watch panel is drawn second, so it covers the notice where the two overlap.
    DrawSaveNotice();
    DrawWatchPanel();
  };
}

void WireTextUpcalls() {
  TextUpcallTable& up = TextUpcalls;
  up.addBacklogEntry = &AddBacklogEntry;
  up.quickSave = &QuickSave;
  up.quickLoad = &QuickLoad;
  up.openConfirm = &OpenConfirmOfKind;
  up.rollLine = &RollLine;
}

void WireSaveUpcalls() {
  SaveUpcallTable& up = SaveUpcalls;
  up.clearSceneForLoad = &ClearSceneForLoad;
  up.afterLoad = &AfterLoad;
  // The upcall carries no argument, so the lambda supplies it: after this call the menu is rebuilt
  // with its items, never left empty by request.
  up.updateWindowMenu = [] { BuildWindowMenu(true); };
}

void WireScreenModeUpcalls() {
  ScreenModeUpcallTable& up = ScreenModeUpcalls;
  up.rebuildImages = [] { RebuildImageHandles(true); };
  // Here the caller decides whether the menu gets its items, unlike the save upcall above.
  up.buildWindowMenu = &BuildWindowMenu;
  up.measureRefresh = &MeasureRefresh;
  up.requestWindowScale = &RequestWindowScale;
  // The policy, work area and game height are read when the scale is asked for, so they need not
  // be known at wiring time.
  up.startScale = [] {
    const double fit =
        WorkAreaFitScale(Config.windowSizingPolicy, platform::ActiveBackend().workAreaHeight(),
                         ScreenInfo.gameHeight);
    // A fit of zero or below counts as no answer and becomes 1.0, so the start scale is always
    // positive.
    return fit > 0 ? fit : 1.0;
  };
}

// The save screens ask through the service table's panel, so that the
// panel, once built, asks their questions as it asks every other.
void WireSaveScreenUpcalls() {
  SaveScreenUpcallTable& up = SaveScreenUpcalls;
  // Services is read when a question is asked. This step runs before WireServices, so copying the
  // pointer here would copy it before it is assigned.
  up.askConfirm = [](std::string_view text, int kind) {
    return CallUp(Services.openConfirmPanel, text, kind);
  };
  up.windowMenuForScreen = [](bool open) {
    SetWindowMenuState(open ? WindowMenuState::SaveLoadScreen : WindowMenuState::Normal);
  };
}

void WireServices() {
  ServiceTable& up = Services;
  up.closeMenus = &CloseMenu;
  up.menuPress = &MenuPress;
  up.menuRelease = &MenuRelease;
  up.menuHover = &MenuHover;
  up.openConfirmPanel = &OpenConfirm;
  up.confirmClick = &ConfirmClick;
  up.confirmHover = &ConfirmHover;
  up.cutFullScreenAnimation = &standin::CutFullScreenAnimation;
  up.manpuClick = &standin::ManpuClick;
  // Only Done counts as success; every other ScreenModeResult becomes false, and callers cannot
  // tell them apart. The menus and the configuration screen both switch modes through this entry.
  up.switchScreenMode = [](int mode) { return SetScreenMode(mode) == ScreenModeResult::Done; };
  up.leaveFullScreen = &LeaveFullScreen;
  up.leaveMaximised = &LeaveMaximised;
  up.loadGalleryDefinitions = &LoadGalleryDefinitions;
  up.registerGalleryImage = &RecordSeenPicture;
  up.openAllGalleryEntries = &UnlockAllGalleryEntries;
  up.endReplay = &standin::EndReplay;
}

void WireConfirmUpcalls() {
  ConfirmUpcallTable& up = ConfirmUpcalls;
  up.quitGame = &QuitGameNow;
  up.returnToTitle = &ReturnToTitle;
  up.titleAtOnce = &ShowTitleAtOnce;
  // Goes through the service entry, so replacing Services.endReplay is enough for the confirm
  // panel.
  up.endReplay = [] { CallUp(Services.endReplay); };
  up.answerSaveQuestion = &ConfirmedSaveLoad;
}

void WireMenuUpcalls() {
  MenuUpcallTable& up = MenuUpcalls;
  // The driver is looked up at each call because WireScreens runs after this step. Saving and
  // loading share one screen, and the argument selects which side opens.
  up.openSaveScreen = [] {
    CallUp(OverlayScreenDriver(OverlayScreen::SaveLoad).open, ScreenOpen::Save);
  };
  up.openLoadScreen = [] {
    CallUp(OverlayScreenDriver(OverlayScreen::SaveLoad).open, ScreenOpen::Load);
  };
  up.openConfigScreen = [] {
    CallUp(OverlayScreenDriver(OverlayScreen::Config).open, ScreenOpen::Plain);
  };
  // The menu upcall returns nothing, so a failed switch is dropped here.
  up.windowScreenMode = [] { (void)CallUp(Services.switchScreenMode, ScreenMode::Window); };
  up.switchScreenMode = [](int mode) { (void)CallUp(Services.switchScreenMode, mode); };
  up.standardWindowSize = &RestoreStandardWindowSize;
  up.composeFrame = &ComposeFrame;
}

// The configuration screen's calls up: the screen mode through the service,
// and the questions put after it closes.
void WireConfigHooks() {
  ConfigScreenHooks& up = ConfigHooks;
  // Unlike the menu's version this passes the result back, so the configuration screen can tell
  // whether the mode changed.
  up.switchScreenMode = [](int mode) { return CallUp(Services.switchScreenMode, mode); };
  up.confirmReturnToTitle = &ConfirmReturnToTitle;
  up.confirmQuit = &ConfirmQuit;
}

// An upcall table is a record of function pointers only; no entry may be
// null. Each entry is read as its own type.
template <typename Table>
bool EveryEntrySet(const Table& table) {
  return EveryFieldSet(table);
}

}  // namespace

// The Wire functions defined above only store pointers and call nothing through them, so their
// order among themselves is free.
void WireSubsystems() {
  InstallCommands();
  WireScriptUpcalls();
  WireGraphicsUpcalls();
  WireTextUpcalls();
  WireSaveUpcalls();
  WireSaveScreenUpcalls();
  WireServices();
  WireConfirmUpcalls();
  WireMenuUpcalls();
  WireScreenModeUpcalls();
  WireConfigHooks();
  WireScreens();
  // Assigns the whole list of records anew, so a second run would not double them.
  WireSubsystemRecords();
}

// Covers the ten tables filled in this file. It stops at the first table with an empty entry, so
// false does not say which one; a field added to a table needs its assignment in the matching Wire
// function.
bool AllUpcallsWired() {
  return EveryEntrySet(ScriptUpcalls) && EveryEntrySet(GraphicsUpcalls) &&
         EveryEntrySet(TextUpcalls) && EveryEntrySet(SaveUpcalls) &&
         EveryEntrySet(SaveScreenUpcalls) && EveryEntrySet(Services) &&
         EveryEntrySet(ConfirmUpcalls) && EveryEntrySet(MenuUpcalls) &&
         EveryEntrySet(ScreenModeUpcalls) && EveryEntrySet(ConfigHooks);
}

// The counterpart for what WireScreens and WireSubsystemRecords fill, which AllUpcallsWired does
// not look at.
bool EveryScreenAndSubsystemFilled() { return EveryScreenFilled() && EverySubsystemFilled(); }

}  // namespace orvo
