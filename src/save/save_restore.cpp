// loadGame's checks and restore: every value the restore uses is checked
// first, and only a slot that passes changes the running game.
#include <algorithm>

#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "save/save_internal.h"
#include "save/subsystems.h"
#include "save/upcalls.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/upcalls.h"
#include "script/variables.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo::save {

namespace {

// The slot the saved script is loaded into to be checked before anything
// changes (slot 2 holds nothing else).
constexpr int kCheckSlot = 2;
constexpr int kMaxAutoValue = 255;
constexpr int kMaxMusicNumber = 999;
constexpr int kMaxTransitionSpeed = 4;
// Window layout bounds: a position or size within 16 game screens of the
// largest size, a line of at most 1000 characters, a page of 1000 rows.
constexpr int32_t kMaxPosition = 32767;
constexpr int32_t kMaxCharsPerLine = 1000;
constexpr int32_t kMaxRowsPerPage = 1000;
constexpr int32_t kMaxPitch = 1024;

template <typename Array>
bool AllZero(const Array& values) {
  return std::all_of(values.begin(), values.end(), [](auto v) { return v == 0; });
}

// Every bank zero: no game ever saved it (S1 is 1 in play); a file zeroed
// past its header.
bool BanksAllZero(const SlotBanks& b) {
  return AllZero(b.v) && AllZero(b.b) && AllZero(b.f) && AllZero(b.d) && AllZero(b.r) &&
         AllZero(b.l) && AllZero(b.sAfterL) && AllZero(b.s);
}

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

int32_t LineAt(const ScriptSlot& slot, uint32_t pc) {
  if (pc + 2 > CodeLimit(slot)) return -1;
  return slot.code[pc] | (slot.code[pc + 1] << 8);
}

// The first instruction whose line is `line` or more exists in the slot.
bool HasLineAtOrAfter(int slotIndex, int32_t line) {
  const ScriptSlot& slot = ScriptSlots[static_cast<size_t>(slotIndex)];
  const uint32_t limit = CodeLimit(slot);
  for (uint32_t pc = 0; pc + 3 <= limit; pc += 3u + slot.code[pc + 2])
    if (LineAt(slot, pc) >= line) return true;
  return false;
}

bool IsBranchScreen(int32_t mode) { return mode == GameMode::Choice || mode == GameMode::ClickMap; }

// Where the saved script resumes, checked against the script itself: the
// saved position when it starts an instruction of that line, else the first
// instruction of the saved line or later.
struct Resume {
  uint32_t pc = 0;
  bool seekLine = false;
};

bool FindResume(const SlotBanks& banks, Resume* out) {
  const ScriptSlot& slot = ScriptSlots[kCheckSlot];
  const auto pc = static_cast<uint32_t>(banks.s[S::currentPc]);
  const int32_t line = banks.s[S::savedResumeLine];
  if (pc < CodeLimit(slot) && IsInstructionStart(kCheckSlot, pc) &&
      (line == 0 || LineAt(slot, pc) == line)) {
    out->pc = pc;
    return true;
  }
  out->seekLine = true;
  return line != 0 && HasLineAtOrAfter(kCheckSlot, line);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void PutBanks(const SlotBanks& banks) {
  Variables.v = banks.v;
  // B20000..B29999 belong to the global data: the running game keeps its own.
  std::copy_n(banks.b.begin(), kGlobalBFirst, Variables.b.begin());
  Variables.f = banks.f;
  Variables.d = banks.d;
  Variables.r = banks.r;
  Variables.l = banks.l;
  const int32_t namesChanged = SystemFlags[S::namesChanged];
  std::copy_n(banks.sAfterL.begin(), banks.sAfterL.size(), SystemFlags.begin());
  SystemFlags = banks.s;
  SystemFlags[S::namesChanged] = namesChanged;
  // A CALL2 sub-script's slot is not saved; the main script resumes.
  SystemFlags[S::subScriptActive] = 0;
}

void PutInterpreter(const SlotHeader& h, const SlotBanks& banks, const Resume& resume) {
  const auto& s = banks.s;
  InterpreterRecord& in = Interpreter;
  in.skipNext = 0;
  in.subScriptName.clear();
  in.callDepth = s[S::callDepth];
  in.blockDepth = s[S::blockDepth];
  for (int i = 0; i < kSavedCallFrames; ++i) {
    CallFrame& f = in.callStack[static_cast<size_t>(i)];
    const bool used = i < in.callDepth;
    f.scriptName = used ? h.callStack[static_cast<size_t>(i)] : std::string();
    f.returnPc = used ? static_cast<uint32_t>(s[S::SavedReturnPc(i)]) : 0;
    f.savedBlockDepth = used ? s[S::SavedBlockDepth(i)] : 0;
    BranchExit& e = in.branchExit[static_cast<size_t>(i)];
    const int32_t target = s[S::SavedBranchExit(i)];
    e = target > 0
            ? BranchExit{true, static_cast<uint32_t>(target), s[S::SavedBranchCallDepth(i)], 0}
            : BranchExit{};
  }
  in.exitsBelow = kMaxBlockDepth;  // any entry may be set
  ScriptSlot& slot = ScriptSlots[0];
  if (resume.seekLine) {
    (void)SeekLine(s[S::savedResumeLine]);  // checked to exist beforehand
  } else {
    slot.pc = resume.pc;
  }
  slot.currentLine = std::max(0, LineAt(slot, slot.pc));
}

void PutSprites(const SlotHeader& h, int32_t count) {
  for (size_t i = 0; i < h.sprites.size(); ++i) Sprites.slots[i].name = h.sprites[i];
  Sprites.count = count;
  if (count == kCharacterMode) {
    RemakeCharacterMode();
  } else {
    RunLineUp(-1);
  }
}

// The message lines shown whole, in the read or unread colour as G54
// chooses, the window open as it was, the name plate again.
void PutMessage(const SlotHeader& h, const SlotBanks& banks) {
  const bool windowShown = banks.s[S::messageWindowShown] != 0;
  SystemFlags[S::messageWindowShown] = 0;
  if (windowShown) OpenWindow(0);
  const auto colour = static_cast<uint32_t>(
      banks.s[Variables.g[G::readTextColour] != 0 ? S::readMessageColour : S::messageColour]);
  LayOutInstantly(colour & 0xFFFFFF, SplitLines(h.message));
  FinishTyping();
  if (!h.namePlate.empty()) {
    SetSpeakerName(h.namePlate, colour & 0xFFFFFF);
    SpeakerName.state = banks.s[S::savedNamePlateState];
  }
  SpeakerName.recorded = h.pendingSpeaker;
  MessageState.skip = 0;
  MessageState.autoMode = banks.s[S::savedAutoMode];
  MessageState.autoCountdown = 0;
  MessageWindow.quickSkipSwitch = banks.s[S::savedQuickSkipSwitch];
}

void PutSound(const SlotHeader& h, const SlotBanks& banks) {
  SoundState.lastVoice = h.lastVoice;
  SoundState.replayVoice = h.lastVoice;
  PlayMusic(0);
  PlayMusic(banks.s[S::musicPlaying]);
  for (int ch = 0; ch < kLoopChannels; ++ch) StopLoop(ch);
  const std::vector<std::string> names = [&] {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at;
         out.size() < kLoopChannels && (at = h.loops.find('.', start)) != std::string::npos;
         start = at + 1)
      out.push_back(h.loops.substr(start, at - start));
    if (out.empty() && !h.loops.empty()) out.push_back(h.loops);
    return out;
  }();
  SoundState.currentLoopName = names.empty() ? std::string() : names.front();
  for (size_t ch = 0; ch < names.size(); ++ch)
    if (!names[ch].empty()) PlayLoop(names[ch], static_cast<int>(ch));
  SoundState.backgroundVoiceName = h.backgroundVoice;
  if (!h.backgroundVoice.empty()) PlayBackgroundVoice(h.backgroundVoice);
}

}  // namespace

