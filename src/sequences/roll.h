#pragma once
// The staff roll (game mode 7): while it runs, the script itself feeds the
// credits. A message line becomes a credit line that rises from y 600 one
// pixel a roll step, fading in over its first 127 steps and out over its
// last 128; an empty line leaves a gap; a background command cross-fades the
// picture behind the credits; the script gets one instruction each time the
// step counter passes the period. ROLLMODE 0 fades everything to black over
// 256 frames before the script goes on in script mode.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/credit_line.h"

namespace orvo {

inline constexpr int kCreditLife = 600;        // a line's first y and its steps on screen
inline constexpr int kRollStepCount = 166;     // the step counter's rise a roll step
inline constexpr int kFastRollSteps = 30;      // roll steps a frame once sped up
inline constexpr int kDefaultLineStep = 40;    // ROLLMODE's line step when 0
inline constexpr int kRollEndingFrames = 256;  // the fade to black of ROLLMODE 0

struct CreditSlot {
  CreditLine picture;  // none: an empty slot or a gap
  std::string text;    // CP932, for the state file
  int x = 0;
  int life = 0;   // steps left; also the line's y
  int alpha = 0;  // 1..255
};

struct RollBackground {
  std::string name;
  int softImage = -1;  // the image store's; the handle is ours
  int image = -1;
  int alpha = 0;
};

struct StaffRollRecord {
  bool running = false;  // between the start and the end of the fade
  int lineStep = kDefaultLineStep;
  int centreX = 0;
  int period = 0;  // the script's period in step-counter units
  int stepCounter = 0;
  int nextSlot = 0;
  std::vector<CreditSlot> slots;  // game height / line step + 10
  std::array<RollBackground, 2> backgrounds{};
  int current = 0;  // the background fading in
  bool fast = false;
  int ending = 0;  // frames of the closing fade, from 1 after ROLLMODE 0
  bool frozen = false;
};
extern StaffRollRecord StaffRoll;

// ROLLMODE n (n != 0): period is the operand (x 10 here), lineStep 0 is 40.
void StartRoll(int centreX, int period, int lineStep);
// A message line's text, or empty text for an empty line.
void RollLine(std::string_view textCp932);
// BG, GRA and BGKEEP while the roll runs.
void RollBackgroundImage(std::string_view name);
// SLEEP while the roll runs: the lines stop rising until the next start.
void FreezeRoll();
// ROLLMODE 0: the closing fade begins.
void EndRoll();
// Once a tick after the script's instruction.
void RollStep();
// The frame: backgrounds, then the credit lines. True on the frame the
// closing fade ends: the roll has released everything and set script mode;
// the caller rebuilds the image handles and the window menu.
bool DrawRoll();
// A click: once the game has been cleared (E999) the roll runs 30 times
// faster. Always taken.
int RollClick(int buttons);
// The common reset: the roll ends at once.
void AbortRoll();
// Every image handle made again from its soft image (a lost device).
void RebuildRollImages();
// Whether window-size changes wait for the roll to end.
bool RollHoldsWindowSize();

}  // namespace orvo
