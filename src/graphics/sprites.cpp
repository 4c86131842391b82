// Sprite slots: the line-up, character mode and the commands that move,
// fade and clear them; the rebuild of image handles.
#include "graphics/sprites.h"

#include <algorithm>
#include <vector>

#include "fields/line_fields.h"
#include "graphics/image_store.h"
#include "graphics/sets.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "platform/files/cp932.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"

namespace orvo {

// Shared by the commands here and by DrawSprites. Its count is either the line-up size or
// kCharacterMode, so changing it switches how the slots are drawn.
SpriteLayerRecord Sprites;

namespace {

// Offsets from the screen centre of the default x table, entry start(n) + i
// for sprite i of n. The first row is for 800-pixel-wide games.
constexpr std::array<int, kPositionTableSize> kDefaultX800 = {
    0, -150, 150, -250, 0, 250, -250, -100, 100, 250, -300, -150, 0, 150, 300};
// For games of another width. Three sprites at width 1280 use entries 3..5 and get their centres
// at 320, 640 and 960.
constexpr std::array<int, kPositionTableSize> kDefaultXOther = {
    0, -200, 200, -320, 0, 320, -450, -150, 150, 450, -500, -250, 0, 250, 500};

// Motion alpha is stored times 256, like the motion offsets, and divided again when drawn.
constexpr int kOpaqueMotionAlpha = 255 * 256;

int32_t& Flag(int index) { return SystemFlags[static_cast<size_t>(index)]; }

// Gives the top edge for a picture of this height. The default case rests its lower edge on the
// game's bottom plus yAdjust: height 600 in a 720-line game with yAdjust 0 gives 120. Mode 2
// counts only heightPercent of the height above baseLine, so baseLine 700, height 1000 and 90
// percent give -200.
int LineUpYBase(int height) {
  const LineUpLayout& l = Config.lineUp;
  switch (l.layoutMode) {
    case 1:
      return 0;
    case 2:
      return l.baseLine - height * l.heightPercent / 100;
    default:
      return ScreenInfo.gameHeight + l.yAdjust - height;
  }
}

// Reads an optional minus sign and then digits up to the first other character, so "-12px" gives
// -12 and a field without digits gives 0. The value is capped at INT32_MAX after each digit, which
// keeps the 64-bit sum from overflowing.
int DecimalField(std::string_view line, int n) {
  const std::string field = FieldText(line, n);
  size_t i = 0;
  const bool negative = !field.empty() && field[0] == '-';
  if (negative) ++i;
  int64_t v = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (field[i] - '0'), INT32_MAX);
  return static_cast<int>(negative ? -v : v);
}

// Either condition makes MoveSprite use a quarter of the usual number of steps.
bool FastEffects() { return MessageState.skip != 0 || Variables.g[G::fastEffects] != 0; }

void AttachManpu(int slot, std::string_view name) {
  Sprites.slots[static_cast<size_t>(slot)].manpu = std::string(name);
  CallUp(GraphicsUpcalls.attachManpu, slot, name);
}

// The manpu effect named after an "@" past the first character (not the
// trail byte of a double-byte character, not the last character); the name
// is cut before it.
std::string SplitManpu(std::string& name) {
  // "ABC@X" leaves "ABC" in name and returns "X"; "@X" and "ABC@" stay whole and return an empty
  // string.
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<uint8_t>(name[i]);
    if (IsCp932LeadByte(c)) {
      // The second byte of a double-byte character can have the same value as "@", so it must be
      // stepped over.
      ++i;
      continue;
    }
    if (c == '@' && i > 0 && i + 1 < name.size()) {
      std::string manpu = name.substr(i + 1);
      name.resize(i);
      return manpu;
    }
  }
  return {};
}

