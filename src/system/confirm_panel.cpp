/*
 * Runs the one modal panel that asks a question or shows a notice. OpenConfirm loads the pictures,
 * renders the message into an image, lays everything out and sets GameState.confirmKind, which the
 * hover, click and draw functions test first. DrawConfirm is also the clock: its calls advance the
 * opening, the blink after a yes and the quick-save notice's fade. A yes is carried out through
 * ConfirmUpcalls, and CloseConfirm releases the pictures held in ConfirmPanel.
 */
#include "system/confirm_panel.h"

#include <algorithm>
#include <vector>

#include "graphics/upcalls.h"
#include "platform/backends/backend.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/variables.h"
#include "sound/effects.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "system/system_settings.h"
#include "text/message.h"
#include "text/text_draw.h"

namespace orvo {

ConfirmPanelRecord ConfirmPanel;
ConfirmUpcallTable ConfirmUpcalls;

namespace {

// A game without "sys_panel" still lays its text and buttons out on a
// panel of this size; the panel itself is left undrawn.
constexpr int kFallbackPanelWidth = 400, kFallbackPanelHeight = 160;
constexpr int kFallbackButtonWidth = 80, kFallbackButtonHeight = 24;
constexpr int kLineStep = 32;

bool IsNotice(int kind) { return kind == ConfirmKind::NameEntry || kind == ConfirmKind::Notice; }

void Release(WindowPicture& p) {
  platform::DeleteImageHandle(p.image);
  platform::DeleteSoftImage(p.softImage);
  p = WindowPicture{};
}

void Adopt(WindowPicture& p, int softImage) {
  // The picture takes ownership of softImage. What it held before is released first, and a
  // negative number leaves it empty.
  Release(p);
  if (softImage < 0) return;
  p.softImage = softImage;
  if (const platform::SoftImage* image = platform::GetSoftImage(softImage)) {
    p.width = image->width;
    p.height = image->height;
  }
  p.image = platform::MakeImageHandle(softImage);
}

bool Load(WindowPicture& p, std::string_view name) {
  Adopt(p, LoadSystemPicture ? LoadSystemPicture(name) : -1);
  return p.present();
}

// Visits all nine pictures of the record. Closing and rebuilding both go through here, so a
// picture field added to the record must be added here too, or its handles would not be released.
template <typename Act>
void EachPicture(ConfirmPanelRecord& c, Act act) {
  for (WindowPicture* p : {&c.backdrop, &c.panel, &c.message}) act(*p);
  for (auto* pair : {&c.yes, &c.no, &c.single})
    for (WindowPicture& p : *pair) act(p);
}

void LoadPictures() {
  ConfirmPanelRecord& c = ConfirmPanel;
  (void)Load(c.backdrop, "sys_panel_back");
  (void)Load(c.panel, "sys_panel");
  (void)Load(c.single[0], "sys_panel_o1");
  (void)Load(c.single[1], "sys_panel_o2");
  // The fallback loads the notice button's file a second time instead of sharing the picture,
  // because each WindowPicture deletes its own handles on release.
  if (!Load(c.yes[0], "sys_panel_y1")) (void)Load(c.yes[0], "sys_panel_o1");
  if (!Load(c.yes[1], "sys_panel_y2")) (void)Load(c.yes[1], "sys_panel_o2");
  (void)Load(c.no[0], "sys_panel_n1");
  (void)Load(c.no[1], "sys_panel_n2");
}

// Returns views into text, which must outlive them. An empty text gives one empty line, and a
// trailing newline adds an empty last line that counts in the centring.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const size_t at = text.find('\n');
    std::string_view line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) return lines;
    text.remove_prefix(at + 1);
  }
}

// The text drawn line by line, centred, into a transparent image of the
// panel's size.
void MakeTextMessage(std::string_view text) {
  ConfirmPanelRecord& c = ConfirmPanel;
  const int w = c.panelWidth, h = c.panelHeight;
  const int soft = platform::CreateSoftImage(w, h, true);
  platform::SoftImage* image = platform::GetSoftImage(soft);
  if (image == nullptr) return;
  std::fill(image->pixels.begin(), image->pixels.end(), 0u);
  const int pitch = Registry.messageFontSize > 0 ? Registry.messageFontSize : 24;
  // A textTop of 0 means a quarter of the panel height: 40 for a panel 160 high.
  const int top = Config.confirmPanel.textTop != 0 ? Config.confirmPanel.textTop : h / 4;
  const std::vector<std::string_view> lines = SplitLines(text);
  const int n = static_cast<int>(lines.size());
  for (int k = 0; k < n; ++k) {
    const std::string_view line = lines[static_cast<size_t>(k)];
    // Each unit is half a pitch wide: ten units at pitch 24 take 120 pixels, so on a panel 400
    // wide x is 140.
    const int x = (w - VisibleUnits(line) * pitch / 2) / 2;
    // Centres the block of lines around top: one line sits at top, two at top - 16 and top + 16,
    // three at top - 32, top and top + 32.
    const int y = kLineStep * k + top - 16 * n + 16;
    (void)DrawTextInTextColour(*image, line, x, y, pitch);
  }
  Adopt(c.message, soft);
}

