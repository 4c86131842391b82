/*
 * Runs the choice screen: lays the current branch list out as a centred column of buttons, draws
 * them and passes mouse input to the shared hot spots. OpenChoices measures the button picture,
 * renders each text in two colours and switches the game mode; DrawChoices then advances the
 * decision before it paints. CloseChoices is handed to the hot-spot code as the callback that ends
 * the screen. Hovered and chosen are counted from 1, with 0 for none, while spots and texts are
 * indexed from 0.
 */
#include "select/choices.h"

#include <algorithm>
#include <string_view>

#include "graphics/transition.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "save/save.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "select/click_map.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/engine/variable_map.h"
#include "state/text/text_state.h"
#include "text/atlas.h"
#include "text/lifecycle.h"
#include "text/message.h"
#include "text/message_window.h"
#include "text/text_draw.h"

namespace orvo {

ChoiceScreenRecord ChoiceScreen;

namespace {

constexpr int kOpeningTransition = 2;
constexpr int32_t kDefaultGap = 20;
// 選択肢がない: a SELECT with no choice to show and no CANCEL branch.
constexpr std::string_view kNoChoices = "\x91\x49\x91\xF0\x8E\x88\x82\xAA\x82\xC8\x82\xA2";

void ReleaseTextImages() {
  for (ChoiceTextImages& t : ChoiceScreen.texts) {
    platform::DeleteImageHandle(t.normal);
    platform::DeleteImageHandle(t.hover);
    platform::DeleteSoftImage(t.normalSoft);
    platform::DeleteSoftImage(t.hoverSoft);
    // The record is emptied so that a later release or rebuild does not use the deleted handles
    // again.
    t = {};
  }
}

int ChoicePitch() {
  const int32_t pitch = Config.textWindow[0].charPitch;
  return pitch > 0 ? pitch : std::max(Geometry().fontSize, 2);
}

// The row of the text in a button: the configured text offset, 0 when not
// set (the glyph cell then starts at the button's top).
int TextTop() { return Config.choice.flags[0]; }

// A button's text in one colour into a new soft image of the button's size.
int MakeTextImage(const std::string& text, int32_t colour) {
  const int soft = platform::CreateSoftImage(ChoiceScreen.width, ChoiceScreen.height, true);
  platform::SoftImage* image = platform::GetSoftImage(soft);
  // Without an image the text is skipped, but the handle is still returned and released like the
  // others.
  if (image != nullptr)
    (void)DrawCentredText(*image, text, TextTop(), ChoicePitch(), static_cast<uint32_t>(colour));
  return soft;
}

// The soft images are kept beside the handles, so this can run again without rendering the text
// anew.
void MakeTextHandles(ChoiceTextImages& t) {
  platform::DeleteImageHandle(t.normal);
  platform::DeleteImageHandle(t.hover);
  t.normal = platform::MakeImageHandle(t.normalSoft);
  t.hover = platform::MakeImageHandle(t.hoverSoft);
}

// The column's centre, left edge and gap; a computed left edge or gap is
// kept in the configuration for the next choice.
int32_t CentreY() {
  // 0 means not configured. The centre is then half the message window's top while the window is
  // shown, otherwise the middle of the screen.
  if (Config.choice.centreY != 0) return Config.choice.centreY;
  if (SystemFlags[S::messageWindowShown] != 0) return Config.textWindow[0].y / 2;
  return ScreenInfo.gameHeight / 2;
}

int32_t LeftX(int32_t width) {
  // Once stored, the edge is no longer derived from the width. A 400 wide button on a 1280 wide
  // screen gives 440.
  if (Config.choice.leftX == 0) Config.choice.leftX = (ScreenInfo.gameWidth - width) / 2;
  return Config.choice.leftX;
}

int32_t Gap() {
  if (Config.choice.gap == 0) Config.choice.gap = kDefaultGap;
  return Config.choice.gap;
}

// The first button's top. A column that would leave the screen (a window
// at the top of the screen puts the centre at 0) is moved inside it as far
// as it fits.
int32_t ColumnTop(int32_t count, int32_t step, int32_t height) {
  // Three buttons 40 high with gap 20 and centre 300: step 60, top 210, bottom 370. The gap after
  // the last button is counted in the half height, so the column sits half a gap high.
  const int32_t top = CentreY() - step * count / 2;
  const int32_t bottom = top + step * (count - 1) + height;
  // With a screen 360 high, that bottom of 370 moves the top up by 10 to 200. A column taller than
  // the screen starts at 0 and runs off the bottom.
  if (bottom > ScreenInfo.gameHeight) return std::max(0, top - (bottom - ScreenInfo.gameHeight));
  return std::max(0, top);
}

void LayOutButtons(const BranchList& list) {
  const int32_t w = ChoiceScreen.width, h = ChoiceScreen.height;
  // Choices beyond the hot-spot limit get no button.
  const int32_t count = std::min<int32_t>(list.count, kMaxHotSpots);
  const int32_t left = LeftX(w), step = h + Gap();
  const int32_t first = ColumnTop(count, step, h);
  HotSpots.count = count;
  for (int32_t i = 0; i < count; ++i) {
    HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    s = {};
    s.top = first + step * i;
    s.bottom = s.top + h;
    s.left = left;
    s.right = left + w;
    s.branch = i;
    ChoiceTextImages& t = ChoiceScreen.texts[static_cast<size_t>(i)];
    const std::string& text = list.texts[static_cast<size_t>(i)];
    // Both colours are rendered now, so hovering only swaps handles when drawing.
    t.normalSoft = MakeTextImage(text, SystemFlags[S::choiceColour]);
    t.hoverSoft = MakeTextImage(text, SystemFlags[S::hoveredChoiceColour]);
    MakeTextHandles(t);
  }
}

}  // namespace

// A non-zero skipPastChoices lets skipping carry on through the choice; otherwise both the message
// skip and the held skip stop.
void EndSkipAtChoice() {
  if (Variables.g[G::skipPastChoices] != 0) return;
  MessageState.skip = 0;
  SystemFlags[S::skipHeld] = 0;
}

void OpenChoices() {
  const BranchList* list = CurrentBranchList();
  // An empty list is accepted while a cancel target exists; the screen then opens without buttons.
  if (list == nullptr || (list->count == 0 && BranchBlock.cancelTarget == 0)) {
    ReportScriptError(kNoChoices);
    (void)LeaveBranchBlock();
    return;
  }
  if (SpeakerName.state != NameState::Shown) SpeakerName.text.clear();
  StartTransition(kOpeningTransition);
  ReleaseTextImages();
  // Must be set before LayOutButtons, which takes both the hot-spot rectangles and the text image
  // size from them.
  ChoiceScreen.width = SystemParts.choiceBase.width;
  ChoiceScreen.height = SystemParts.choiceBase.height;
  HotSpots.hovered = HotSpots.chosen = HotSpots.decisionCountdown = 0;
  LayOutButtons(*list);
  PointAtFirstSpot();
  GameState.gameMode = GameMode::Choice;
  // Saved last, when the buttons, the selection and the Choice mode are already in place.
  AutoSave();
}

void DrawChoices() {
  // Nothing more is drawn once this returns true: the callback it is given deletes the handles
  // used below.
  if (StepDecision(&CloseChoices)) return;
  const bool hideChosen = BlinkHidesChosen();
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  for (int32_t i = 0; i < HotSpots.count && i < kMaxHotSpots; ++i) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    const bool hovered = HotSpots.hovered == i + 1;
    // The hover picture is optional. Position and hit area come from choiceBase's size in either
    // case.
    const WindowPicture& base = hovered && SystemParts.choiceBase2.present()
                                    ? SystemParts.choiceBase2
                                    : SystemParts.choiceBase;
    platform::DrawImage(ox + s.left, oy + s.top, base.image, true);
    // The blink hides only the text; the button picture is already drawn.
    if (hideChosen && HotSpots.chosen == i + 1) continue;
    const ChoiceTextImages& t = ChoiceScreen.texts[static_cast<size_t>(i)];
    platform::DrawImage(ox + s.left, oy + s.top, hovered ? t.hover : t.normal, true);
  }
}