// The file name and offsets are kept beside the index because LayerEntry needs them to find the
// picture again once the cache entry's generation has changed. With a negative index there is no
// entry to take a generation from, so the old one stays.
void SetLayer(SpriteSlot& s, int layer, int index, std::string_view file, int px = 0, int py = 0) {
  const auto l = static_cast<size_t>(layer);
  s.layers[l] = index;
  s.layerFiles[l] = std::string(file);
  s.partX[l] = px;
  s.partY[l] = py;
  if (index < 0) return;
  s.layerGenerations[l] = layer == 0 ? BodyCache[static_cast<size_t>(index)].generation
                                     : PartCache[static_cast<size_t>(index)].generation;
}

// What a freshly shown line-up sprite starts with. A set sprite takes it
// before its set is looked up, so a missing set keeps its old layers at the
// new place.
void StartLineUpSlot(SpriteSlot& s, int i, int x, int y) {
  s.x = x;
  s.y = y;
  s.alpha = 255;
  s.zoom = 0;
  s.drawOffsetX = s.drawOffsetY = 0;
  // The slot starts at its own line-up alpha, scaled for the motion flags: 128 becomes 32768.
  // Motion offsets left by an earlier MoveSprite are dropped.
  Flag(S::MotionAlpha(i)) = Flag(S::LineUpAlpha(i)) * 256;
  Flag(S::MotionX(i)) = Flag(S::MotionY(i)) = 0;
}

// Lines 1..7 of a sprite set: the body, then parts.
void ShowSetLines(SpriteSlot& s, const std::vector<std::string_view>& lines) {
  // Expects StartLineUpSlot to have run, because the body adds its offsets to the s.x and s.y set
  // there. An empty list leaves the slot with no layers and so undrawn.
  s.layerCount = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    if (k == 0) {
      const std::string file = FieldText(line, 0);
      int u = FieldNumber(line, 1);
      int v = FieldNumber(line, 2);
      if (u != 0 && v == 0) {  // a single number is a y offset
        v = u;
        u = 0;
      }
      const int body = BodyLookup(file);
      // The loop goes on to the parts and may raise layerCount again, but DrawLineUpSlot stops at
      // the missing body, so none of them appear.
      if (body < 0) {
        s.layerCount = 0;
        SetLayer(s, 0, -1, file);
        continue;
      }
      const CacheEntry& e = BodyCache[static_cast<size_t>(body)];
      // The table x is the picture's centre: x 640, u 10 and width 400 give a left edge of 450.
      s.x += u - e.width / 2;
      s.y += v + LineUpYBase(e.height);
      s.layerCount = 1;
      s.height = e.height;
      SetLayer(s, 0, body, file);
      continue;
    }
    std::string file(line);
    int px = 0, py = 0;
    if (line.find(',') != std::string_view::npos) {
      file = FieldText(line, 0);
      px = DecimalField(line, 1);
      py = DecimalField(line, 2);
    }
    const int part = PartLookup(file);
    // A part keeps its line number as its layer number even when its picture is missing. Drawing
    // skips that gap and goes on with the later parts.
    SetLayer(s, static_cast<int>(k), part, file, px, py);
    s.layerCount = static_cast<int>(k) + 1;
    if (part >= 0) {
      PartCache[static_cast<size_t>(part)].partX = px;
      PartCache[static_cast<size_t>(part)].partY = py;
    }
  }
}

// Fills slot i for a line-up of n. The stored name stays unsubstituted, so each refill resolves it
// again.
void FillLineUpSlot(int i, int n) {
  SpriteSlot& s = Sprites.slots[static_cast<size_t>(i)];
  std::string name = SubstituteName(s.name);
  if (name.empty()) {
    s.layerCount = 0;
    AttachManpu(i, "");
    return;
  }
  // The effect name has to be cut off before either lookup, since it belongs neither to the set
  // name nor to the file name.
  const std::string manpu = SplitManpu(name);
  // Each line-up size has its own row in the position tables: the middle sprite of three reads
  // entry 3 + 1 = 4.
  const int entry = LineUpStart(n) + i;
  const int x = Flag(S::SpriteX(entry));
  const int y = Flag(S::SpriteY(entry));
  if (name[0] == '#') {
    StartLineUpSlot(s, i, x, y);
    const int set = FindSet(SpriteSetList, name);
    if (set < 0) {  // the slot keeps the layers it showed
      ReportScriptError(MissingPictureMessage(name));
      return;
    }
    ShowSetLines(s, SetMembers(SpriteSetList, set, kMaxSpriteLayers));
  } else {
    const int body = BodyLookup(name);
    if (body < 0) return;  // the slot keeps what it showed, where it was
    const CacheEntry& e = BodyCache[static_cast<size_t>(body)];
    StartLineUpSlot(s, i, x, y);
    s.halfWidth = e.width / 2;
    s.centreX = x;
    s.x = x - s.halfWidth;
    s.yBase = LineUpYBase(e.height);
    s.centreY = s.yBase + e.height / 2;
    s.y = s.yBase;
    s.width = e.width;
    s.height = e.height;
    s.layerCount = 1;
    SetLayer(s, 0, body, name);
  }
  // While a game is being restored, the effect written in the name is not attached and the slot's
  // record of it is emptied.
  AttachManpu(i, Sprites.restoringGame ? std::string() : manpu);
}