void DrawAt(const WindowPicture& p, int x, int y) {
  if (p.image >= 0)
    platform::DrawImage(ScreenInfo.originX + x, ScreenInfo.originY + y, p.image, true);
}

void DrawMessage() {
  const ConfirmPanelRecord& c = ConfirmPanel;
  if (!c.imageMessage) {
    DrawAt(c.message, c.panelX, c.panelY);
    return;
  }
  const std::array<int32_t, 3>& offset = SystemSettings.confirmPicture;
  int x = c.panelX + offset[0];
  // A nonzero third value makes the x offset mark the picture's centre instead of its left edge.
  if (offset[2] != 0) x -= c.message.width / 2;
  DrawAt(c.message, x, c.panelY + offset[1]);
}

void DrawButtons(int kind) {
  const ConfirmPanelRecord& c = ConfirmPanel;
  if (IsNotice(kind)) {
    DrawAt(c.single[c.hovered == ConfirmButton::No ? 1 : 0], c.noX, c.noY);
    return;
  }
  DrawAt(c.no[c.hovered == ConfirmButton::No ? 1 : 0], c.noX, c.noY);
  const bool blinking = c.phase == ConfirmPhase::ClosingYes || c.phase == ConfirmPhase::BlinkingYes;
  // Yes is shown and hidden in runs of four frames: counter 0 to 3 drawn, 4 to 7 skipped, and so
  // on. DrawConfirm counts after drawing, so a closing panel ends on the visible run 16 to 19.
  if (blinking && c.hovered == ConfirmButton::Yes && (c.counter & 4) != 0) return;
  DrawAt(c.yes[c.hovered == ConfirmButton::Yes ? 1 : 0], c.yesX, c.yesY);
}

void DrawQuickSaveNotice() {
  ConfirmPanelRecord& c = ConfirmPanel;
  // Counting before drawing makes the first frame number 1, at alpha 32. The call that reaches 32
  // gets alpha 0 and closes the panel instead of drawing it.
  ++c.counter;
  const int32_t alpha = QuickSaveNoticeAlpha(c.counter);
  if (alpha <= 0) {
    CloseConfirm();
    return;
  }
  platform::SetDrawBlend(platform::BlendMode::Alpha, alpha);
  DrawAt(c.panel, c.panelX, c.panelY);
  DrawMessage();
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

bool Inside(int x, int y, int left, int top, int w, int h) {
  return x >= left && y >= top && x < left + w && y < top + h;
}

}  // namespace

// Rises by 32 a frame to 224 at frame 7, holds 255 from frame 8, then falls from 1023 - 32 * 24 =
// 255 at frame 24 to 31 at frame 31.
int32_t QuickSaveNoticeAlpha(int32_t counter) {
  if (counter <= 7) return 32 * counter;
  if (counter < 24) return 255;
  if (counter < kQuickSaveNoticeFrames) return 1023 - 32 * counter;
  return 0;
}

// The button centres lie at a quarter and three quarters of the panel width, 16 pixels above its
// bottom edge, before the configured offsets. With zero offsets, a 400 x 160 panel and 80 x 24
// buttons in an 800 x 600 game give panel (200, 220), yes (260, 340) and no (460, 340).
void LayOutConfirmPanel(int kind, int gameWidth, int gameHeight, ConfirmPanelRecord* c) {
  const int w = c->panelWidth, h = c->panelHeight;
  const int bw = c->buttonWidth, bh = c->buttonHeight;
  const ConfirmPanelLayout& offset = Config.confirmPanel;
  c->panelX = (gameWidth - w) / 2;
  c->panelY = (gameHeight - h) / 2;
  c->yesX = c->panelX + w / 4 - bw / 2 + offset.yesX;
  c->noX = c->panelX + 3 * w / 4 - bw / 2 + offset.noX;
  c->yesY = c->panelY + h - bh - 16 + offset.yesY;
  c->noY = c->panelY + h - bh - 16 + offset.noY;
  // The one button goes midway between the two places: 260 and 460 give 360.
  if (kind == ConfirmKind::Notice) c->noX = (c->yesX + c->noX) / 2;
}

