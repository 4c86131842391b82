// The configuration screen's life: opening (pictures, the snapshot the
// cancel choice restores, the element kinds), the pointer over it, a click
// on an element and its effect, the drawing, and closing.
#include "config/config_screen.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "graphics/upcalls.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "save/save.h"
#include "script/variables.h"
#include "sound/effects.h"
#include "sound/loops.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/sound/sound_state.h"
#include "system/system_settings.h"
#include "text/atlas.h"
#include "text/message_window.h"

namespace orvo {

// Shared by all the functions below. The hovered field holds an element number plus one, with 0
// for none, and hoveredPart is 0 for the element itself or 1 or 2 for its sub-buttons.
ConfigScreenState ConfigScreen;
ConfigScreenHooks ConfigHooks;

namespace {

constexpr int kOpenSound = 5, kClickSound = 1, kCancelSound = 2, kKeepSound = 3;
constexpr int kCancelElement = 65;
constexpr int kPageElement = 89;

// Returns a reference, so the callers also assign through it. The index is not checked.
int32_t& Gv(int n) { return Variables.g[static_cast<size_t>(n)]; }

const ScreenElement& Rect(int e) { return Config.screenElements[static_cast<size_t>(e)]; }
// The range test comes first because Rect indexes without a check.
bool Exists(int e) { return e >= 0 && e < kScreenElementCount && Rect(e).present; }
bool FilterPageConfigured() { return SystemSettings.filterPage.present; }
bool IsFilterElement(int e) { return e >= kFirstFilterElement && e <= kLastFilterElement; }

// The right and bottom edges are outside, so elements that touch never share a point.
bool Inside(int x, int y, int x1, int y1, int x2, int y2) {
  return x >= x1 && x < x2 && y >= y1 && y < y2;
}

// The sliders whose change must reach the sound at once through ApplyVolumes, and the only ones
// that can have minus and plus buttons.
bool IsVolumeSlider(int e) {
  return (e >= 23 && e <= 27) || (e >= 100 && e <= 131) || (e >= 240 && e <= 249);
}
bool IsMutePair(int e) { return (e >= 164 && e <= 227) || (e >= 250 && e <= 269); }

// The sub-buttons of a kind-2 or kind-3 element: the minus (or first) one
// at the VOL_BTN- offset, the plus (or second) one at the VOL_BTN+ offset,
// each of the minus/plus size (sliders) or the mute size (pairs).
struct SubRect {
  int x1, y1, x2, y2;
};
// The offset counts from the top left corner of the element and may lead outside it: with x1 100,
// offset -20 and width 16, the button covers 80 to 95.
SubRect SubButton(int e, int part) {
  const ScreenElement& r = Rect(e);
  const Offset2& at = part == 1 ? SystemSettings.minusButton : SystemSettings.plusButton;
  const Size2& size =
      ConfigScreen.kinds[static_cast<size_t>(e)] == ConfigElementKind::SliderWithButtons
          ? SystemSettings.volumeButton
          : SystemSettings.muteButton;
  const int x = r.x1 + at.x, y = r.y1 + at.y;
  return {x, y, x + size.width, y + size.height};
}

// Both handles are set to -1 afterwards, so a second release does nothing and the drawing code
// skips the picture.
void Release(int* soft, int* image) {
  if (*image >= 0) platform::DeleteImageHandle(*image);
  if (*soft >= 0) platform::DeleteSoftImage(*soft);
  *soft = *image = -1;
}

void ReleasePictures() {
  ConfigScreenState& s = ConfigScreen;
  Release(&s.backgroundSoft, &s.background);
  Release(&s.litSoft, &s.lit);
  Release(&s.knobSoft, &s.knob);
  Release(&s.hoverSoft, &s.hover);
}

// Makes the drawing handles again from the soft images, which stay loaded for this. Loading a page
// and RebuildConfig both depend on it.
void MakeHandles() {
  ConfigScreenState& s = ConfigScreen;
  for (auto [soft, image] :
       {std::pair{s.backgroundSoft, &s.background}, std::pair{s.litSoft, &s.lit},
        std::pair{s.knobSoft, &s.knob}, std::pair{s.hoverSoft, &s.hover}}) {
    if (*image >= 0) platform::DeleteImageHandle(*image);
    *image = soft >= 0 ? platform::MakeImageHandle(soft) : -1;
  }
}

// The page's pictures: the main page's, or the voice-filter page's.
void LoadPagePictures() {
  ConfigScreenState& s = ConfigScreen;
  // The pictures of the page before must go first, since the loads below overwrite their handles.
  ReleasePictures();
  const bool filters = s.page == 1;
  s.backgroundSoft = LoadSystemPicture(filters ? "sys_pv1" : "sys_cfg1");
  s.litSoft = LoadSystemPicture(filters ? "sys_pv2" : "sys_cfg2");
  s.hoverSoft = LoadSystemPicture(filters ? "sys_pv4" : "sys_cfg4");
  s.knobSoft = LoadSystemPicture("sys_cfg3");
  const platform::SoftImage* knob = platform::GetSoftImage(s.knobSoft);
  // Without a knob picture the width is 0, and SliderValueAt then uses the full width of the
  // slider.
  s.knobWidth = knob ? knob->width : 0;
  MakeHandles();
}

// The hover is dropped because the element under the pointer may not be reachable on the new page.
void SetPage(int page) {
  ConfigScreen.page = page;
  ConfigScreen.hovered = 0;
  ConfigScreen.hoveredPart = 0;
  LoadPagePictures();
}

// Elements the current page can reach.
bool Reachable(int e) {
  if (!Exists(e)) return false;
  // Without a page of their own, the filter elements sit on the main page with the rest.
  if (!FilterPageConfigured()) return true;
  if (ConfigScreen.page == 1) return e == kPageElement || IsFilterElement(e);
  return !IsFilterElement(e);
}

// The element (e + 1) and part under the pointer.
void FindHover(int x, int y) {
  ConfigScreenState& s = ConfigScreen;
  s.hovered = 0;
  s.hoveredPart = 0;
  // On the filter page the page button has its own rectangle in the settings, so it is tested
  // before the loop.
  const int first = s.page == 1 && FilterPageConfigured() ? kFirstFilterElement : 0;
  if (first > 0 && Inside(x, y, SystemSettings.filterPage.x1, SystemSettings.filterPage.y1,
                          SystemSettings.filterPage.x2, SystemSettings.filterPage.y2)) {
    s.hovered = kPageElement + 1;
    return;
  }
  // The first match wins, so where elements overlap the lower number is taken.
  for (int e = first; e < kScreenElementCount; ++e) {
    if (!Reachable(e)) continue;
    const int32_t kind = s.kinds[static_cast<size_t>(e)];
    int part = 0;
    if (kind == ConfigElementKind::SliderWithButtons ||
        kind == ConfigElementKind::PairWithButtons) {
      for (int p : {1, 2}) {
        const SubRect r = SubButton(e, p);
        if (Inside(x, y, r.x1, r.y1, r.x2, r.y2)) part = p;
      }
    }
    const ScreenElement& r = Rect(e);
    // A hit on a sub-button counts even outside the rectangle of the element.
    if (part == 0 && !Inside(x, y, r.x1, r.y1, r.x2, r.y2)) continue;
    s.hovered = e + 1;
    s.hoveredPart = part;
    return;
  }
}

// Filters that take filter i's volume and switch.
template <typename F>
void ForFiltersLinkedTo(int i, F&& f) {
  for (int j = 0; j < kVoiceFilterCount; ++j)
    if (j != i && SoundSettings.filters[static_cast<size_t>(j)].linkedTo == i) f(j);
}

// Every change of a slider passes through here, by click or by drag, so the linked filters, the
// window picture and the sound follow the variable. Elements that are not sliders are ignored.
void SetSlider(int e, int32_t value) {
  const ConfigControlOf c = DescribeConfigElement(e);
  if (c.control != ConfigControl::Slider) return;
  value = std::clamp(value, 0, 255);
  // The variable is set before the calls below, so the window and the volumes are worked out after
  // the new value is in place.
  Gv(c.variable) = value;
  if (e >= 100 && e <= 131)
    ForFiltersLinkedTo(e - 100, [&](int j) { Gv(G::VoiceVolume(j)) = value; });
  if (e >= 84 && e <= 86) RemakeWindowBase();
  if (IsVolumeSlider(e)) ApplyVolumes();
}

void SetBit(int variable, int bit, bool on) {
  if (on)
    Gv(variable) |= 1 << bit;
  else
    Gv(variable) &= ~(1 << bit);
}

// In a plain pair the odd element sets the bit and the even one clears it. With sub-buttons, a
// click on the element itself flips the bit, part 1 sets it and part 2 clears it.
void ClickPair(int e, const ConfigControlOf& c) {
  bool on = c.value == 1;
  if (ConfigScreen.kinds[static_cast<size_t>(e)] == ConfigElementKind::PairWithButtons)
    on = ConfigScreen.hoveredPart == 0 ? (Gv(c.variable) >> c.bit & 1) == 0
                                       : ConfigScreen.hoveredPart == 1;
  SetBit(c.variable, c.bit, on);
  // Below 250 the bit belongs to a voice filter and is copied to the filters linked to it; from
  // 250 on it belongs to a volume slot, and the muting is applied instead.
  if (e < 250)
    ForFiltersLinkedTo(c.bit, [&](int j) { SetBit(c.variable, j, on); });
  else
    ApplyMuteChanges();
}

void ChooseScreenMode(int mode) {
  // Starts even when the mode stays the same. Until ConfigTick has counted it down, hovering and
  // pressing have no effect.
  ConfigScreen.countdown = kConfigModeChangeTicks;
  if (Registry.screenMode == mode) return;
  // The choice is kept even when the service cannot switch now: the
  // settings store takes it on keep, and the next start applies it.
  (void)CallUp(ConfigHooks.switchScreenMode, mode);
  Registry.screenMode = mode;
}

std::string FilterTestName(int i) {
  return SoundSettings.filters[static_cast<size_t>(i)].pattern + "_TEST";
}

void VoiceTest() {
  const std::vector<std::string>& names = SystemSettings.voiceTestNames;
  // The test for an empty list also protects the remainder below from a division by zero.
  if (!names.empty()) {
    ConfigScreenState& s = ConfigScreen;
    // Each press plays the next name and wraps at the end: with 3 names, turn 2 plays the last and
    // the next turn is 0.
    const size_t turn = static_cast<size_t>(s.voiceTestTurn) % names.size();
    s.voiceTestTurn = static_cast<int32_t>((turn + 1) % names.size());
    (void)PlayVoice(names[turn].empty() ? std::string("TEST_CV") : names[turn]);
    return;
  }
  const std::string& first = SoundSettings.filters[0].pattern;
  (void)PlayVoice(first.empty() ? std::string("CV_TEST") : FilterTestName(0));
}

// Returns a view, not a copy, so the button or the fallback must outlive its use. The callers pass
// settings and literals.
std::string_view OrDefault(const SoundTestButton& b, std::string_view fallback) {
  return b.name.empty() ? fallback : std::string_view(b.name);
}

// A button's effect. Closing buttons close first and then act.
void ClickButton(int e) {
  if (e >= 132 && e <= 163) {
    (void)PlayVoice(FilterTestName(e - 132));
    return;
  }
  if (e >= 280 && e <= 299) {
    // The first ten raise a slot by 16 and the second ten lower it: element 293 takes 16 from slot
    // 3.
    int32_t& v = Gv(G::SlotVolume((e - 280) % 10));
    v = std::clamp(v + (e < 290 ? 16 : -16), 0, 255);
    ApplyVolumes();
    return;
  }
  switch (e) {
    case 28:
    case 270:
      VoiceTest();
      break;
    case 64:
      CloseConfig(false);
      break;
    case 65:
      CloseConfig(true);
      break;
    case 66:
      ResetConfigDefaults();
      break;
    case 67:
      // Closing comes first because it releases the overlay and restarts the sounds; what is
      // opened next then starts from the normal state.
      CloseConfig(false);
      CallUp(ConfigHooks.confirmReturnToTitle);
      break;
    case 68:
      CloseConfig(false);
      CallUp(ConfigHooks.confirmQuit);
      break;
    case 69:
    case 70:
      // CloseConfig sets the overlay back to None before the save or load screen is asked to open.
      CloseConfig(false);
      CallUp(OverlayScreenDriver(OverlayScreen::SaveLoad).open,
             e == 69 ? ScreenOpen::Save : ScreenOpen::Load);
      break;
    case 87:
      PlayEffect("SE_TEST");
      break;
    case 88:
      PlayLoop("LPSE_TEST", 0);
      break;
    case kPageElement:
      SetPage(ConfigScreen.page == 0 ? 1 : 0);
      break;
    case 237:
      Gv(G::windowOpacity) = 0;
      break;
    case 271:
      PlayEffect(OrDefault(SystemSettings.effectTest, "TEST_SE"));
      break;
    case 272:
      PlayLoop(OrDefault(SystemSettings.loopTest, "TEST_LPSE"), 0);
      break;
    case 273:
      PlaySystemSound(1);
      break;
    case 274:
      PlayBackgroundVoice(OrDefault(SystemSettings.backgroundVoiceTest, "TEST_BGCV"));
      break;
    case 275:
      // One button sets five options together. The window is rebuilt afterwards because its colour
      // fill is one of them.
      Gv(G::windowColourFill) = 1;
      Gv(G::fastEffects) = 1;
      Gv(G::skipPastChoices) = 1;
      Gv(G::skipUnreadMode) = 1;
      Gv(G::textSpeed) = 255;
      RemakeWindowBase();
      break;
    case 30:
      // Once the list is open, hovering, pressing and drawing are handed to it until it closes.
      OpenFontDialog(JapaneseFonts());
      break;
    default:
      break;
  }
}

// Elements 64 and 65 are left out because CloseConfig plays its own sound, and 28 because it plays
// a test voice. Elements 87 to 163 and those from 270 on are silent too.
bool ClickSounds(int e) {
  if (e < 87) return e != 28 && e != 64 && e != 65;
  return e >= 164 && e <= 269;
}

// DescribeConfigElement decides the kind of control, and this carries out the change at once. A
// new control thus needs an entry there before a click can do anything.
void ClickElement(int e) {
  const ConfigControlOf c = DescribeConfigElement(e);
  switch (c.control) {
    case ConfigControl::Radio:
      // The screen mode is not a G variable and needs the switch through the hook, so it must not
      // fall into the plain assignment.
      if (c.variable == kScreenModeVariable)
        ChooseScreenMode(c.value);
      else
        Gv(c.variable) = c.value;
      break;
    case ConfigControl::Toggle:
      if (c.bit >= 0)
        Gv(c.variable) ^= 1 << c.bit;
      else
        Gv(c.variable) = Gv(c.variable) != 0 ? 0 : 1;
      // Only the four switches from musicOff on and the all-sound switch affect what is heard; the
      // other toggles are just stored.
      if ((e >= 19 && e <= 22) || e == 230) ApplyMuteChanges();
      if (e == 83) RemakeWindowBase();
      break;
    case ConfigControl::Slider:
      SetSlider(e, SliderValueAt(e, InputState.mouseX));
      break;
    case ConfigControl::Pair:
      ClickPair(e, c);
      break;
    case ConfigControl::Button:
      ClickButton(e);
      break;
    default:
      break;
  }
}

// Copies the element's rectangle (or a part of it) from a sheet to its place.
void CopyFrom(int handle, int x1, int y1, int x2, int y2) {
  // A picture that was not loaded has the handle -1 and is passed over, as is an empty rectangle.
  if (handle < 0 || x2 <= x1 || y2 <= y1) return;
  // The same coordinates serve as source and target, so the sheets must be laid out like the whole
  // screen.
  platform::DrawImageRect(ScreenInfo.originX + x1, ScreenInfo.originY + y1, x1, y1, x2 - x1,
                          y2 - y1, handle, true);
}

void DrawSlider(int e) {
  const ConfigScreenState& s = ConfigScreen;
  const ScreenElement& r = Rect(e);
  const int32_t value = std::clamp(ConfigElementValue(e), 0, 255);
  const int width = r.x2 - r.x1;
  if (const int step = SystemSettings.volumeKnob; step > 0) {
    // The length is rounded down to whole steps: value 130 on a width of 200 gives 101, and with a
    // step of 10 the bar is 100 long.
    int bar = step * ((value * width / 256) / step);
    // A small value above 0 still shows one pixel, so it can be told from 0.
    if (value > 0) bar = std::max(bar, 1);
    CopyFrom(s.lit, r.x1, r.y1, r.x1 + bar, r.y2);
  } else if (s.knob >= 0) {
    // The knob travels over the width less its own: with width 210 and knob 10, value 255 puts it
    // 199 to the right.
    platform::DrawImage(ScreenInfo.originX + r.x1 + value * (width - s.knobWidth) / 256,
                        ScreenInfo.originY + r.y1, s.knob, true);
  }
}

void DrawElementState(int e) {
  const ConfigControlOf c = DescribeConfigElement(e);
  const ScreenElement& r = Rect(e);
  if (c.control == ConfigControl::Slider) {
    DrawSlider(e);
  } else if (c.control == ConfigControl::Radio || c.control == ConfigControl::Toggle ||
             c.control == ConfigControl::Pair) {
    // The window-colour switch has no lit look of its own.
    if (e != 83 && ConfigElementValue(e) != 0) CopyFrom(ConfigScreen.lit, r.x1, r.y1, r.x2, r.y2);
  }
  const ConfigScreenState& s = ConfigScreen;
  // The sub-button under the pointer is drawn last, over the state of its element.
  if (s.hovered == e + 1 && s.hoveredPart != 0) {
    const SubRect sub = SubButton(e, s.hoveredPart);
    CopyFrom(s.lit, sub.x1, sub.y1, sub.x2, sub.y2);
  }
}

}  // namespace

void OpenConfig(int quiet) {
  (void)quiet;  // the opening transition is not drawn: the screen appears at once
  ConfigScreenState& s = ConfigScreen;
  // A hidden message window is shown again first, since the screen opens only when no overlay is
  // active.
  if (GameState.overlayScreen == OverlayScreen::WindowHidden) {
    SetWindowShown(true);
    GameState.overlayScreen = OverlayScreen::None;
  }
  if (GameState.overlayScreen != OverlayScreen::None) return;
  // Reached only while no overlay is up. Resetting an open screen would lose its picture handles.
  s = ConfigScreenState{};
  // Kept because the test buttons can start another loop; closing starts this one again.
  s.loopName = SoundState.currentLoopName;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, false);
  PlaySystemSound(kOpenSound);
  LoadPagePictures();
  for (int k = 0; k < kCustomOptionCount; ++k) {
    const int32_t variable = Config.customOptionVariables[static_cast<size_t>(k)];
    // The scripts keep custom options in variables of their own. They are read in before the
    // snapshot below, so cancelling goes back to the values the scripts had; 0 means that the
    // option has no variable.
    if (variable != 0) Gv(G::CustomOption(k)) = ReadVariable(variable);
  }
  std::copy_n(Variables.g.begin(), s.savedG.size(), s.savedG.begin());
  s.savedScreenMode = Registry.screenMode;
  s.savedSoundOff = (Gv(G::allSoundOff) != 0 || Gv(G::musicOff) != 0) ? 1 : 0;
  // A width of 0 means that the game has no such sub-buttons, and the elements stay plain.
  const bool plusMinus = SystemSettings.volumeButton.width > 0;
  const bool muteButtons = SystemSettings.muteButton.width > 0;
  for (int e = 0; e < kScreenElementCount; ++e) {
    // An element that is not present must keep its kind, hence the tests for 0 in the two lines
    // below.
    int32_t kind = Exists(e) ? ConfigElementKind::Plain : ConfigElementKind::Absent;
    if (kind != 0 && plusMinus && IsVolumeSlider(e)) kind = ConfigElementKind::SliderWithButtons;
    if (kind != 0 && muteButtons && IsMutePair(e)) kind = ConfigElementKind::PairWithButtons;
    s.kinds[static_cast<size_t>(e)] = kind;
  }
  s.open = true;
  GameState.overlayScreen = OverlayScreen::Config;
}

