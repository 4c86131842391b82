// The backlog in the window: the wheel steps back through the recorded pages,
// each shown in the message window over its own background and line-up;
// closing puts the scene and the page back as they were.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "backlog/backlog.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo {

namespace {

// What the view overwrites, kept from its opening.
struct BacklogView {
  // The defaults are overwritten at each opening, so nothing from an earlier view can come back on
  // closing.
  int32_t textColour = 0;
  int32_t sprLine = 0;
  int32_t lineUpCount = 0;
  std::array<std::string, kLineUpMax> lineUpNames;
  std::string background;
  std::string speaker;
  std::string voice;
  int32_t zoomMode = 0, zoom = 0, targetX = 0, targetY = 0;
  std::vector<std::string> pageLines;
};
BacklogView view;

constexpr int kBacklogTransition = 4;

// The loop runs one step past the end so that the last piece is stored too. "a,,b" gives "a", ""
// and "b", and an empty text gives one empty string. The result is never empty, which is why
// ShowEntry may read element 0 unchecked.
std::vector<std::string> SplitAt(std::string_view text, char mark) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == mark) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A missing field counts as 0, and so does one that does not start with a number. ShowEntry relies
// on this for backgrounds recorded without a zoom.
int32_t Number(const std::vector<std::string>& fields, size_t i) {
  if (i >= fields.size()) return 0;
  return static_cast<int32_t>(std::strtol(fields[i].c_str(), nullptr, 10));
}

// Every slot is written, so no name of the line-up shown before is left behind. The count is
// passed apart from the list because closing hands over all kLineUpMax names, empty ones included.
void SetLineUp(const std::vector<std::string>& names, int count) {
  for (int i = 0; i < kLineUpMax; ++i)
    Sprites.slots[static_cast<size_t>(i)].name =
        i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string();
  Sprites.count = count;
}

// Precondition: i is below Count(). The texts, backgrounds, voices and line-ups are read at the
// same index without a check, so the four lists must stay parallel.
void ShowEntry(size_t i) {
  const BacklogRecord& b = Backlog;
  ClearPageDisplay();
  LayOutInstantly(static_cast<uint32_t>(SystemFlags[S::TextColour(5)]), SplitAt(b.texts[i], '\n'));

  // The fields are name, zoom and the two target coordinates: "room,150,320,240" sets zoom 150 at
  // (320, 240), while plain "room" reads as zoom 0.
  const std::vector<std::string> bg = SplitAt(b.backgrounds[i], ',');
  if (Number(bg, 1) != 0) {
    // Only a plain background needs the set-up mode; one that is already zoomed keeps its mode and
    // just takes the new numbers.
    if (SystemFlags[S::bgMode] == BgMode::Plain) SystemFlags[S::bgMode] = BgMode::ZoomSetUp;
    SystemFlags[S::bgZoom] = Number(bg, 1);
    SystemFlags[S::bgTargetX] = Number(bg, 2);
    SystemFlags[S::bgTargetY] = Number(bg, 3);
  } else if (SystemFlags[S::bgMode] != BgMode::Plain) {
    // Coming from a zoomed entry to one without zoom goes through ZoomEnding and not straight to
    // Plain.
    SystemFlags[S::bgMode] = BgMode::ZoomEnding;
  }
  ShowBackground(bg[0], kBacklogTransition);

  const std::vector<std::string> voices = SplitAt(b.voices[i], ',');
  SetSpeakerName(voices[0], 0xFFFFFFFFu);

  if (!b.lineUps[i].empty()) {
    std::vector<std::string> names;
    for (const std::string& part : SplitAt(b.lineUps[i], ',')) {
      // A part that starts with a digit is the line number, not a name: "12,anna,ben" gives
      // lastLine 12 and two names.
      if (!part.empty() && part[0] >= '0' && part[0] <= '9') {
        Sprites.lastLine = Number({part}, 0);
        continue;
      }
      // Names beyond kLineUpMax are dropped, which keeps the count within the slots.
      if (names.size() < static_cast<size_t>(kLineUpMax)) names.push_back(part);
    }
    SetLineUp(names, static_cast<int>(names.size()));
  } else {
    SetLineUp({}, 0);
  }
  RunLineUp(kBacklogTransition);

  if (voices.size() > 1 && !voices[1].empty()) (void)PlayVoice(voices[1]);
}

size_t Count() { return Backlog.texts.size(); }

bool InPlayMode() {
  const int32_t mode = GameState.gameMode;
  return mode == GameMode::Script || mode == GameMode::Choice || mode == GameMode::ClickMap;
}

}  // namespace