int PressOnChoices(int buttons) {
  ClickHotSpot(buttons, &CloseChoices);
  return 1;
}

int MoveOverChoices() {
  HoverHotSpot();
  return 1;
}

void RebuildChoiceImages() {
  for (int32_t i = 0; i < HotSpots.count && i < kMaxHotSpots; ++i)
    MakeTextHandles(ChoiceScreen.texts[static_cast<size_t>(i)]);
}

// The chosen number is left standing here; OpenChoices and ClearPendingChoice set it to 0.
void CloseChoices() {
  ReleaseTextImages();
  HotSpots.count = 0;
  HotSpots.hovered = 0;
  BranchBlock.cancelTarget = 0;
  EndSkipAtChoice();
  CloseMessagePage();
}

// Forgets the selection and the cancel branch but leaves the buttons, their images and the game
// mode alone.
void ClearPendingChoice() {
  BranchBlock.cancelTarget = 0;
  HotSpots.hovered = HotSpots.chosen = HotSpots.decisionCountdown = 0;
}

bool ChoicePending() {
  return GameState.gameMode == GameMode::Choice || GameState.gameMode == GameMode::ClickMap;
}

void ResetSelectAtStartup() {
  // The images are released before the record is overwritten below, which would lose their
  // handles.
  ReleaseTextImages();
  ReleaseClickMap();
  ResetTextAtStartup();
  ChoiceScreen = {};
  ClearHotSpots();
}

}  // namespace orvo
