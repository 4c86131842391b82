// The message window's pictures and system parts, its types, its fade, and
// the draws of the window's own parts.
#include "text/message_window.h"

#include <algorithm>

#include "archive/file.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "sound/sound.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "text/message.h"
#include "text/message_window_internal.h"
#include "text/upcalls.h"

namespace orvo {

// Loads the window's system pictures, writes the geometry of the current window type into
// SystemFlags, starts the fades and draws the window's own parts. A picture is a kept soft image
// plus an image handle made from it, so the handles can be rebuilt without loading again.
// LoadSystemParts fills the shared record and ends by forcing window type 0, which loads the base
// picture and sets the layout that the draws read. OpenWindow and CloseWindow only set up
// WindowFade; its value is not stepped here.
SystemPartsRecord SystemParts;
int (*LoadSystemPicture)(std::string_view name) = &LoadImage;

namespace {

constexpr int kFullFade = 65535;
constexpr int kMsPerFadeFrame = 60;
constexpr int kShowAgainMs = 500;
// The player's window colour (G49 on: the window picture takes G48, G47, G46
// as red, green and blue).
constexpr int kFramePartsSide = 48;
constexpr uint32_t kFramePartsGrey = 0x80404040u;  // grey 64 at alpha 128
constexpr int kChoiceBaseWidth = 500, kChoiceBaseHeight = 40;

constexpr const char* kBacklogPartNames[kBacklogPartCount] = {
    "sys_bl_bar", "sys_bl_cur", "sys_bl_up1",  "sys_bl_up2",  "sys_bl_down1", "sys_bl_down2",
    "sys_bl_vr1", "sys_bl_vr2", "sys_bl_end1", "sys_bl_end2", "sys_bl_line"};

// Takes over softImage as the picture's own. The old picture is released first, so softImage must
// not be the handle p already holds. If the handle yields no image, width and height stay at the 0
// that ReleasePicture left.
void AdoptPicture(WindowPicture& p, int softImage) {
  ReleasePicture(p);
  p.softImage = softImage;
  if (const platform::SoftImage* image = platform::GetSoftImage(softImage)) {
    p.width = image->width;
    p.height = image->height;
  }
  MakePictureImage(p);
}

bool Skipping() { return MessageState.skip != 0; }

int WindowX() { return ScreenInfo.originX + SystemFlags[S::windowX]; }
int WindowY() { return ScreenInfo.originY + SystemFlags[S::windowY]; }

void DrawPicture(const WindowPicture& p, int x, int y) {
  if (p.image >= 0) platform::DrawImage(x, y, p.image, true);
}

// Overwrites the colour of every pixel and keeps its alpha. With red 300, green 16 and blue 0 the
// clamped colour is 0xFF1000, so a pixel 0x80123456 becomes 0x80FF1000. The picture's own colours
// are lost, and only loading it again brings them back.
void FillWithWindowColour(WindowPicture& p) {
  platform::SoftImage* image = platform::GetSoftImage(p.softImage);
  if (image == nullptr || image->paletted || Variables.g[G::windowColourFill] == 0) return;
  const uint32_t rgb = static_cast<uint32_t>(std::clamp(Variables.g[G::windowRed], 0, 255)) << 16 |
                       static_cast<uint32_t>(std::clamp(Variables.g[G::windowGreen], 0, 255)) << 8 |
                       static_cast<uint32_t>(std::clamp(Variables.g[G::windowBlue], 0, 255));
  for (uint32_t& px : image->pixels) px = (px & 0xFF000000u) | rgb;
  // The existing handle was made from the old pixels, so it has to be made again for the colour to
  // show.
  MakePictureImage(p);
}

void SizeFromBase(const TextWindowLayout& fallback) {
  const WindowPicture& base = SystemParts.base;
  MessageWindow.width = base.present() ? base.width : fallback.width;
  MessageWindow.height = base.present() ? base.height : fallback.height;
}

// Characters per line and rows from the text area, when the configuration
// asks for it; otherwise as configured.
void FitText(const TextWindowLayout& l, int32_t* chars, int32_t* rows) {
  *chars = l.charsPerLine;
  *rows = l.rowsPerPage;
  if (Config.fitTextToWindow == 0) return;
  // One column fewer than fits: an area 500 wide at pitch 25 gives 19 characters. A pitch of 0
  // keeps the configured count and avoids a division by zero.
  if (l.charPitch > 0) *chars = l.textAreaWidth / l.charPitch - 1;
  // Ten pixels of the height are held back: an area 150 high at pitch 35 gives 140 / 35 = 4 rows.
  if (l.linePitch > 0) *rows = (l.textAreaHeight - 10) / l.linePitch;
}

void ApplyTextLayout(const TextWindowLayout& l) {
  int32_t chars = 0, rows = 0;
  FitText(l, &chars, &rows);
  SystemFlags[S::textOffsetX] = l.textOffsetX;
  SystemFlags[S::textOffsetY] = l.textOffsetY;
  SystemFlags[S::textAreaWidth] = l.textAreaWidth;
  SystemFlags[S::textAreaHeight] = l.textAreaHeight;
  SystemFlags[S::charsPerLine] = chars;
  SystemFlags[S::rowsPerPage] = rows;
  SystemFlags[S::charPitch] = l.charPitch;
  SystemFlags[S::linePitch] = l.linePitch;
}

// The fill needs the freshly loaded picture, and the size is taken last, from whatever base
// picture was found.
void LoadBaseOfType0() {
  LoadOptionalPicture(SystemParts.base, "sys_tw");
  FillWithWindowColour(SystemParts.base);
  LoadOptionalPicture(SystemParts.second, "sys_tw2");
  LoadOptionalPicture(SystemParts.faceOverlay, "sys_tw_face");
  SizeFromBase(Config.textWindow[0]);
}

void LoadFrameParts() {
  // A failed load has already emptied the picture, so the grey square below simply takes its
  // place. At 48 a side it splits evenly into nine pieces of 16 x 16.
  if (LoadPicture(SystemParts.frameParts, "win_parts")) return;
  const int soft = platform::CreateSoftImage(kFramePartsSide, kFramePartsSide, true);
  if (platform::SoftImage* image = platform::GetSoftImage(soft))
    std::fill(image->pixels.begin(), image->pixels.end(), kFramePartsGrey);
  AdoptPicture(SystemParts.frameParts, soft);
}

// Needs LoadFrameParts to have run, since the replacement for a missing "sys_sel" is built from
// the frame parts' soft image.
void LoadChoiceBases() {
  if (!LoadPicture(SystemParts.choiceBase, "sys_sel")) {
    const platform::SoftImage* parts = platform::GetSoftImage(SystemParts.frameParts.softImage);
    if (parts != nullptr)
      AdoptPicture(SystemParts.choiceBase, platform::AdoptSoftImage(BuildNinePartFrame(
                                               *parts, kChoiceBaseWidth, kChoiceBaseHeight)));
  }
  LoadOptionalPicture(SystemParts.choiceBase2, "sys_sel2");
}

}  // namespace

// Resetting the record puts both handles back to -1 and the size to 0, so present() is false and
// DrawPicture skips the picture.
void ReleasePicture(WindowPicture& p) {
  platform::DeleteImageHandle(p.image);
  platform::DeleteSoftImage(p.softImage);
  p = WindowPicture{};
}

bool LoadPicture(WindowPicture& p, std::string_view name) {
  ReleasePicture(p);
  // The old picture is gone before the load is tried, so a failure leaves none rather than the
  // previous one. A null loader counts as a missing picture.
  const int soft = LoadSystemPicture ? LoadSystemPicture(name) : -1;
  if (soft < 0) return false;
  AdoptPicture(p, soft);
  return true;
}

// Only the handle is replaced; the soft image and the size stay. Call it after any change to the
// pixels.
void MakePictureImage(WindowPicture& p) {
  platform::DeleteImageHandle(p.image);
  p.image = p.softImage >= 0 ? platform::MakeImageHandle(p.softImage) : -1;
}

// The window's width and height are not set here; they follow from the base picture in
// SizeFromBase.
void ApplyConfiguredWindowLayout() {
  const TextWindowLayout& l = Config.textWindow[0];
  SystemFlags[S::windowX] = l.x;
  SystemFlags[S::windowY] = l.y;
  ApplyTextLayout(l);
  SystemFlags[S::namePlateX] = Config.namePlate.offsetX;
  SystemFlags[S::namePlateY] = Config.namePlate.offsetY;
}

void LoadSystemParts() {
  LoadFrameParts();
  LoadOptionalPicture(SystemParts.namePlate, "sys_np");
  if (Config.clickWait.frameCount != 0)
    LoadOptionalPicture(SystemParts.clickWait, "sys_clickw");
  else
    ReleasePicture(SystemParts.clickWait);
  // This is a copy of the handle, so it must be set again whenever the click-wait picture's handle
  // changes, as ReleaseSystemParts and RebuildWindowImages do.
  MessageWindow.clickWaitIcon = SystemParts.clickWait.image;
  LoadChoiceBases();
  for (int i = 0; i < kBacklogPartCount; ++i)
    LoadOptionalPicture(SystemParts.backlogParts[static_cast<size_t>(i)], kBacklogPartNames[i]);
  LoadQuickButtonPictures();
  // SetWindowType returns early for the current type, so without the -1 a new game started in type
  // 0 would keep its changed layout and picture.
  MessageWindow.type = -1;
  SetWindowType(0);
  DiscardMessagePage();
}

// Every picture of the system parts and the quick buttons.
template <typename Act>
void ForEachPicture(Act act) {
  // ReleaseSystemParts and RebuildWindowImages both rely on this walk. A picture added to the
  // records but not here would be neither released nor rebuilt.
  SystemPartsRecord& s = SystemParts;
  for (WindowPicture* p : {&s.base, &s.second, &s.faceOverlay, &s.frameParts, &s.namePlate,
                           &s.clickWait, &s.choiceBase, &s.choiceBase2, &s.panic})
    act(*p);
  for (WindowPicture& p : s.backlogParts) act(p);
  for (QuickButton& b : QuickButtons.buttons)
    for (WindowPicture& p : b.pictures) act(p);
  act(QuickButtons.highlight);
  act(QuickButtons.highlight2);
}

void ReleaseSystemParts() {
  ForEachPicture(&ReleasePicture);
  // The pictures must be released before this: assigning a fresh QuickButton overwrites the
  // handles without deleting them.
  for (QuickButton& b : QuickButtons.buttons) b = QuickButton{};
  QuickButtons.hovered = 0;
  MessageWindow.clickWaitIcon = -1;
}

void RebuildWindowImages() {
  ForEachPicture(&MakePictureImage);
  MessageWindow.clickWaitIcon = SystemParts.clickWait.image;
  RebuildMessageImages();
}

void SetWindowType(int type) {
  // Type -1 passes the check, but it only marks that no type is set; the switch then loads
  // nothing.
  if (type == MessageWindow.type || type < -1 || type > 2) return;
  MessageWindow.type = type;
  switch (type) {
    case 0:
      ApplyConfiguredWindowLayout();
      LoadBaseOfType0();
      break;
    case 1:
      SystemFlags[S::windowX] = 0;
      SystemFlags[S::windowY] = 0;
      ApplyTextLayout(Config.textWindow[1]);
      ReleasePicture(SystemParts.base);
      break;
    // Only the pitches, the picture and the size are set. Position and text area keep the values
    // ChangeWindowPicture wrote just before.
    case 2: {
      const TextWindowLayout& l = Config.textWindow[0];
      SystemFlags[S::charPitch] = l.charPitch;
      SystemFlags[S::linePitch] = l.linePitch;
      LoadOptionalPicture(SystemParts.base, MessageWindow.customPicture);
      SizeFromBase(l);
      break;
    }
    default:
      break;
  }
}

void ChangeWindowPicture(std::string_view name, const std::array<int32_t, 10>& v) {
  // The name is copied because SetWindowType(2) loads from it, also when the script returns to
  // type 2 later.
  MessageWindow.customPicture = std::string(name);
  // The order must match the order of the values in v, since they are paired by index.
  constexpr int kTargets[10] = {S::windowX,       S::windowY,        S::textOffsetX, S::textOffsetY,
                                S::textAreaWidth, S::textAreaHeight, S::namePlateX,  S::namePlateY,
                                S::waitIconX,     S::waitIconY};
  for (size_t i = 0; i < v.size(); ++i) SystemFlags[kTargets[i]] = v[i];
  // A second CHG_TW changes the picture too, though the type stays 2.
  MessageWindow.type = -1;
  SetWindowType(2);
}

void RemakeWindowBase() {
  if (MessageWindow.type != 0) return;
  // Loaded again rather than refilled, because an earlier fill destroyed the original colours,
  // which are needed when the fill has been switched off.
  LoadOptionalPicture(SystemParts.base, "sys_tw");
  FillWithWindowColour(SystemParts.base);
}

void OpenWindow(int ms) {
  if (SystemFlags[S::messageWindowShown] != 0) return;
  WindowFadeRecord& fade = WindowFade;
  // Whole frames only: 500 ms gives 8, while 119 ms gives 1 and therefore opens at once.
  const int frames = ms / kMsPerFadeFrame;
  if (frames < 2 || Skipping()) {
    SystemFlags[S::messageWindowShown] = 1;
    fade.value = kFullFade;
    fade.framesLeft = 0;
  } else {
    // Starts from the current value, so opening during a fade-out goes on from there. From 0 over
    // 8 frames the step is 8191, which adds up to 65528; the target holds the exact end value. The
    // shown flag is not set on this path.
    fade.step = (kFullFade - fade.value) / frames;
    fade.framesLeft = frames;
    fade.target = kFullFade;
  }
  MessageWindow.animating = fade.framesLeft > 0 ? 1 : 0;
}

void SetWindowShown(bool shown) {
  SystemFlags[S::messageWindowShown] = shown ? 1 : 0;
  WindowFade.value = shown ? kFullFade : 0;
  // Ends any running fade, which could otherwise carry the value away from the one just set.
  WindowFade.framesLeft = 0;
  MessageWindow.animating = 0;
}

void CloseWindow(int ms) {
  WindowFadeRecord& fade = WindowFade;
  // A window still fading in has the flag at 0 but frames left, so it must not count as closed.
  // This lets a close turn a running fade-in round.
  if (SystemFlags[S::messageWindowShown] == 0 && fade.framesLeft <= 0) return;
  const int frames = ms / kMsPerFadeFrame;
  SystemFlags[S::messageWindowShown] = 0;
  if (frames < 2 || Skipping()) {
    fade.value = 0;
    fade.framesLeft = 0;
  } else {
    // Half-way through opening, at 32764, a close over 8 frames steps by -4095.
    fade.step = -fade.value / frames;
    fade.framesLeft = frames;
    fade.target = 0;
  }
  MessageWindow.animating = fade.framesLeft > 0 ? 1 : 0;
}

void DrawWindowBase() { DrawPicture(SystemParts.base, WindowX(), WindowY()); }

void DrawFaceWindowOverlay() {
  if (FaceLayer.layerCount > 0) DrawPicture(SystemParts.faceOverlay, WindowX(), WindowY());
}

void DrawSecondWindowOverlay() { DrawPicture(SystemParts.second, WindowX(), WindowY()); }

void DrawSpeakerName(int plateOpacity, int textOpacity) {
  if (SpeakerName.state == NameState::None || SpeakerName.image < 0) return;
  const NamePlateLayout& plate = Config.namePlate;
  int x = WindowX(), y = WindowY();
  // A plain name has no plate and leaves out the plate's offset, but still gets nameX and nameY.
  // With the window at y 400, plate offset -30 and nameY 8, the name is drawn at 378, or at 408
  // when plain.
  if (Config.plainSpeakerName == 0) {
    x += SystemFlags[S::namePlateX];
    y += SystemFlags[S::namePlateY];
    platform::SetDrawBlend(platform::BlendMode::Alpha, plateOpacity);
    DrawPicture(SystemParts.namePlate, x, y);
  }
  platform::SetDrawBlend(platform::BlendMode::Alpha, textOpacity);
  platform::DrawImage(x + plate.nameX, y + plate.nameY, SpeakerName.image, true);
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

// Undoes HideWindow, whichever button was pressed. It also works while the window is still fading
// out, because CloseWindow clears the shown flag at the start.
int PressWhileHidden(int) {
  OpenWindow(kShowAgainMs);
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
  GameState.overlayScreen = OverlayScreen::None;
  return 1;
}

void DrawPanicPicture() {
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  DrawPicture(SystemParts.panic, ScreenInfo.originX, ScreenInfo.originY);
}

int PressDuringPanic(int) {
  // Cleared before ApplyVolumes, so that the volumes are set with the panic screen already gone.
  GameState.overlayScreen = OverlayScreen::None;
  ApplyVolumes();  // the sound comes back
  ReleasePicture(SystemParts.panic);
  return 1;
}

// The frame starts fully transparent, and parts that are paletted, empty or of inconsistent size
// return it like that. The size is clamped, so the result can be smaller than asked for.
platform::SoftImage BuildNinePartFrame(const platform::SoftImage& parts, int width, int height) {
  platform::SoftImage frame;
  frame.width = std::clamp(width, 1, platform::kMaxImageSide);
  frame.height = std::clamp(height, 1, platform::kMaxImageSide);
  frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, 0u);
  if (parts.paletted || parts.width <= 0 || parts.height <= 0 ||
      parts.pixels.size() != static_cast<size_t>(parts.width) * parts.height)
    return frame;
  const int pw = parts.width, ph = parts.height;
  // Parts of 48 x 48 give pieces of 16, with the last third starting at 32.
  const int tw = pw / 3, th = ph / 3, x2 = 2 * pw / 3, y2 = 2 * ph / 3;
  const int w = frame.width, h = frame.height;
  // Copies the piece (sx1, sy1)-(sx2, sy2) of the parts to (dx, dy), cut at
  // both pictures' edges.
  auto copy = [&](int sx1, int sy1, int sx2, int sy2, int dx, int dy) {
    for (int sy = std::max(0, sy1); sy < std::min(sy2, ph); ++sy) {
      const int ty = dy + sy - sy1;
      if (ty < 0 || ty >= h) continue;
      for (int sx = std::max(0, sx1); sx < std::min(sx2, pw); ++sx) {
        const int tx = dx + sx - sx1;
        if (tx >= 0 && tx < w) frame.at(tx, ty) = parts.at(sx, sy);
      }
    }
  };
  // Parts under 3 pixels on a side give a piece size of 0, and the loops below would never
  // advance.
  if (tw <= 0 || th <= 0) return frame;
  for (int y = th; y < h - th; y += th)
    for (int x = tw; x < w - tw; x += tw) copy(8, 8, 16, 16, x, y);
  // The last edge piece may run into the corner: at width 500 with pieces of 16 it starts at 480
  // and ends at 496, while the corner begins at 484.
  for (int x = tw; x < w - tw; x += tw) {
    copy(tw, 0, x2, th, x, 0);
    copy(tw, y2, x2, ph, x, h - th);
  }
  for (int y = th; y < h - th; y += th) {
    copy(0, th, tw, y2, 0, y);
    copy(x2, th, pw, y2, w - tw, y);
  }
  // The corners come last to cover what the edges spilled into them. The copy replaces pixels,
  // transparent ones included, so nothing of the edge shows through.
  copy(0, 0, tw, th, 0, 0);
  copy(x2, 0, pw, th, w - tw, 0);
  copy(0, y2, tw, ph, 0, h - th);
  copy(x2, y2, pw, ph, w - tw, h - th);
  return frame;
}

}  // namespace orvo