// Both ends are inclusive. A failure is reported under the command's name, and the callers then
// return without changing anything.
bool SlotInRange(std::string_view command, int slot, int last) {
  if (slot >= 0 && slot <= last) return true;
  ReportScriptError(std::string(command) + ": slot " + std::to_string(slot) +
                    " is out of range 0.." + std::to_string(last));
  return false;
}

// Resetting the handle to -1 makes DrawLineUpSlot go back to drawing the separate layers.
void DeleteComposite(SpriteSlot& s) {
  platform::DeleteImageHandle(s.composite);
  s.composite = -1;
}

// A set shown in one slot, flattened into one picture so that a motion
// fades it as a whole: the body file's picture with every part blended on.
int MakeComposite(const SpriteSlot& s) {
  // Resolves the name as FillLineUpSlot does, so both find the same set. A plain picture gives -1
  // and is drawn from its single layer during the motion.
  std::string name = SubstituteName(s.name);
  SplitManpu(name);
  if (name.empty() || name[0] != '#') return -1;
  const std::vector<std::string_view> lines =
      SetMembers(SpriteSetList, FindSet(SpriteSetList, name), kMaxSpriteLayers);
  if (lines.empty()) return -1;
  const StoreImage body = LoadStoreImage(FieldText(lines[0], 0));
  if (body.softImage < 0) return -1;
  const int copy = platform::CreateSoftImage(body.width, body.height, true);
  if (copy < 0) return -1;
  // The parts are blended onto a copy, which leaves the body picture from the store unchanged.
  platform::CopySoftImage(copy, body.softImage, 0, 0);
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    const bool offsets = line.find(',') != std::string_view::npos;
    const StoreImage part = LoadStoreImage(offsets ? FieldText(line, 0) : std::string(line));
    if (part.softImage < 0) continue;
    platform::BlendOntoKeepAlpha(copy, part.softImage, offsets ? DecimalField(line, 1) : 0,
                                 offsets ? DecimalField(line, 2) : 0);
  }
  const int handle = platform::MakeImageHandle(copy);
  platform::DeleteSoftImage(copy);
  return handle;
}

}  // namespace

// The -1 refills the line-up without starting a transition. Character mode is left alone here;
// RemakeCharacterMode places those slots again.
void RestoreSprites() {
  if (Sprites.count != kCharacterMode) RunLineUp(-1);
}

// A motion still running continues with the separate layers, because the draw code tests for
// composite >= 0.
void DropSpriteComposites() {
  for (SpriteSlot& s : Sprites.slots) DeleteComposite(s);
}

// The rows for 1, 2, 3, 4 and 5 sprites follow one another, 15 entries in all, so the row for 4
// begins at 1 + 2 + 3 = 6. A count outside 1..5 gives 0.
int LineUpStart(int n) {
  static constexpr int kStart[] = {0, 0, 1, 3, 6, 10};
  return n >= 1 && n <= kLineUpMax ? kStart[n] : 0;
}