bool OpenConfirm(std::string_view textCp932, int kind) {
  if (GameState.titleMode == TitleModeValue::NoGame) {
    if (kind == ConfirmKind::Title) {
      CallUp(ConfirmUpcalls.titleAtOnce);
      return true;
    }
    if (kind == ConfirmKind::ReplayEnd) {
      CallUp(ConfirmUpcalls.endReplay);
      return true;
    }
  }
  // An open panel must be closed before the record is overwritten below, or its picture handles
  // would be lost. The close may also switch the window menu on, so it precedes the call that
  // switches it off.
  if (GameState.confirmKind != ConfirmKind::None) CloseConfirm();
  PlaySystemSound(SystemSound::ScreenOpens);
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  FinishTyping();
  MessageState.skip = 0;
  SystemFlags[S::skipHeld] = 0;

  ConfirmPanelRecord& c = ConfirmPanel;
  c = ConfirmPanelRecord{};
  c.text = std::string(textCp932);
  LoadPictures();
  c.panelWidth = c.panel.present() ? c.panel.width : kFallbackPanelWidth;
  c.panelHeight = c.panel.present() ? c.panel.height : kFallbackPanelHeight;
  // One size serves both buttons, so a yes picture of another size does not change its click area.
  const WindowPicture& button = c.no[0].present() ? c.no[0] : c.single[0];
  // Without button pictures the buttons keep a place to be clicked.
  c.buttonWidth = button.present() ? button.width : kFallbackButtonWidth;
  c.buttonHeight = button.present() ? button.height : kFallbackButtonHeight;
  if (!textCp932.empty() && textCp932.front() == '>') {
    // If the picture cannot be loaded, imageMessage stays false and the panel opens without a
    // message.
    c.imageMessage = Load(c.message, textCp932.substr(1));
  } else {
    MakeTextMessage(textCp932);
  }
  LayOutConfirmPanel(kind, ScreenInfo.gameWidth, ScreenInfo.gameHeight, &c);
  if (Variables.g[G::pointerToChoices] != 0) {
    const auto& backend = platform::ActiveBackend();
    if (backend.warpMouse) backend.warpMouse(c.yesX + 1, c.yesY + 1);
  }
  GameState.confirmKind = kind;
  // The quick-save notice skips the opening because its fade runs on the same counter, which a
  // click during Opening would set back to 0.
  c.phase = kind == ConfirmKind::QuickSaveNotice ? ConfirmPhase::Steady : ConfirmPhase::Opening;
  return true;
}

void OpenConfirmOfKind(int kind) {
  int text = ConfirmText::Saved;
  switch (kind) {
    case ConfirmKind::NameEntry:
      text = ConfirmText::ChangeName;
      break;
    case ConfirmKind::Quit:
      text = ConfirmText::Exit;
      break;
    case ConfirmKind::Title:
      text = ConfirmText::Title;
      break;
    case ConfirmKind::Overwrite:
      text = ConfirmText::OverSave;
      break;
    case ConfirmKind::Delete:
      text = ConfirmText::Delete;
      break;
    case ConfirmKind::QuickSaveNotice:
      text = ConfirmText::QuickSaved;
      break;
    case ConfirmKind::Load:
      text = ConfirmText::Load;
      break;
    case ConfirmKind::ReplayEnd:
      text = ConfirmText::Kaiso;
      break;
    case ConfirmKind::CopyOver:
      text = ConfirmText::OverCopy;
      break;
    default:
      break;
  }
  (void)OpenConfirm(SystemSettings.confirmTexts[static_cast<size_t>(text)], kind);
}

void ConfirmHover() {
  ConfirmPanelRecord& c = ConfirmPanel;
  // Hover is frozen outside Steady, which keeps yes marked as hovered for the whole blink.
  if (GameState.confirmKind == ConfirmKind::None || c.phase != ConfirmPhase::Steady) return;
  const int x = InputState.mouseX, y = InputState.mouseY;
  int32_t now = ConfirmButton::None;
  if (Inside(x, y, c.noX, c.noY, c.buttonWidth, c.buttonHeight))
    now = ConfirmButton::No;
  else if (!IsNotice(GameState.confirmKind) &&
           Inside(x, y, c.yesX, c.yesY, c.buttonWidth, c.buttonHeight))
    now = ConfirmButton::Yes;
  if (now == c.hovered) return;
  c.hovered = now;
  if (now != ConfirmButton::None) PlaySystemSound(SystemSound::Hover);
}

