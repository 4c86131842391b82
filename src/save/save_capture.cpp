// The running game as a slot: the header texts, the banks, the run-time
// values copied into S, the thumbnail.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "archive/file.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "platform/render/soft_image.h"
#include "save/save_internal.h"
#include "save/subsystems.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "state/sound/sound_state.h"
#include "state/text/text_state.h"
#include "text/message.h"

namespace orvo::save {

namespace {

std::string Caption() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d/%02d/%02d %02d:%02d:%02d\n", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const std::string& title = SaveState.chapterTitle;
  return stamp + (title == "0" ? std::string() : title);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

// The voices of the page in progress, as its backlog entry will list them.
std::string PendingVoices() {
  const BacklogEntry entry = MakeBacklogEntry(MessagePage.lines, SpeakerName.recorded);
  const size_t comma = entry.speakerAndVoices.find(',');
  return comma == std::string::npos ? std::string() : entry.speakerAndVoices.substr(comma + 1);
}

bool InBranchScreen() {
  return GameState.gameMode == GameMode::Choice || GameState.gameMode == GameMode::ClickMap;
}

// The instruction the script resumes at: while a choice or click map is
// open, the branch block's own instruction (it opens them again);
// otherwise the one the slot runs next.
uint32_t ResumePc() {
  if (InBranchScreen()) return static_cast<uint32_t>(std::max(SystemFlags[S::currentPc], 0));
  return ScriptSlots[0].pc;
}

int32_t LineAt(const ScriptSlot& slot, uint32_t pc) {
  if (pc + 2 > CodeLimit(slot)) return 0;
  return slot.code[pc] | (slot.code[pc + 1] << 8);
}

}  // namespace

void CopyRunTimeValuesToFlags() {
  auto& s = SystemFlags;
  s[S::savedAutoMode] = MessageState.autoMode;
  s[S::savedQuickSkipSwitch] = MessageWindow.quickSkipSwitch;
  s[S::callDepth] = Interpreter.callDepth;
  s[S::blockDepth] = Interpreter.blockDepth - (InBranchScreen() ? 1 : 0);
  const uint32_t pc = ResumePc();
  s[S::currentPc] = static_cast<int32_t>(pc);
  s[S::messageWindowType] = MessageWindow.type;
  s[S::savedNamePlateState] = SpeakerName.state;
  s[S::savedGameMode] = GameState.gameMode;
  s[S::savedWaitState] = GameState.waitState;
  s[S::savedLineUpCount] = Sprites.count;
  for (int i = 0; i < kSavedCallFrames; ++i) {
    const CallFrame& f = Interpreter.callStack[static_cast<size_t>(i)];
    const bool used = i < Interpreter.callDepth;
    s[S::SavedReturnPc(i)] = used ? static_cast<int32_t>(f.returnPc) : 0;
    s[S::SavedBlockDepth(i)] = used ? f.savedBlockDepth : 0;
    // Only the main slot's exits can be resumed; a sub-script's are not saved.
    const BranchExit& e = Interpreter.branchExit[static_cast<size_t>(i)];
    const bool kept = e.set && e.slot == 0;
    s[S::SavedBranchExit(i)] = kept ? static_cast<int32_t>(e.target) : 0;
    s[S::SavedBranchCallDepth(i)] = kept ? e.callDepth : 0;
  }
  s[S::savedResumeLine] = LineAt(ScriptSlots[0], pc);
}

SlotHeader CaptureHeader() {
  SlotHeader h;
  h.caption = Caption();
  h.script = Interpreter.mainScriptName;
  for (int i = 0; i < kSavedCallFrames && i < Interpreter.callDepth; ++i)
    h.callStack[static_cast<size_t>(i)] = Interpreter.callStack[static_cast<size_t>(i)].scriptName;
  h.background = BgLayer.name;
  h.overlay = OverlayLayer.name;
  h.mask = RuleImages.loadedName;
  for (size_t i = 0; i < h.sprites.size(); ++i) h.sprites[i] = Sprites.slots[i].name;
  h.namePlate = SpeakerName.state != NameState::None ? SpeakerName.text : std::string();
  h.lastVoice = SoundState.lastVoice;
  h.thumbnailImage = SaveState.thumbnailName;
  h.message = Joined(MessagePage.lines);
  for (size_t i = 0; i < SaveState.savedNames.size(); ++i) h.names[i] = SaveState.savedNames[i];
  h.names.back() = SaveState.chapterTitle;
  for (const std::string& name : SoundState.loopNames) h.loops += name + ".";
  for (size_t i = 0; i < h.objects.size(); ++i) h.objects[i] = ObjectSlots[i].name;
  h.face = FaceLayer.name;
  h.windowStyle = MessageWindow.customPicture;
  h.pendingSpeaker = SpeakerName.recorded;
  h.pendingVoices = PendingVoices();
  h.backgroundVoice = SoundState.backgroundVoiceName;
  // The subsystems above the save fill theirs (the backlog's entries);
  // the background animation's and the manpu effects' texts stay empty
  // while those have no record that fills them.
  for (const SubsystemRecord& r : Subsystems)
    if (r.capture) r.capture(h);
  return h;
}

SlotBanks CaptureBanks() {
  SlotBanks b;
  b.v = Variables.v;
  b.b = Variables.b;
  b.f = Variables.f;
  b.d = Variables.d;
  b.r = Variables.r;
  b.l = Variables.l;
  std::copy_n(SystemFlags.begin(), b.sAfterL.size(), b.sAfterL.begin());
  b.s = SystemFlags;
  return b;
}

std::vector<uint32_t> ScalePixels(const std::vector<uint32_t>& source, int width, int height,
                                  int thumbWidth, int thumbHeight, int shift) {
  std::vector<uint32_t> out(static_cast<size_t>(thumbWidth) * static_cast<size_t>(thumbHeight), 0);
  if (width <= 0 || height <= 0 || thumbWidth <= 0 || thumbHeight <= 0 ||
      source.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return out;
  const int64_t factor = int64_t{1} << shift;
  const int64_t stepX = width * factor / thumbWidth;
  const int64_t stepY = height * factor / thumbHeight;
  for (int y = 0; y < thumbHeight; ++y) {
    const int64_t sy = std::min<int64_t>((y * stepY) >> shift, height - 1);
    for (int x = 0; x < thumbWidth; ++x) {
      const int64_t sx = std::min<int64_t>((x * stepX) >> shift, width - 1);
      out[static_cast<size_t>(y) * thumbWidth + x] = source[static_cast<size_t>(sy * width + sx)];
    }
  }
  return out;
}

namespace {

// The pixels of a soft image as 32-bit colours (a paletted one through its
// palette); empty when there is none.
std::vector<uint32_t> PixelsOf(const platform::SoftImage& image) {
  if (!image.paletted) return {image.pixels.begin(), image.pixels.end()};
  std::vector<uint32_t> out(image.indices.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = image.palette[image.indices[i]];
  return out;
}

// A picture loaded by name and scaled, or nothing when it does not load.
bool PictureThumbnail(std::string_view name, std::vector<uint32_t>* out) {
  const int handle = LoadImage(name);
  const platform::SoftImage* image = platform::GetSoftImage(handle);
  if (image == nullptr) return false;
  *out = ScalePixels(PixelsOf(*image), image->width, image->height, ThumbWidth(), ThumbHeight(), 8);
  platform::DeleteSoftImage(handle);
  return true;
}

}  // namespace

std::vector<uint32_t> MakeThumbnail() {
  const int w = ThumbWidth(), h = ThumbHeight();
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (pixels.empty()) return pixels;
  if (!BgLayer.name.empty() && ImageExists("thm1_" + BgLayer.name) &&
      PictureThumbnail("thm1_" + BgLayer.name, &pixels))
    return pixels;
  if (!SaveState.thumbnailName.empty() && PictureThumbnail(SaveState.thumbnailName, &pixels))
    return pixels;
  if (ScreenCaptureSoftImage() < 0) CaptureScreen();
  if (const platform::SoftImage* screen = platform::GetSoftImage(ScreenCaptureSoftImage())) {
    // The capture is the game screen, ScreenInfo.gameWidth x gameHeight.
    return ScalePixels(PixelsOf(*screen), screen->width, screen->height, w, h, 4);
  }
  return pixels;
}

}  // namespace orvo::save