void ResetSpriteTables() {
  const int w = ScreenInfo.gameWidth;
  const LineUpLayout& l = Config.lineUp;
  for (int i = 0; i < kPositionTableSize; ++i) {
    const auto at = static_cast<size_t>(i);
    int x = w / 2 + (w == 800 ? kDefaultX800[at] : kDefaultXOther[at]);
    // Mode 1 reads the configured positions as percent of the game width, so 25 at width 1280
    // gives 320. Other non-zero modes take them as pixels, and mode 0 keeps the default table.
    if (l.xPositionMode == 1) {
      x = l.xPositions[at] * w / 100;
    } else if (l.xPositionMode != 0) {
      x = l.xPositions[at];
    }
    Flag(S::SpriteX(i)) = x;
    Flag(S::SpriteY(i)) = 0;
  }
  for (int i = 0; i < kLineUpMax; ++i) {
    Flag(S::LineUpAlpha(i)) = 255;
    Flag(S::MotionAlpha(i)) = kOpaqueMotionAlpha;
    Flag(S::MotionX(i)) = Flag(S::MotionY(i)) = 0;
  }
}

void ResetSpriteLayer() {
  // The composites must be deleted before the slots are overwritten, or their handles would be
  // lost. The tables live in SystemFlags, outside Sprites, and so need a reset of their own.
  for (SpriteSlot& s : Sprites.slots) DeleteComposite(s);
  Sprites = {};
  ResetSpriteTables();
}

void LineUp(std::span<const std::string> names, int transition) {
  if (names.size() > static_cast<size_t>(kLineUpMax)) {
    ReportScriptError("SPR: " + std::to_string(names.size()) +
                      " names, a line-up shows at most 5; the rest are left out");
    names = names.first(kLineUpMax);
  }
  // This has to come before the new count is stored, because ClearSprites sets the count to 0.
  if (Sprites.count == kCharacterMode) ClearSprites(0);
  // A "-" keeps the name the slot already has, so "A", "-" changes slot 0 and shows slot 1's
  // earlier name again.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] != "-") Sprites.slots[i].name = names[i];
  Sprites.count = static_cast<int>(names.size());
  RunLineUp(transition);
}

void RunLineUp(int transition) {
  const int n = std::clamp(Sprites.count, 0, kLineUpMax);
  // The caches are emptied before the slots are filled, so that the lookups below load the
  // pictures afresh.
  if (ColourSettingsChanged()) {
    ClearBodyCache();
    ClearPartCache();
  }
  for (int i = 0; i < n; ++i) FillLineUpSlot(i, n);
  if (transition >= 0) {
    StartTransition(transition);
    // Only an effect that StartTransition left busy is relabelled; if none is busy, the state
    // stays None.
    if (GameState.effectBusy != EffectBusy::None)
      GameState.effectBusy = EffectBusy::LineUp;  // no click cuts a line-up
  }
}

void ClearSprites(int transition) {
  // Needs the old count, so it must run before the count is zeroed below. The slot names are kept,
  // which is what lets a later "-" bring one back.
  for (int i = 0; i < std::min(Sprites.count, kLineUpMax); ++i) AttachManpu(i, "");
  ClearBodyCache();
  ClearPartCache();
  // The slots' pictures went with the caches; a slot shown again later is
  // filled again, never brought back from its old layers.
  for (SpriteSlot& s : Sprites.slots) s.layers.fill(-1);
  Sprites.count = 0;
  StartTransition(transition);
}