bool CheckRestoredValues(const SlotBanks& banks, std::string* why) {
  const auto& s = banks.s;
  if (BanksAllZero(banks)) {
    *why = "holds no game (every variable is zero)";
    return false;
  }
  struct Check {
    int index;
    int32_t low, high;
    const char* what;
  };
  const Check checks[] = {
      {S::callDepth, 0, kMaxCallDepth, "call depth"},
      {S::blockDepth, 0, kMaxBlockDepth, "block depth"},
      {S::currentPc, 0, static_cast<int32_t>(kMaxCodeSize) - 1, "script position"},
      {S::savedLineUpCount, kCharacterMode, kLineUpMax, "sprite line-up count"},
      {S::transitionSpeed, 0, kMaxTransitionSpeed, "transition speed"},
      {S::messageWindowType, -1, 2, "message-window type"},
      {S::savedNamePlateState, NameState::None, NameState::RemoveAtNextMessage, "name-plate state"},
      {S::savedAutoMode, 0, kMaxAutoValue, "auto mode"},
      {S::musicPlaying, 0, kMaxMusicNumber, "music number"},
      {S::savedResumeLine, 0, 65535, "script line"},
      // The message window's layout, which the text layout and drawing
      // multiply and add: generous bounds that no arithmetic overflows.
      {S::waitIconX, -kMaxPosition, kMaxPosition, "click-wait icon x"},
      {S::waitIconY, -kMaxPosition, kMaxPosition, "click-wait icon y"},
      {S::windowX, -kMaxPosition, kMaxPosition, "window x"},
      {S::windowY, -kMaxPosition, kMaxPosition, "window y"},
      {S::textOffsetX, -kMaxPosition, kMaxPosition, "text x"},
      {S::textOffsetY, -kMaxPosition, kMaxPosition, "text y"},
      {S::textAreaWidth, 0, kMaxPosition, "text area width"},
      {S::textAreaHeight, 0, kMaxPosition, "text area height"},
      {S::charsPerLine, 0, kMaxCharsPerLine, "characters per line"},
      {S::rowsPerPage, 0, kMaxRowsPerPage, "rows per page"},
      {S::charPitch, 0, kMaxPitch, "character pitch"},
      {S::linePitch, 0, kMaxPitch, "line pitch"},
      {S::namePlateX, -kMaxPosition, kMaxPosition, "name plate x"},
      {S::namePlateY, -kMaxPosition, kMaxPosition, "name plate y"},
  };
  for (const Check& c : checks) {
    if (!InRange(s[c.index], c.low, c.high)) {
      *why =
          "holds a " + std::string(c.what) + " out of range (" + std::to_string(s[c.index]) + ")";
      return false;
    }
  }
  const int32_t wait = s[S::savedWaitState];
  if (!InRange(wait, WaitState::Running, WaitState::ZoomEnd) || wait == 6) {
    *why = "holds a wait state out of range (" + std::to_string(wait) + ")";
    return false;
  }
  for (int i = 0; i < kSavedCallFrames; ++i) {
    const bool frame = i < s[S::callDepth];
    if ((frame && (!InRange(s[S::SavedBlockDepth(i)], 0, kMaxBlockDepth) ||
                   !InRange(s[S::SavedReturnPc(i)], 0, static_cast<int32_t>(kMaxCodeSize) - 1))) ||
        !InRange(s[S::SavedBranchExit(i)], 0, static_cast<int32_t>(kMaxCodeSize) - 1) ||
        !InRange(s[S::SavedBranchCallDepth(i)], 0, kMaxCallDepth)) {
      *why = "holds a call or branch record out of range";
      return false;
    }
  }
  return true;
}