void ConfirmClick(int buttons) {
  ConfirmPanelRecord& c = ConfirmPanel;
  const int kind = GameState.confirmKind;
  if (kind == ConfirmKind::None) return;
  // A yes already given takes no more clicks, so its action cannot run twice.
  if (c.phase == ConfirmPhase::ClosingYes || c.phase == ConfirmPhase::BlinkingYes) return;
  // A click during the opening ends it and is then handled as a normal click, so a single press
  // can already answer.
  if (c.phase == ConfirmPhase::Opening) {
    c.phase = ConfirmPhase::Steady;
    c.counter = 0;
    ConfirmHover();  // the pointer may already rest on a button
  }
  if ((buttons & 2) != 0) {
    PlaySystemSound(SystemSound::Back);
    CloseConfirm();
    return;
  }
  if ((buttons & 1) == 0 || c.hovered == ConfirmButton::None) return;
  if (c.hovered == ConfirmButton::No) {
    PlaySystemSound(SystemSound::Back);
    CloseConfirm();
    return;
  }
  if (kind == ConfirmKind::QuickSaveNotice) return;
  // Starts the blink, at whose end DrawConfirm closes the panel. Only the title question closes at
  // once, right after its upcall.
  c.phase = ConfirmPhase::ClosingYes;
  c.counter = 0;
  switch (kind) {
    case ConfirmKind::Quit:
      CallUp(ConfirmUpcalls.quitGame);
      break;
    case ConfirmKind::Title:
      CallUp(ConfirmUpcalls.returnToTitle);
      CloseConfirm();
      break;
    case ConfirmKind::ReplayEnd:
      CallUp(ConfirmUpcalls.endReplay);
      break;
    case ConfirmKind::Overwrite:
    case ConfirmKind::Delete:
    case ConfirmKind::Load:
    case ConfirmKind::CopyOver:
      CallUp(ConfirmUpcalls.answerSaveQuestion, kind);
      break;
    default:
      break;
  }
  PlaySystemSound(SystemSound::Operate);
}

void DrawConfirm() {
  ConfirmPanelRecord& c = ConfirmPanel;
  const int kind = GameState.confirmKind;
  if (kind == ConfirmKind::None) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (kind == ConfirmKind::QuickSaveNotice) {
    DrawQuickSaveNotice();
    return;
  }
  if (c.backdrop.image >= 0)
    platform::DrawImage(ScreenInfo.originX, ScreenInfo.originY, c.backdrop.image, true);
  // While opening, the panel picture is stretched about its middle line, and message and buttons
  // wait for Steady. A panel 160 high reaches 10 pixels each way at frame 1 and 70 at frame 7,
  // then stands at full height on the next call.
  if (c.phase == ConfirmPhase::Opening) {
    ++c.counter;
    const int half = c.counter * c.panelHeight / 16;
    const int middle = ScreenInfo.originY + c.panelY + c.panelHeight / 2;
    const int left = ScreenInfo.originX + c.panelX;
    if (c.panel.image >= 0 && half > 0)
      platform::DrawImageStretched(left, middle - half, left + c.panelWidth, middle + half,
                                   c.panel.image, true);
    if (c.counter >= kConfirmOpeningFrames) {
      c.phase = ConfirmPhase::Steady;
      c.counter = 0;
      ConfirmHover();
    }
    return;
  }
  DrawAt(c.panel, c.panelX, c.panelY);
  DrawMessage();
  DrawButtons(kind);
  if (c.phase == ConfirmPhase::ClosingYes || c.phase == ConfirmPhase::BlinkingYes) {
    ++c.counter;
    if (c.phase == ConfirmPhase::ClosingYes && c.counter >= kConfirmClosingFrames) CloseConfirm();
  }
}

// Drops the panel without running an answer. The pictures are released before the reset, which
// would lose their handles. With an overlay screen still open, the window menu is not switched on.
void CloseConfirm() {
  EachPicture(ConfirmPanel, [](WindowPicture& p) { Release(p); });
  ConfirmPanel = ConfirmPanelRecord{};
  if (GameState.overlayScreen == OverlayScreen::None)
    CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
  GameState.confirmKind = ConfirmKind::None;
}

// Only the handles are made anew. The soft images, sizes and phase stay, so an open panel carries
// on where it was.
void RebuildConfirmImages() {
  EachPicture(ConfirmPanel, [](WindowPicture& p) {
    platform::DeleteImageHandle(p.image);
    p.image = p.softImage >= 0 ? platform::MakeImageHandle(p.softImage) : -1;
  });
}

}  // namespace orvo