// Does nothing outside play, with an empty backlog or while another overlay is up. Everything that
// ShowEntry changes is copied into view before the first call that clears the page.
void OpenBacklogInWindow(int) {
  if (!InPlayMode() || Count() == 0 || GameState.overlayScreen != OverlayScreen::None) return;
  view = BacklogView{};
  view.textColour = SystemFlags[S::messageColour];
  view.sprLine = Sprites.lastLine;
  view.lineUpCount = Sprites.count;
  for (int i = 0; i < kLineUpMax; ++i)
    view.lineUpNames[static_cast<size_t>(i)] = Sprites.slots[static_cast<size_t>(i)].name;
  view.background = BgLayer.name;
  view.speaker = SpeakerName.recorded;
  view.voice = SoundState.lastVoice;
  view.zoomMode = SystemFlags[S::bgMode];
  view.zoom = SystemFlags[S::bgZoom];
  view.targetX = SystemFlags[S::bgTargetX];
  view.targetY = SystemFlags[S::bgTargetY];
  view.pageLines = MessagePage.lines;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  ClearPageDisplay();
  GameState.overlayScreen = OverlayScreen::BacklogInWindow;
  SetSpeakerName("", 0xFFFFFFFFu);
  SoundState.lastVoice.clear();
  // The step counts back from the newest page. With 10 records, step 1 shows index 9 and step 10
  // shows index 0.
  Backlog.step = 1;
  SetWindowShown(true);
  ShowEntry(Count() - static_cast<size_t>(Backlog.step));
}

// Returns 1 whenever the view is up, even if the wheel did not move, and 0 otherwise.
int WheelBacklogInWindow() {
  if (GameState.overlayScreen != OverlayScreen::BacklogInWindow) return 0;
  const int32_t delta = InputState.wheelDelta;
  if (delta > 0) {
    // The cast keeps the subtraction signed. With 10 records, step 9 leaves 1 and may move on;
    // step 10 leaves 0 and stays on the oldest page.
    if (static_cast<int64_t>(Count()) - Backlog.step > 0) {
      ++Backlog.step;
      ShowEntry(Count() - static_cast<size_t>(Backlog.step));
    }
  } else if (delta < 0) {
    // Going forward from the newest page leaves the backlog.
    if (Backlog.step < 2) {
      CloseBacklogInWindow();
    } else {
      --Backlog.step;
      ShowEntry(Count() - static_cast<size_t>(Backlog.step));
    }
  }
  return 1;
}

// The right button closes the view and wins if both buttons are set.
int PressBacklogInWindow(int buttons) {
  if (GameState.overlayScreen != OverlayScreen::BacklogInWindow) return 0;
  if (buttons & 2) {
    CloseBacklogInWindow();
  } else if (buttons & 1) {
    // A left click steps forward as the wheel down does.
    const int32_t saved = InputState.wheelDelta;
    // The wheel handler reads its direction from InputState, so the value is replaced for this one
    // call and put back afterwards.
    InputState.wheelDelta = -1;
    (void)WheelBacklogInWindow();
    InputState.wheelDelta = saved;
  }
  return 1;
}

bool BacklogInWindowStill() { return true; }

// Closing draws the saved scene again by the same calls ShowEntry uses. The zoom settings go back
// before ShowBackground, and the names before RunLineUp.
void CloseBacklogInWindow() {
  if (GameState.overlayScreen != OverlayScreen::BacklogInWindow) return;
  SetLineUp({view.lineUpNames.begin(), view.lineUpNames.end()}, view.lineUpCount);
  ClearPageDisplay();
  if (!view.speaker.empty()) SetSpeakerName(view.speaker, 0xFFFFFFFFu);
  // Set after the call above, and also when the speaker is empty, so the recorded name ends up
  // exactly as it was.
  SpeakerName.recorded = view.speaker;
  LayOutInstantly(static_cast<uint32_t>(view.textColour), view.pageLines);
  SystemFlags[S::bgMode] = view.zoomMode;
  SystemFlags[S::bgZoom] = view.zoom;
  SystemFlags[S::bgTargetX] = view.targetX;
  SystemFlags[S::bgTargetY] = view.targetY;
  ShowBackground(view.background, kBacklogTransition);
  RunLineUp(kBacklogTransition);
  SoundState.lastVoice = view.voice;
  GameState.overlayScreen = OverlayScreen::None;
  SystemFlags[S::skipHeld] = 0;
  MessageState.skip = 0;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
  // Entries with a line number have overwritten this. It is restored last, after RunLineUp.
  Sprites.lastLine = view.sprLine;
}

}  // namespace orvo