// Makes the drawing handles of the screen and the font list again from their soft images, without
// loading a picture. Does nothing while the screen is closed.
void RebuildConfig() {
  if (!ConfigScreen.open) return;
  MakeHandles();
  FontDialogState& d = FontDialog;
  if (d.image >= 0) platform::DeleteImageHandle(d.image);
  d.image = d.soft >= 0 ? platform::MakeImageHandle(d.soft) : -1;
}

void DrawConfig() {
  const ConfigScreenState& s = ConfigScreen;
  if (!s.open) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  if (s.background >= 0)
    platform::DrawImage(ScreenInfo.originX, ScreenInfo.originY, s.background, true);
  // The font list takes the place of the elements: only the background is drawn behind it.
  if (FontDialog.open) {
    DrawFontDialog();
    return;
  }
  // The hover picture goes under the states drawn in the loop below. Sub-buttons are left to
  // DrawElementState.
  if (s.hovered > 0 && s.hoveredPart == 0) {
    const ScreenElement& r = Rect(s.hovered - 1);
    if (s.hover >= 0) {
      CopyFrom(s.hover, r.x1, r.y1, r.x2, r.y2);
    } else {
      // Without a hover sheet the lit one is drawn at about half strength. The blend must go back
      // to 255, or the states after it would be faint too.
      platform::SetDrawBlend(platform::BlendMode::Alpha, 128);
      CopyFrom(s.lit, r.x1, r.y1, r.x2, r.y2);
      platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
    }
  }
  for (int e = 0; e < kScreenElementCount; ++e) {
    if (!Reachable(e)) continue;
    // The filters' pairs show on the main page only without a page of their own.
    if (s.page == 0 && e >= 164 && e <= 227 && FilterPageConfigured()) continue;
    DrawElementState(e);
  }
}