bool RestoreSlot(const CheckedSlot& slot, std::string* why) {
  const SlotHeader& h = slot.header;
  const SlotBanks& banks = slot.banks;
  // The saved script must exist and hold the saved position before
  // anything changes.
  Resume resume;
  if (h.script.empty() || !ScriptUpcalls.loadScript ||
      !ScriptUpcalls.loadScript(h.script, kCheckSlot)) {
    *why = "names the script " + h.script + ", which this game does not have";
    return false;
  }
  if (!FindResume(banks, &resume)) {
    *why = "names a place that script " + h.script + " does not have";
    return false;
  }

  CallUp(SaveUpcalls.clearSceneForLoad);
  ResetMessagePage();
  Sprites.restoringGame = true;
  if (!LoadMainScript(h.script, false)) {
    Sprites.restoringGame = false;
    *why = "names the script " + h.script + ", which could not be loaded";
    return false;
  }
  PutBanks(banks);
  PutInterpreter(h, banks, resume);
  const int32_t savedMode = banks.s[S::savedGameMode];
  GameState.gameMode = GameMode::Script;
  GameState.waitState = IsBranchScreen(savedMode) ? WaitState::Running : banks.s[S::savedWaitState];
  GameState.effectBusy = EffectBusy::None;
  GameState.sleepRemainingMs = 0;
  GameState.extraSteps = 0;
  GameState.stopAfterStep = 0;

  // Every S value is the file's; the scene's own steps below may write S
  // (the window layout of a window type, the line-up's motion values), so
  // the saved values are put back once the scene stands.
  const auto savedFlags = SystemFlags;
  SaveState.savedNames = {h.names[0], h.names[1], h.names[2], h.names[3], h.names[4]};
  SaveState.chapterTitle = h.names[5];
  SaveState.thumbnailName = h.thumbnailImage;
  BgLayer.name = h.background;
  OverlayLayer.name = h.overlay;
  FaceLayer.name = h.face;
  for (size_t i = 0; i < h.objects.size(); ++i) ObjectSlots[i].name = h.objects[i];
  MessageWindow.customPicture = h.windowStyle;
  MessageWindow.type = -1;  // the saved type is set up afresh
  if (banks.s[S::messageWindowType] >= 0) SetWindowType(banks.s[S::messageWindowType]);
  PutSprites(h, banks.s[S::savedLineUpCount]);
  // The subsystems above the save take theirs (the manpu effects, the
  // backlog).
  for (const SubsystemRecord& r : Subsystems)
    if (r.restore) r.restore(h, banks);
  CallUp(SaveUpcalls.afterLoad);
  PutSound(h, banks);
  SystemFlags = savedFlags;
  PutMessage(h, banks);
  SystemFlags[S::messageWindowShown] = savedFlags[S::messageWindowShown];
  LoadRule(h.mask);
  CallUp(SaveUpcalls.updateWindowMenu);
  Sprites.restoringGame = false;
  SaveState.justRestored = 1;
  return true;
}

}  // namespace orvo::save
