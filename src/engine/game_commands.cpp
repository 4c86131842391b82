#include "engine/game_commands.h"

#include "engine/lifecycle.h"
#include "engine/rebuild.h"
#include "engine/services.h"
#include "engine/window_menu.h"
#include "engine/wiring.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "platform/os/open_url.h"
#include "save/save.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/text/text_state.h"
#include "system/system_settings.h"
#include "text/message_window.h"

namespace orvo {

namespace {

constexpr int kGameClearedFlag = 999;  // E999: set when a game has been played to its end
constexpr int kTitleTransition = 133;

void SkipOff() {
  MessageState.skip = 0;
  SystemFlags[S::skipHeld] = 0;
}

int GameInit(OperandReader&) {
  ResetForNewGame();
  AnySaveExists();
  return StepEnd::Next;
}

// TITLEMODE n: where the game stands (play, title screen, ...), with the
// reset each of them needs.
int TitleMode(OperandReader& r) {
  const int mode = r.Byte();
  if (r.truncated) return StepEnd::Next;
  GameState.titleMode = mode;
  switch (mode) {
    case TitleModeValue::PlayStarted:
      ResetForNewGame();
      SystemFlags[S::playContext] = PlayContext::Play;
      SystemFlags[S::saveControl] = 0;
      SkipOff();
      SystemFlags[S::messageWindowShown] = 0;
      BuildWindowMenu(true);
      break;
    case TitleModeValue::TitleScreen:
      ResetForNewGame();
      AnySaveExists();
      SetWindowType(0);
      SystemFlags[S::playContext] = PlayContext::NoGame;
      SkipOff();
      SystemFlags[S::messageWindowShown] = 0;
      SystemFlags[S::saveControl] = 1;
      StopLoop(kAllLoops);
      ShowOverlay("OFF", -1);
      BuildWindowMenu(true);
      break;
    case TitleModeValue::NoGame:
      SystemFlags[S::playContext] = PlayContext::NoGame;
      SkipOff();
      SystemFlags[S::messageWindowShown] = 0;
      SystemFlags[S::saveControl] = 1;
      break;
    case TitleModeValue::OwnSequence:
      ResetForNewGame();
      SystemFlags[S::playContext] = PlayContext::NoGame;
      SkipOff();
      SystemFlags[S::messageWindowShown] = 0;
      SystemFlags[S::saveControl] = 3;
      PlayMusic(0);
      StopLoop(kAllLoops);
      ShowOverlay("OFF", -1);
      BuildWindowMenu(true);
      break;
    default:
      break;
  }
  return StepEnd::Next;
}

int SaveControl(OperandReader& r) {
  const int control = r.Byte();
  if (r.truncated) return StepEnd::Next;
  GameState.inGame = 1;
  SystemFlags[S::saveControl] = control;
  BuildWindowMenu(true);
  return StepEnd::Next;
}

// TITLE: the chapter title of the save captions; the scene's pictures and
// background voices released for the new chapter.
int ChapterTitle(OperandReader& r) {
  std::string title = r.Str();
  if (r.truncated) return StepEnd::Next;
  SaveState.chapterTitle = std::move(title);
  EmptyImageStore();
  StopBackgroundVoices();
  return StepEnd::Next;
}

int SaveThumbnail(OperandReader& r) {
  std::string name = r.Str();
  if (!r.truncated) SaveState.thumbnailName = std::move(name);
  return StepEnd::Next;
}

// GAMECLR: the game is over: E999 set and saved, everything of the play
// reset, the scene released and shown again.
int GameClear(OperandReader&) {
  SetBit(Variables.e.data(), kGameClearedFlag, true);
  (void)SaveGame(0);  // a failure is reported; the game ends all the same
  ResetForNewScript();
  ReleaseSceneImages();
  return StepEnd::Stop;
}

// EXITGAME asks the player on the confirmation panel.
int ExitGame(OperandReader&) {
  (void)SaveGame(0);  // a failure is reported; the question comes all the same
  ConfirmQuit();
  return StepEnd::Stop;
}

int ExitReplay(OperandReader&) {
  if (SystemFlags[S::playContext] != PlayContext::Replay) return StepEnd::Next;
  CallUp(Services.endReplay);
  return StepEnd::Stop;
}

int GalleryEntry(OperandReader& r) {
  const std::string name = r.Str();
  if (!r.truncated) CallUp(Services.registerGalleryImage, std::string_view(name));
  return StepEnd::Next;
}

int OpenGallery(OperandReader&) {
  CallUp(Services.openAllGalleryEntries);
  (void)WriteGlobal();
  return StepEnd::Next;
}

// WEB: full screen left, then a web address opened by the desktop; any
// other text (a file, another scheme) is refused.
int Web(OperandReader& r) {
  const std::string address = r.Str();
  if (r.truncated) return StepEnd::Stop;
  CallUp(Services.leaveFullScreen);
  if (address.empty()) return StepEnd::Stop;
  if (!platform::IsWebAddress(address)) {
    ReportScriptError("WEB: only http and https addresses are opened: " + address);
  } else if (!platform::OpenWebAddress(address)) {
    ReportScriptError("WEB: the desktop's opener (xdg-open) could not be started");
  }
  return StepEnd::Stop;
}

// LOAD n: slot n restored, the script resuming at its saved place; when the
// slot is missing or refused the script goes on after LOAD. LOAD 0 opens
// the load screen.
int LoadCommand(OperandReader& r) {
  const int slot = r.Byte();
  if (r.truncated) return StepEnd::Stop;
  r.slot->pc = r.pc;
  if (slot == 0) {
    CallUp(OverlayScreenDriver(OverlayScreen::SaveLoad).open, ScreenOpen::Load);
    if (!IsBuilt("saveLoad")) ReportNotBuiltYet("LOAD", "the load screen");
  } else {
    (void)LoadGame(slot);
  }
  return StepEnd::StopKeepPc;
}

// The question put on the confirmation panel; false when there is no panel
// to put it on (the caller then goes on as if answered yes).
bool AskedOnPanel(int text, int kind) {
  return CallUp(Services.openConfirmPanel,
                std::string_view(SystemSettings.confirmTexts[static_cast<size_t>(text)]), kind);
}

}  // namespace

void QuitGameNow() {
  ResetForNewScript();
  if (Registry.screenMode == ScreenMode::FullScreen || Registry.screenMode == ScreenMode::Maximised)
    CallUp(Services.leaveFullScreen);
  FrameTiming.quitRequested = 1;
}

void ReturnToTitle() {
  GameState.titleMode = TitleModeValue::TitleScreen;
  SystemFlags[S::saveControl] = 2;
  ShowTitleAfterReset(kTitleTransition);
}

void ShowTitleAtOnce() { ShowTitleAfterReset(kTitleTransition); }

void ConfirmQuit() {
  if (AskedOnPanel(ConfirmText::Exit, ConfirmKind::Quit)) return;
  QuitGameNow();
}

void ConfirmReturnToTitle() {
  if (AskedOnPanel(ConfirmText::Title, ConfirmKind::Title)) return;
  ReturnToTitle();
}

void ShowTitleAfterReset(int t) {
  ResetForNewScript();
  SystemFlags[S::playContext] = PlayContext::NoGame;
  ShowBackground("S000", t);
  (void)StartScript("stitle");  // a missing script is reported
}

void ConfirmEndReplay() {
  if (AskedOnPanel(ConfirmText::Kaiso, ConfirmKind::ReplayEnd)) return;
  CallUp(Services.endReplay);
}

void ReportNotBuiltYet(std::string_view command, std::string_view what) {
  ReportScriptError(std::string(command) + ": " + std::string(what) + " is not available yet");
}

void InstallGameCommands() {
  CommandTable[Opcode::GameInit] = &GameInit;
  CommandTable[Opcode::TitleMode] = &TitleMode;
  CommandTable[Opcode::SaveCtrl] = &SaveControl;
  CommandTable[Opcode::Title] = &ChapterTitle;
  CommandTable[Opcode::SaveThmb] = &SaveThumbnail;
  CommandTable[Opcode::GameClr] = &GameClear;
  CommandTable[Opcode::ExitGame] = &ExitGame;
  CommandTable[Opcode::ExitKaiso] = &ExitReplay;
  CommandTable[Opcode::GraEntry] = &GalleryEntry;
  CommandTable[Opcode::FullOpen] = &OpenGallery;
  CommandTable[Opcode::Web] = &Web;
  CommandTable[Opcode::Load] = &LoadCommand;
}

}  // namespace orvo