// Returns 1 while the screen is open, even when the pointer is over nothing, and 0 when it is
// closed.
int HoverConfig() {
  ConfigScreenState& s = ConfigScreen;
  if (!s.open) return 0;
  if (s.countdown > 0) return 1;
  if (FontDialog.open) {
    HoverFontDialog(InputState.mouseX, InputState.mouseY);
    return 1;
  }
  FindHover(InputState.mouseX, InputState.mouseY);
  // A drag sets the value from the pointer. Sub-buttons are excluded, or a held minus or plus
  // button would move the value by 16 on each call.
  if (s.held && s.hovered > 0 && s.hoveredPart == 0) {
    const int e = s.hovered - 1;
    if (DescribeConfigElement(e).control == ConfigControl::Slider)
      SetSlider(e, SliderValueAt(e, InputState.mouseX));
  }
  return 1;
}

int PressConfig(int buttons) {
  ConfigScreenState& s = ConfigScreen;
  if (!s.open) return 0;
  if (s.countdown > 0) return 1;
  if (FontDialog.open) {
    ClickFontDialog(buttons);
    return 1;
  }
  // The right button goes back one level: from the filter page to the main page, and from there
  // out of the screen. Leaving cancels the changes only if the game has a cancel element;
  // otherwise they are kept.
  if (buttons & 2) {
    if (s.page == 1) {
      PlaySystemSound(kCancelSound);
      SetPage(0);
    } else {
      CloseConfig(Exists(kCancelElement));
    }
    return 1;
  }
  if (!(buttons & 1)) return 1;
  // Looks again at the pointer, so the click does not depend on an earlier hover call.
  FindHover(InputState.mouseX, InputState.mouseY);
  if (s.hovered == 0) return 1;
  const int e = s.hovered - 1;
  // Set before the click is carried out. If the click closes the screen, CloseConfig clears it
  // again, and setting it later would leave it on.
  s.held = true;
  if (ClickSounds(e)) PlaySystemSound(kClickSound);
  ClickElement(e);
  return 1;
}

