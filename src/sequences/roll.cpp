/*
 * Scrolls credit lines up the screen over a background picture and fades everything out at the
 * end. StartRoll sizes a ring of line slots, RollLine and RollBackgroundImage fill it, RollStep
 * moves the lines and DrawRoll paints them. The step counter sets GameState.rollRunsScript
 * whenever the period has passed, and RollLine clears it again. After EndRoll, DrawRoll counts the
 * closing frames and tears the roll down on the last one.
 */
#include "sequences/roll.h"

#include <algorithm>

#include "graphics/image_store.h"
#include "platform/render/draw.h"
#include "script/variables.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "state/engine/global.h"

namespace orvo {

StaffRollRecord StaffRoll;

namespace {

constexpr int kGameClearedFlag = 999;  // E999
constexpr int kFadeOutStep = 4;
constexpr int kSlotsBeyondScreen = 10;
constexpr int kFadeOutLife = 128;  // a line fades out over its last steps
constexpr int kAlphaRise = 2;

void ReleaseLines() {
  for (CreditSlot& slot : StaffRoll.slots) {
    ReleaseCreditLine(&slot.picture);
    slot = CreditSlot{};
  }
}

// Only the image handle is deleted; the soft image came from LoadStoreImage and is left alone
// here.
void ReleaseBackground(RollBackground& b) {
  platform::DeleteImageHandle(b.image);
  b = RollBackground{};
}

void ReleaseEverything() {
  ReleaseLines();
  for (RollBackground& b : StaffRoll.backgrounds) ReleaseBackground(b);
}

void Blend(int parameter) {
  platform::SetDrawBlend(platform::BlendMode::Alpha, std::clamp(parameter, 0, 255));
}

void OneStep() {
  StaffRollRecord& r = StaffRoll;
  r.stepCounter += kRollStepCount;
  for (CreditSlot& slot : r.slots) {
    if (slot.picture.empty()) continue;
    // Life is also the line's y position in DrawRoll, so each step moves the line up one pixel. A
    // frozen roll stops this, while the fades below go on.
    if (!r.frozen) slot.life -= 1;
    // From its start at 1 the alpha needs 127 steps to reach 255.
    if (slot.alpha < 255) slot.alpha = std::min(255, slot.alpha + kAlphaRise);
    // This overrides the rise: life 127 gives 254, life 64 gives 128, and the line is gone at 0.
    if (slot.life < kFadeOutLife) slot.alpha = slot.life * 2;
    if (slot.life <= 0) {
      ReleaseCreditLine(&slot.picture);
      slot = CreditSlot{};
    }
  }
  RollBackground& shown = r.backgrounds[static_cast<size_t>(r.current)];
  RollBackground& other = r.backgrounds[static_cast<size_t>(1 - r.current)];
  shown.alpha = std::min(255, shown.alpha + 1);
  other.alpha = std::max(0, other.alpha - 1);
  if (r.stepCounter > r.period) {
    GameState.rollRunsScript = 1;
    r.stepCounter = 0;
  }
}

bool DrawBackground(const RollBackground& b, int parameter) {
  if (b.image < 0) return false;
  Blend(parameter);
  return platform::DrawImage(ScreenInfo.originX, ScreenInfo.originY, b.image, false);
}

}  // namespace

void StartRoll(int centreX, int period, int lineStep) {
  // The old handles have to go before the slots are reassigned below, which would lose them.
  ReleaseEverything();
  StaffRollRecord& r = StaffRoll;
  SystemFlags[S::messageWindowShown] = 0;
  r.running = true;
  r.centreX = centreX;
  r.period = period * 10;
  // The step divides the height below, so zero or less is replaced by the default.
  r.lineStep = lineStep > 0 ? lineStep : kDefaultLineStep;
  GameState.rollRunsScript = 1;
  r.nextSlot = 0;
  r.current = 0;
  r.stepCounter = 0;
  const int height = ScreenInfo.gameHeight > 0 ? ScreenInfo.gameHeight : 0;
  // A height of 600 with a step of 30 gives 600 / 30 + 10 = 30 slots.
  r.slots.assign(static_cast<size_t>(height / r.lineStep + kSlotsBeyondScreen), CreditSlot{});
  GameState.gameMode = GameMode::StaffRoll;
  SystemFlags[S::musicOnce] = 1;
  r.fast = false;
  r.ending = 0;
  r.frozen = false;
}

void RollLine(std::string_view textCp932) {
  StaffRollRecord& r = StaffRoll;
  // Cleared before the early returns, so an empty or ignored line ends the script's turn too.
  GameState.rollRunsScript = 0;
  // The check for no slots also keeps the remainder below from dividing by zero.
  if (r.ending != 0 || r.slots.empty()) return;
  // The ring moves on before the slot is used, so a full ring overwrites its oldest line. An empty
  // text still takes a slot.
  r.nextSlot = (r.nextSlot + 1) % static_cast<int>(r.slots.size());
  CreditSlot& slot = r.slots[static_cast<size_t>(r.nextSlot)];
  ReleaseCreditLine(&slot.picture);
  slot = CreditSlot{};
  if (textCp932.empty()) return;
  slot.picture = MakeCreditLine(textCp932, r.lineStep);
  if (slot.picture.empty()) return;
  slot.text = std::string(textCp932);
  slot.life = kCreditLife;
  // A two-byte character is one pitch wide and a one-byte character half of that: 20 bytes at
  // pitch 24 give 20 * 24 / 2 + 20 = 260, so the line starts 130 left of the centre.
  const int width = static_cast<int>(textCp932.size()) * SystemFlags[S::charPitch] / 2 + 20;
  slot.x = r.centreX - width / 2;
  slot.alpha = 1;
}

void RollBackgroundImage(std::string_view name) {
  StaffRollRecord& r = StaffRoll;
  // The two backgrounds swap roles: the picture shown until now becomes the one underneath, and
  // the older one is released to make room for the new.
  r.current = 1 - r.current;
  RollBackground& b = r.backgrounds[static_cast<size_t>(r.current)];
  ReleaseBackground(b);
  const StoreImage loaded = LoadStoreImage(name);  // a missing picture is reported there
  b.name = std::string(name);
  b.softImage = loaded.softImage;
  b.image = loaded.softImage >= 0 ? platform::MakeImageHandle(loaded.softImage) : -1;
  b.alpha = 0;
}

void FreezeRoll() { StaffRoll.frozen = true; }

void EndRoll() {
  StaffRollRecord& r = StaffRoll;
  // A second call during the ending is ignored, so the fade does not start over.
  if (!r.running || r.ending != 0) return;
  // The lines and the picture shown stay and fade with the rest; only the
  // picture already faded out goes now, so that it cannot show through.
  ReleaseBackground(r.backgrounds[static_cast<size_t>(1 - r.current)]);
  r.ending = 1;
  FadeOutMusic(kFadeOutStep);
}

void RollStep() {
  StaffRollRecord& r = StaffRoll;
  if (!r.running) return;
  // The normal roll makes up for skipped frames with extra steps; the ending takes one step per
  // call.
  const int steps = r.ending != 0 ? 1 : r.fast ? kFastRollSteps : 1 + FrameTiming.framesToSkip;
  for (int i = 0; i < steps; ++i) OneStep();
  // OneStep may have raised the flag again, so it is cleared after the steps to keep it down
  // during the ending.
  if (r.ending != 0) GameState.rollRunsScript = 0;
}

bool DrawRoll() {
  StaffRollRecord& r = StaffRoll;
  if (!r.running) return false;
  int fade = kRollEndingFrames;
  if (r.ending != 0) {
    // The ending advances per drawn frame, not per step, and fade reaches 0 when ending equals
    // kRollEndingFrames.
    fade = kRollEndingFrames - r.ending;
    r.ending += 1;
  }
  // The older picture goes underneath with the ending's fade alone and the newer one over it by
  // its own alpha, so a change of picture does not dim the screen.
  const RollBackground& shown = r.backgrounds[static_cast<size_t>(r.current)];
  (void)DrawBackground(r.backgrounds[static_cast<size_t>(1 - r.current)], fade * 255 / 256);
  (void)DrawBackground(shown, fade * shown.alpha / 256);
  for (const CreditSlot& slot : r.slots) {
    if (slot.picture.empty()) continue;
    Blend(fade * slot.alpha / 256);
    (void)platform::DrawImage(ScreenInfo.originX + slot.x, ScreenInfo.originY + slot.life,
                              slot.picture.image, true);
  }
  Blend(255);
  // Past this point the last frame is drawn; the roll is taken down and true is returned this
  // once.
  if (fade > 0) return false;
  ReleaseEverything();
  r.slots.clear();
  r.running = false;
  EmptyImageStore();
  StopBackgroundVoices();
  GameState.gameMode = GameMode::Script;
  SystemFlags[S::musicOnce] = 0;
  r.ending = 0;
  GameState.waitState = WaitState::Running;
  return true;
}

int RollClick(int) {
  // Without flag E999 a click changes nothing. Once set, the fast speed lasts until the next
  // StartRoll.
  if (TestBit(Variables.e.data(), kGameClearedFlag)) StaffRoll.fast = true;
  return 1;
}

// Stops at once with no closing frames, even during the ending; only the music still fades.
void AbortRoll() {
  StaffRollRecord& r = StaffRoll;
  if (!r.running) return;
  ReleaseEverything();
  r.slots.clear();
  r.running = false;
  r.ending = 0;
  GameState.rollRunsScript = 0;
  GameState.gameMode = GameMode::Script;
  FadeOutMusic(kFadeOutStep);
}

void RebuildRollImages() {
  for (CreditSlot& slot : StaffRoll.slots) {
    // A line's handle is remade from the soft image it still holds, while the backgrounds below
    // are loaded again by name. Life and alpha are kept, so the roll goes on where it was.
    if (slot.picture.softImage < 0) continue;
    platform::DeleteImageHandle(slot.picture.image);
    slot.picture.image = platform::MakeImageHandle(slot.picture.softImage);
  }
  for (RollBackground& b : StaffRoll.backgrounds) {
    if (b.name.empty()) continue;
    platform::DeleteImageHandle(b.image);
    const StoreImage loaded = LoadStoreImage(b.name);
    b.softImage = loaded.softImage;
    b.image = loaded.softImage >= 0 ? platform::MakeImageHandle(loaded.softImage) : -1;
  }
}

// False again as soon as EndRoll has begun the fade.
bool RollHoldsWindowSize() { return StaffRoll.running && StaffRoll.ending == 0; }

}  // namespace orvo