void PlaceCharacter(int slot, std::string_view name, int x, int y) {
  if (!SlotInRange("CHAR", slot, kSpriteSlotCount - 1)) return;
  const int body = BodyLookup(name);
  // A missing picture returns before any change, so the slot keeps its old content and a line-up
  // on screen stays in line-up mode.
  if (body < 0) return;
  const CacheEntry& e = BodyCache[static_cast<size_t>(body)];
  SpriteSlot& s = Sprites.slots[static_cast<size_t>(slot)];
  s.width = e.width;
  s.height = e.height;
  s.name = std::string(name);
  // The tables have 15 entries; further slots keep their place in the slot.
  if (slot < kPositionTableSize) {
    Flag(S::SpriteX(slot)) = x;
    Flag(S::SpriteY(slot)) = y;
  }
  // Kept for all slots, but RemakeCharacterMode reads it only for slots beyond the tables.
  s.placedX = x;
  s.placedY = y;
  s.halfWidth = e.width / 2;
  // The given x is the centre: x 640 with width 400 puts the left edge at 440.
  s.x = x - s.halfWidth;
  s.centreX = x;
  s.yBase = LineUpYBase(e.height);
  s.y = y + s.yBase;
  s.centreY = y + s.yBase + e.height / 2;
  if (slot < kLineUpMax) Flag(S::MotionX(slot)) = Flag(S::MotionY(slot)) = 0;
  s.layerCount = 1;
  SetLayer(s, 0, body, name);
  s.alpha = 255;
  s.zoom = 0;
  Sprites.count = kCharacterMode;
}

void DeleteCharacter(int slot) {
  // The script passes a byte, so "all" arrives as 255; -1 means the same. Removing a single slot
  // leaves character mode on, even when it was the last one.
  if (slot == 255 || slot == -1) {
    ClearSprites(0);
    Sprites.count = 0;
    for (SpriteSlot& s : Sprites.slots) {
      s.layers[0] = -1;
      s.name.clear();
    }
    return;
  }
  if (!SlotInRange("DEL_CHAR", slot, kSpriteSlotCount - 1)) return;
  SpriteSlot& s = Sprites.slots[static_cast<size_t>(slot)];
  s.layers[0] = -1;
  // An empty name makes RemakeCharacterMode pass over the slot, so a deleted character does not
  // return.
  s.name.clear();
}

void RemakeCharacterMode() {
  for (int i = 0; i < kSpriteSlotCount; ++i) {
    const SpriteSlot& s = Sprites.slots[static_cast<size_t>(i)];
    if (s.name.empty()) continue;
    const bool inTable = i < kPositionTableSize;
    // The copy is needed: PlaceCharacter takes a view and assigns the slot's name before its last
    // use of that view, so a view of s.name itself could be left dangling.
    const std::string name = s.name;
    PlaceCharacter(i, name, inTable ? Flag(S::SpriteX(i)) : s.placedX,
                   inTable ? Flag(S::SpriteY(i)) : s.placedY);
  }
}

void SetSlotPosition(int slot, int x, int y) {
  if (!SlotInRange("POS_SPR", slot, kSpriteSlotCount - 1)) return;
  SpriteSlot& s = Sprites.slots[static_cast<size_t>(slot)];
  // Uses the half width and y base stored when the slot was last filled, so x again means the
  // picture's centre. The position tables are not changed.
  s.x = x - s.halfWidth;
  s.y = y + s.yBase;
}