int ReleaseConfig(int) {
  if (!ConfigScreen.open) return 0;
  ConfigScreen.held = false;
  return 1;
}

// False while a button is held or the wait after a screen mode choice is running.
bool ConfigStill() { return !ConfigScreen.held && ConfigScreen.countdown == 0; }

void ConfigTick() {
  if (ConfigScreen.countdown > 0) --ConfigScreen.countdown;
}

void CloseConfig(bool cancel) {
  ConfigScreenState& s = ConfigScreen;
  // A second call ends here, so the sounds, settings and variables are handled once for each
  // opening.
  if (!s.open) return;
  // A font list that is still open goes with the screen, and on cancel its font goes back as well.
  CloseFontDialog(cancel);
  ReleasePictures();
  s.open = false;
  s.held = false;
  s.hovered = 0;
  if (GameState.overlayScreen == OverlayScreen::Config)
    GameState.overlayScreen = OverlayScreen::None;
  CallUp(GraphicsUpcalls.setWindowMenuEnabled, true);
  Registry.soundGlobal = Gv(G::soundWhileInactive);
  (void)WriteTitleSettingInt("SOUND_GLOBAL", Registry.soundGlobal);
  if (cancel) {
    PlaySystemSound(kCancelSound);
    // Puts back the snapshot taken at opening. The sound has been following the changed values, so
    // the volumes and mutes are applied again below.
    std::copy(s.savedG.begin(), s.savedG.end(), Variables.g.begin());
    // The switch is made only if the mode really changed, so a plain cancel does not touch the
    // display.
    if (Registry.screenMode != s.savedScreenMode) {
      (void)CallUp(ConfigHooks.switchScreenMode, s.savedScreenMode);
      Registry.screenMode = s.savedScreenMode;
    }
    ApplyVolumes();
    ApplyMuteChanges();
  } else {
    PlaySystemSound(kKeepSound);
    Registry.movieType = Gv(G::movieType);
    (void)WriteTitleSettingInt("CFG_SCR", Registry.screenMode);
    (void)WriteTitleSettingInt("MOVIE_TYPE", Registry.movieType);
  }
  // Runs after the restore, so the scripts receive the values that G ends with, whether kept or
  // cancelled.
  for (int k = 0; k < kCustomOptionCount; ++k) {
    const int32_t variable = Config.customOptionVariables[static_cast<size_t>(k)];
    if (variable != 0) WriteVariable(variable, Gv(G::CustomOption(k)));
  }
  // The test button may have replaced the background voice. The name is passed as a copy, so the
  // argument stays intact if the stored name changes during the call.
  if (!SoundState.backgroundVoiceName.empty())
    PlayBackgroundVoice(std::string(SoundState.backgroundVoiceName));
  // Starts the loop that was playing at opening, in place of a test loop.
  if (!s.loopName.empty()) PlayLoop(s.loopName, 0);
  RemakeWindowBase();
  StopVoiceFaded();
  StopEffect();
  (void)WriteGlobal();
}

