// What each element number of the configuration screen means, what it
// shows, and the slider value under the pointer.
#include <algorithm>

#include "config/config_screen.h"
#include "script/variables.h"
#include "system/system_settings.h"

namespace orvo {

namespace {

// G variables the configuration screen keeps for the game's scripts alone.
constexpr int kGameChoice61 = 61, kGameChoice64 = 64, kGameToggle68 = 68, kGroupBits = 70,
              kGameChoice82 = 82;

// The value is the number that the variable holds while this choice is the selected one. A bit of
// -1 means that the whole variable is used.
ConfigControlOf Radio(int variable, int32_t value) {
  return {ConfigControl::Radio, variable, value, -1};
}
// Without a bit the whole variable is the switch; with one, only that bit is, and its neighbours
// belong to other elements.
ConfigControlOf Toggle(int variable, int bit = -1) {
  return {ConfigControl::Toggle, variable, 0, bit};
}
ConfigControlOf Slider(int variable) { return {ConfigControl::Slider, variable, 0, -1}; }
ConfigControlOf Button() { return {ConfigControl::Button, 0, 0, -1}; }
// One of two elements sharing a bit; the value, 0 or 1, tells which side of the pair this one is.
ConfigControlOf Pair(int variable, int32_t value, int bit) {
  return {ConfigControl::Pair, variable, value, bit};
}

int32_t Gv(int n) { return Variables.g[static_cast<size_t>(n)]; }

}  // namespace

// Works from the number alone and reads no state, so clicking, drawing and dragging all agree on
// what an element is. Numbers that no range or case covers, such as 276 to 279, come back as a
// default ConfigControlOf.
ConfigControlOf DescribeConfigElement(int e) {
  // Radio groups: (first element, count, variable).
  struct Group {
    int first, count, variable;
  };
  // The value of a choice is its distance from the first element of the group. Element 16 lies in
  // the group from 14, so it stands for value 2 of rightButtonAction.
  static constexpr Group kRadios[] = {
      {0, 3, kScreenModeVariable},    {3, 2, kGameChoice61},
      {5, 2, G::fastEffects},         {7, 2, G::voiceContinues},
      {9, 2, kGameChoice64},          {11, 3, G::skipUnreadMode},
      {14, 5, G::rightButtonAction},  {73, 2, G::readTextColour},
      {75, 2, G::skipPastChoices},    {77, 2, G::wheelOpensBacklogScreen},
      {79, 2, G::soundWhileInactive}, {90, 5, G::textSpeed},
      {95, 5, G::autoSpeed},          {228, 2, G::pointerToChoices},
      {231, 2, kGameChoice82},        {233, 4, G::movieType},
  };
  for (const Group& g : kRadios)
    if (e >= g.first && e < g.first + g.count) return Radio(g.variable, e - g.first);
  // Four choices for each custom option: element 54 is option 1, choice 2.
  if (e >= 48 && e <= 63) return Radio(G::CustomOption((e - 48) / 4), (e - 48) % 4);
  if (e >= 19 && e <= 22) return Toggle(G::musicOff + (e - 19));
  if (e >= 23 && e <= 27) return Slider(G::FixedVolume(e - 23));
  if (e >= 32 && e <= 47) return Toggle(kGroupBits, e - 32);
  if (e >= 100 && e <= 131) return Slider(G::VoiceVolume(e - 100));
  // Two elements for each bit, the even one first: element 169 is side 1 of bit 2.
  if (e >= 164 && e <= 227) return Pair(G::filterMuteMask, (e - 164) % 2, (e - 164) / 2);
  if (e >= 238 && e <= 239) return Slider(G::voiceSpeed + (e - 238));
  if (e >= 240 && e <= 249) return Slider(G::SlotVolume(e - 240));
  if (e >= 250 && e <= 269) return Pair(G::slotMuteMask, (e - 250) % 2, (e - 250) / 2);
  switch (e) {
    case 29:
      return Slider(G::windowOpacity);
    case 31:
      return Toggle(kGameToggle68);
    case 71:
      // The radio group 95 to 99 uses the same variable, so moving this slider changes which of
      // those choices is lit. Element 81 and the group 90 to 94 share textSpeed in the same way.
      return Slider(G::autoSpeed);
    case 72:
      return Toggle(G::suppressSecondVoiceSet);
    case 81:
      return Slider(G::textSpeed);
    case 83:
      return Toggle(G::windowColourFill);
    case 84:
      return Slider(G::windowRed);
    case 85:
      return Slider(G::windowGreen);
    case 86:
      return Slider(G::windowBlue);
    case 230:
      return Toggle(G::allSoundOff);
    default:
      break;
  }
  if (e == 28 || e == 30 || (e >= 64 && e <= 70) || (e >= 87 && e <= 89) ||
      (e >= 132 && e <= 163) || e == 237 || (e >= 270 && e <= 275) || (e >= 280 && e <= 299))
    return Button();
  return {};
}

// Radios, toggles and pairs give 1 when lit and 0 when not, sliders give the variable as it
// stands, and buttons and unknown numbers give 0.
int32_t ConfigElementValue(int e) {
  const ConfigControlOf c = DescribeConfigElement(e);
  switch (c.control) {
    case ConfigControl::Radio: {
      // The screen mode lives in Registry and not among the G variables, so its number must not
      // reach Gv.
      const int32_t now = c.variable == kScreenModeVariable ? Registry.screenMode : Gv(c.variable);
      return now == c.value ? 1 : 0;
    }
    case ConfigControl::Toggle:
      if (c.bit >= 0) {
        const bool set = (Gv(c.variable) >> c.bit & 1) != 0;
        // The comparison turns the bit round when filterReverse is set: a set bit is then dark and
        // a clear one lit.
        return set != (SystemSettings.filterReverse != 0) ? 1 : 0;
      }
      // The second voice set's switch is lit while its voices play.
      if (e == 72) return Gv(c.variable) == 0 ? 1 : 0;
      return Gv(c.variable) != 0 ? 1 : 0;
    case ConfigControl::Slider:
      return Gv(c.variable);
    case ConfigControl::Pair: {
      const int32_t bit = Gv(c.variable) >> c.bit & 1;
      // A filter's pair lights the side that matches its bit; a volume
      // slot's lights its muted side (the even one) while the slot is muted.
      if (e < 250) return bit == c.value ? 1 : 0;
      return bit != c.value ? 1 : 0;
    }
    default:
      return 0;
  }
}

// Expects x in the same coordinates as the element rectangles. It only computes the value;
// SetSlider stores it.
int32_t SliderValueAt(int e, int x) {
  if (e < 0 || e >= kScreenElementCount) return 0;
  const ScreenElement& r = Config.screenElements[static_cast<size_t>(e)];
  const ConfigControlOf c = DescribeConfigElement(e);
  // Over a minus or plus button the position does not matter: the current value moves by 16 and
  // stops at the ends, so 250 goes to 255.
  if (ConfigScreen.kinds[static_cast<size_t>(e)] == ConfigElementKind::SliderWithButtons &&
      ConfigScreen.hovered == e + 1 && ConfigScreen.hoveredPart != 0) {
    const int32_t step = ConfigScreen.hoveredPart == 1 ? -16 : 16;
    const int32_t now = c.control == ConfigControl::Slider ? Gv(c.variable) : 0;
    return std::clamp(now + step, 0, 255);
  }
  // With volumeKnob set the slider is drawn as a bar, so the whole width counts. Otherwise half a
  // knob is taken off each end, which keeps the middle of the knob under the pointer.
  const int k = SystemSettings.volumeKnob != 0 ? 0 : ConfigScreen.knobWidth;
  if (x < r.x1 + k / 2) return 0;
  if (x >= r.x2 - k / 2) return 255;
  const int span = r.x2 - r.x1 - k;
  // A slider no wider than its knob has no travel: either end.
  if (span <= 0) return 255;
  // With x1 100, x2 310 and a knob of 10, the span is 200 and x 205 gives 100 * 255 / 200 = 127.
  // Below 105 the result is 0, from 305 on it is 255.
  return std::clamp((x - r.x1 - k / 2) * 255 / span, 0, 255);
}

}  // namespace orvo