// Runs the whole motion before returning, one frame per stepFrameInline call. In goes from the
// offset x, y to 0 while fading in; Out and Move go from the current offset to x, y, and Out fades
// away.
void MoveSprite(int kind, int slot, int duration, int x, int y) {
  static constexpr const char* kNames[] = {"IN_SPR", "OUT_SPR", "MOV_SPR"};
  if (kind < MoveKind::In || kind > MoveKind::Move) return;
  if (!SlotInRange(kNames[kind], slot, kLineUpMax - 1)) return;
  // These refer straight to the flags that DrawLineUpSlot reads, so every write shows in the next
  // drawn frame.
  int32_t& offsetX = Flag(S::MotionX(slot));
  int32_t& offsetY = Flag(S::MotionY(slot));
  int32_t& alpha = Flag(S::MotionAlpha(slot));
  int startX = offsetX / 256, startY = offsetY / 256, targetX = x, targetY = y;
  if (kind == MoveKind::In) {
    startX = x;
    startY = y;
    targetX = targetY = 0;
    offsetX = x * 256;
    offsetY = y * 256;
  }
  // A duration of 320 gives 20 steps, or 5 with fast effects. A duration too short for one step
  // skips the loop and sets the end state at once.
  const int steps = duration / (FastEffects() ? 64 : 16);
  if (steps > 0) {
    FrameTiming.framesToSkip = 0;
    SpriteSlot& s = Sprites.slots[static_cast<size_t>(slot)];
    DeleteComposite(s);
    s.composite = MakeComposite(s);
    // Whole-number steps can fall short: 100 pixels in 16 steps move 6 each and reach 90 in the
    // last one. The assignments after the loop set the exact target.
    const int dx = (targetX - startX) / steps;
    const int dy = (targetY - startY) / steps;
    for (int step = 0; step < steps;) {
      offsetX = (startX + step * dx) * 256;
      offsetY = (startY + step * dy) * 256;
      // With 4 steps In runs through 63, 127, 191, 255 and Out through the same values backwards;
      // the final 0 of Out is set after the loop.
      alpha = kind == MoveKind::In    ? ((step + 1) * 255 / steps) * 256
              : kind == MoveKind::Out ? ((steps - step) * 255 / steps) * 256
                                      : kOpaqueMotionAlpha;
      const int32_t skipped = CallUp(GraphicsUpcalls.stepFrameInline);
      // Skipped frames shorten the motion: 2 skipped advance the step by 3. A negative result
      // counts as 0, so the loop still moves on.
      step += std::max(0, skipped) + 1;
    }
    DeleteComposite(s);
  }
  offsetX = targetX * 256;
  offsetY = targetY * 256;
  alpha = kind == MoveKind::Out ? 0 : kOpaqueMotionAlpha;
}

// DrawCharacterSlot reads this alpha; line-up slots are drawn with their motion alpha instead.
void SetSlotAlpha(int slot, int alpha) {
  if (SlotInRange("TRANS_SPR", slot, kSpriteSlotCount - 1))
    Sprites.slots[static_cast<size_t>(slot)].alpha = alpha;
}

void SetSlotZoom(int slot, int percent) {
  if (SlotInRange("ZOOM_SPR", slot, kSpriteSlotCount - 1))
    Sprites.slots[static_cast<size_t>(slot)].zoom = percent;
}

void SetPositionTable(int form, std::span<const int32_t> values) {
  if (form == TableForm::Reset) {
    ResetSpriteTables();
    return;
  }
  if (form < TableForm::X || form > TableForm::Reset) {
    ReportScriptError("SET_SPR: form " + std::to_string(form) + " is out of range 0..3");
    return;
  }
  const int n = static_cast<int>(values.size());
  if (n == 0) return;
  if (n > kLineUpMax) {
    ReportScriptError("SET_SPR: " + std::to_string(n) + " values, a table row holds at most 5");
    return;
  }
  // For X and Y the number of values picks the row, so three values write entries 3..5. Alpha has
  // a single row that starts at slot 0 for any count.
  const int first = form == TableForm::X   ? S::SpriteX(LineUpStart(n))
                    : form == TableForm::Y ? S::SpriteY(LineUpStart(n))
                                           : S::LineUpAlpha(0);
  // An entry given as kLeaveEntry keeps its value. Line-up slots pick up changed entries when they
  // are next filled.
  for (int i = 0; i < n; ++i)
    if (values[static_cast<size_t>(i)] != kLeaveEntry)
      Flag(first + i) = values[static_cast<size_t>(i)];
}

void BringSprites(std::span<const int32_t> values) {
  if (values.empty()) {
    for (int i = 0; i < kLineUpMax; ++i) Sprites.slots[static_cast<size_t>(i)].zoom = 256;
    return;
  }
  // Stores the full number of values, even when it exceeds the slots filled below. An empty call
  // returns earlier and leaves it as it was.
  Flag(S::bringCount) = static_cast<int32_t>(values.size());
  if (values.size() > Sprites.slots.size())
    ReportScriptError("BRING: " + std::to_string(values.size()) + " values for 40 slots");
  // A value of 0 gives 256 and each unit adds 64, so 2 gives 384.
  for (size_t i = 0; i < values.size() && i < Sprites.slots.size(); ++i)
    Sprites.slots[i].zoom = 256 + 64 * values[i];
}

}  // namespace orvo