// Changes only G variables, so the screen mode and the font stay as they are. The window and the
// sound follow at the end, once all the values are in place.
void ResetConfigDefaults() {
  for (int n : std::initializer_list<int>{
           G::rightButtonAction, G::voiceContinues, G::readTextColour, G::skipPastChoices,
           G::wheelOpensBacklogScreen, G::soundWhileInactive, G::windowRed, G::windowGreen,
           G::windowBlue, G::skipUnreadMode, G::windowOpacity})
    Gv(n) = Config.userDefaults[static_cast<size_t>(n)];
  Gv(G::autoSpeed) = Config.defaultAutoSpeed;
  Gv(G::textSpeed) = Config.defaultTextSpeed;
  for (int n : std::initializer_list<int>{61, G::fastEffects, 64, 68, G::allSoundOff, G::movieType,
                                          70, G::filterMuteMask})
    Gv(n) = 0;
  // Counts on the off switches having consecutive numbers from musicOff to loopSystemOff.
  for (int n = G::musicOff; n <= G::loopSystemOff; ++n) Gv(n) = 0;
  for (int k = 0; k < kFixedVolumeCount; ++k)
    Gv(G::FixedVolume(k)) = Config.fixedVolumeDefaults[static_cast<size_t>(k)];
  // Without slot volumes in use, the slots and their mutes keep their values.
  if (Config.slotVolumeMode != 0) {
    for (int k = 0; k < kSlotVolumeCount; ++k)
      Gv(G::SlotVolume(k)) = SoundSettings.slotDefault[static_cast<size_t>(k)];
    Gv(G::slotMuteMask) = 0;
  }
  for (int i = 0; i < kVoiceFilterCount; ++i)
    Gv(G::VoiceVolume(i)) = SoundSettings.filters[static_cast<size_t>(i)].defaultVolume;
  for (int k = 0; k < kCustomOptionCount; ++k) Gv(G::CustomOption(k)) = 0;
  RemakeWindowBase();
  ApplyVolumes();
  // Comes after the off switches are cleared and the volumes applied, so music and loops come back
  // at the default levels.
  ResumeMusicAndLoops();
}

}  // namespace orvo
