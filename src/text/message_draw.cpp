// The reveal of the page, frame by frame: glyph counters run down by the
// current step and glyphs fade in with their appearance effect; a waiting
// control item holds everything after it until it has acted.
#include <algorithm>

#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "script/script_error.h"
#include "sound/effects.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/message_internal.h"

namespace orvo {

namespace {

constexpr int kControlStep = 16;     // a control counter per frame (ms)
constexpr int kVoiceTimerMs = 1000;  // [CV]: how long [U] waits for a voice that started
constexpr int kMaxEffect = 6;

// Frames this draw accounts for.
int Steps() { return FrameTiming.framesToSkip + 1; }

bool FastForwardHeld() { return (InputState.mouseButtons & 2) != 0 || InputState.ctrlHeld != 0; }

void ReportSlot(const char* tag, int slot, int last) {
  ReportScriptError(std::string(tag) + ": slot " + std::to_string(slot) + " is out of range 0.." +
                    std::to_string(last));
}

// Runs an event; true when its item must go on waiting.
bool RunEvent(PageItem& item) {
  const PageEvent& e = MessagePage.events[static_cast<size_t>(item.code)];
  using namespace PageEventType;
  switch (e.type) {
    case Voice:
      if (MessageState.skip == 0 && PlayVoice(e.text) == VoiceResult::Playing)
        MessagePage.voiceTimer = kVoiceTimerMs;
      return false;
    case SoundEffect:
      PlayEffect(e.text);
      return false;
    case Manpu:
      if (e.first < 0 || e.first >= kSpriteSlotCount) {
        ReportSlot("[MANP]", e.first, kSpriteSlotCount - 1);
        return false;
      }
      CallUp(GraphicsUpcalls.attachManpu, static_cast<int>(e.first), std::string_view(e.text));
      item.code = ControlCode::WaitManpu;
      return GameState.manpuHold != 0;
    case Background:
      ShowBackground(e.text, e.first);
      return false;
    case Face:
      ShowFace(e.text, e.first);
      return false;
    case Sprite:
      if (e.first < 0 || e.first >= kLineUpMax) {
        ReportSlot("[SPR]", e.first, kLineUpMax - 1);
        return false;
      }
      Sprites.slots[static_cast<size_t>(e.first)].name = e.text;
      RunLineUp(e.second);
      return false;
    case Name:
      SetSpeakerName(e.text, 0xFFFFFFFFu);
      return false;
    default:
      return false;
  }
}

// The item acts; true when it must go on waiting.
bool Act(PageItem& item, int index) {
  switch (item.code) {
    case ControlCode::WaitVoiceOrSound:
      if (MessagePage.voiceTimer > 0) {
        MessagePage.voiceTimer -= kControlStep * Steps();
        return MessagePage.voiceTimer > 0;
      }
      return SoundState.voicePlaying != 0 || SoundState.waitedSoundPlaying != 0;
    case ControlCode::WaitVoice:
      return SoundState.voicePlaying != 0;
    case ControlCode::WaitSound:
      return SoundState.waitedSoundPlaying != 0;
    case ControlCode::StopEffects:
      StopEffect();
      return false;
    case ControlCode::NewPage:
      MessagePage.drawStart = index + 1;
      SpeakerName.state = NameState::None;
      return false;
    case ControlCode::WaitClick:
      if (GameState.pageClickMark == 2) {
        GameState.pageClickMark = 0;
        return false;
      }
      GameState.pageClickMark = 1;
      return true;
    case ControlCode::WaitManpu:
      return GameState.manpuHold != 0;
    default:
      if (item.code >= 1 && item.code < kPageEventSlots) return RunEvent(item);
      return false;
  }
}

struct Origin {
  int x, y;
};

GlyphPlanes PlanesOf(const PageItem& item) {
  if (item.size == 0) return CellGlyph(item.character);
  if (item.largeGlyph < 0) return {};
  return MessagePage.largeGlyphs[static_cast<size_t>(item.largeGlyph)].glyph.planes();
}

// Stretched into (x1, y1)-(x2, y2) through the item's own image.
void DrawStretched(PageItem& item, const GlyphPlanes& planes, int x1, int y1, int x2, int y2,
                   int blend) {
  if (item.stretchImage < 0) {
    if (!GlyphService.image) return;
    item.stretchImage = platform::MakeImageHandleFrom(GlyphService.image(planes));
  }
  const uint32_t c = item.colour;
  platform::SetDrawBrightness(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                              static_cast<int>(c & 0xFF));
  platform::SetDrawBlend(platform::BlendMode::Alpha, blend);
  platform::DrawImageStretched(x1, y1, x2, y2, item.stretchImage, true);
  platform::SetDrawBrightness(255, 255, 255);
}

// A glyph whose counter stands at h (0..255) drawn at (x, y) with its
// appearance effect.
void DrawGlyphItem(PageItem& item, int x, int y, int h, int blend) {
  const GlyphPlanes planes = PlanesOf(item);
  if (planes.empty()) return;
  const int effect = item.effect != 0 ? item.effect : SystemFlags[S::defaultGlyphEffect];
  const int w = planes.width, h0 = planes.height;
  const GlyphServiceTable& g = GlyphService;
  switch (effect) {
    case 0:
      if (g.draw) g.draw(planes, x, y, item.colour, blend);
      return;
    case 1: {
      const int d = h * h0 / 255;
      if (g.drawRect) g.drawRect(planes, x, y + d, 0, 0, w, h0 - d, item.colour, blend);
      return;
    }
    case 2: {
      const int d = h * w / 255;
      if (g.drawRect) g.drawRect(planes, x, y, d, 0, w - d, h0, item.colour, blend);
      return;
    }
    default:
      break;
  }
  if (effect < 0 || effect > kMaxEffect) return;
  // 3 grows from the centre; 4, 5 and 6 shrink from 2, 3 and 4 times the size.
  const int k = effect - 3;
  const int scale = k == 0 ? 255 - h : k * h + 255;
  const int halfW = scale * w / 255 / 2, halfH = scale * h0 / 255 / 2;
  const int cx = x + w / 2, cy = y + h0 / 2;
  DrawStretched(item, planes, cx - halfW, cy - halfH, cx + halfW, cy + halfH, blend);
}

// Events that leave the scene as the page means it to stand: a page
// finished or closed before the reveal reached them still runs these.
// Voices, sounds and manpu effects are of their moment and stay unplayed.
bool IsSceneEvent(int32_t type) {
  using namespace PageEventType;
  return type == Background || type == Face || type == Sprite || type == Name;
}

}  // namespace

void RunPendingSceneEvents() {
  MessagePageRecord& page = MessagePage;
  for (int i = 0; i < page.count; ++i) {
    PageItem& item = page.items[static_cast<size_t>(i)];
    if (item.kind != PageItemKind::Control || item.counter <= 0) continue;
    if (item.code < 1 || item.code >= kPageEventSlots) continue;
    if (IsSceneEvent(page.events[static_cast<size_t>(item.code)].type)) (void)RunEvent(item);
    item.counter = 0;
  }
}

void SpendPageEvents() {
  MessagePageRecord& page = MessagePage;
  for (int i = 0; i < page.count; ++i) {
    PageItem& item = page.items[static_cast<size_t>(i)];
    if (item.kind == PageItemKind::Control && item.code >= 1 && item.code < kPageEventSlots)
      item.counter = 0;
  }
}

void DrawMessageText(int opacity) {
  MessagePageRecord& page = MessagePage;
  const int steps = Steps();
  const Origin o{ScreenInfo.originX + SystemFlags[S::windowX] + SystemFlags[S::textOffsetX],
                 ScreenInfo.originY + SystemFlags[S::windowY] + SystemFlags[S::textOffsetY]};
  const int linePitch = SystemFlags[S::linePitch];
  bool appearing = false, stoppedAtWait = false;
  for (int i = std::max(0, page.drawStart); i < page.count; ++i) {
    PageItem& item = page.items[static_cast<size_t>(i)];
    if (item.kind == PageItemKind::Control) {
      if (item.counter <= 0) continue;
      stoppedAtWait = true;
      if (i > 0 && page.items[static_cast<size_t>(i - 1)].counter > 0) break;
      const int fast = item.code == ControlCode::WaitTime && FastForwardHeld() ? 4 : 1;
      item.counter -= kControlStep * steps * fast;
      if (item.counter >= 0) break;
      item.counter = 0;
      if (Act(item, i)) item.counter = 1;
      break;
    }
    int h = item.counter;
    if (h >= 1) {
      h -= page.currentStep * steps;
      if (h < 1) h = 0;
      item.counter = h;
    }
    // Still to come or coming in: the page is typing.
    if (h >= 1) appearing = true;
    if (h >= 1 && h < 256 && h > 200) page.currentStep = item.fadeStep;
    const int shown = std::min(h, 255);
    const int blend = opacity * (255 - shown) / 255;
    if (blend <= 0) continue;
    int y = o.y + item.y;
    if (page.overfull && item.row > 0) y = (item.row - 1) * (linePitch - 8) + o.y + 4;
    DrawGlyphItem(item, o.x + item.x, y, shown, blend);
  }
  platform::SetDrawBrightness(255, 255, 255);
  if (!appearing && !stoppedAtWait) MessageState.typing = 0;
}

void FinishTyping() {
  if (MessageState.typing == 0) return;
  RunPendingSceneEvents();
  MessagePageRecord& page = MessagePage;
  for (int i = 0; i < page.count; ++i) page.items[static_cast<size_t>(i)].counter = 0;
  // Nothing is left to appear; said at once, so that a page whose window is
  // not drawn (closed by the script) does not stay typing.
  MessageState.typing = 0;
}

void ShortenNextWait() {
  MessagePageRecord& page = MessagePage;
  for (int i = 0; i < page.count; ++i) {
    PageItem& item = page.items[static_cast<size_t>(i)];
    if (item.kind == PageItemKind::Control && item.counter > 0) {
      item.counter = 1;
      return;
    }
  }
}

}  // namespace orvo
