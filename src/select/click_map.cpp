/*
 * Runs a selection screen made of pictures and rectangular hot spots, with its state in ClickMap
 * and HotSpots. Opening loads the definition lines into script slot 1, turns them into pictures
 * and spots in line order, and makes image handles last. Order matters: a line is read by the map
 * type set so far, and changes to the base picture must precede its handle. Hover, clicks and the
 * blink run in the shared hot-spot functions, which get CloseClickMap as the callback that ends
 * the screen. Closing hands the base picture of types 0 to 2 to the background and releases the
 * rest.
 */
#include "select/click_map.h"

#include <algorithm>
#include <vector>

#include "archive/file.h"
#include "fields/line_fields.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/transition.h"
#include "platform/files/ov_archive.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"
#include "save/save.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/upcalls.h"
#include "select/choices.h"
#include "state/engine/global.h"
#include "state/engine/variable_map.h"

namespace orvo {

// The pictures inside are plain handle numbers with no destructor, so the record must go through
// ReleaseAll before it is overwritten.
ClickMapRecord ClickMap;

namespace {

constexpr std::string_view kMapFile = "_MAP";
// Drawing multiplies a fade level by 16 to get its blend, so level 8 gives 128.
constexpr int kFullFade = 16;
constexpr int kType2DefaultTransition = 4;

// Coordinates from the file stay where draws and sums cannot overflow.
int32_t Coord(std::string_view line, int n) {
  // The widest spot is thus 32767 - (-32768) = 65535 pixels, well inside int32_t.
  return std::clamp<int32_t>(FieldNumber(line, n), -32768, 32767);
}

// The first character alone decides, so a picture name beginning with a digit, '-' or '$' is taken
// as a number. An empty field is not a number.
bool IsNumberField(const std::string& f) {
  return !f.empty() && ((f[0] >= '0' && f[0] <= '9') || f[0] == '-' || f[0] == '$');
}

void Release(MapPicture& p) {
  platform::DeleteImageHandle(p.image);
  platform::DeleteSoftImage(p.soft);
  // Back to the defaults, both handles are -1 and present() is false, so the slot can be filled
  // again.
  p = {};
}

// A picture by name through the resource loading; a missing one is reported.
MapPicture LoadPicture(const std::string& name) {
  // The image handle stays -1 here because the soft image may still be pasted onto; MakeHandle
  // fills it in later. The caller owns the result and has to release it.
  MapPicture p;
  // An empty name means the map leaves this picture out, which is not an error.
  if (name.empty()) return p;
  p.soft = LoadImage(name);
  const platform::SoftImage* image = platform::GetSoftImage(p.soft);
  if (image == nullptr) {
    ReportScriptError(MissingPictureMessage(name));
    p.soft = -1;
    return p;
  }
  p.width = image->width;
  p.height = image->height;
  return p;
}

// The old picture goes first, so an empty or unloadable name leaves the slot absent instead of
// keeping the previous picture.
void Replace(MapPicture& slot, const std::string& name) {
  Release(slot);
  slot = LoadPicture(name);
}

// Dropping the old handle first lets this run again on an open map. The soft image is kept, and
// the new handle shows its current pixels.
void MakeHandle(MapPicture& p) {
  platform::DeleteImageHandle(p.image);
  p.image = p.present() ? platform::MakeImageHandle(p.soft) : -1;
}

// Both the release and the handle rebuild go through here, so a picture added to the record must
// be added here too or it leaks and gets no handle.
template <typename F>
void ForEachPicture(F f) {
  ClickMapRecord& m = ClickMap;
  f(m.base);
  f(m.highlight);
  f(m.third);
  for (MapPicture& p : m.parts) f(p);
  for (ClickMapSpot& s : m.spots)
    for (MapPicture& p : s.pictures) f(p);
}

// The lines of the map `name` (upper-cased) in the loaded definition file;
// false when it holds no such map.
bool FindMap(const std::vector<std::string>& lines, const std::string& name,
             std::vector<std::string>* out) {
  // The whole line has to match: looking for "MAP1" does not stop at ":MAP10".
  const std::string head = ":" + name;
  auto it = std::find(lines.begin(), lines.end(), head);
  if (it == lines.end()) return false;
  // Empty lines are dropped here because ReadMap would otherwise count each one as a hot-spot line
  // and use up a branch.
  for (++it; it != lines.end() && (it->empty() || (*it)[0] != ':'); ++it)
    if (!it->empty()) out->push_back(*it);
  return true;
}

// The fields are read by the current type, so the TYPE line has to come before this one.
void ReadPictures(std::string_view line) {
  ClickMapRecord& m = ClickMap;
  switch (m.type) {
    case ClickMapType::Highlight:
    case ClickMapType::Parts: {
      Replace(m.base, FieldText(line, 1));
      Replace(m.highlight, FieldText(line, 2));
      const std::string third = FieldText(line, 3);
      // With "GRA:BG,HI,5" field 3 is "5", so the transition becomes 5 and the third picture is
      // left alone. A field 4 other than 0 then overrides it.
      if (IsNumberField(third)) {
        m.transition = ParseNumber(third);
      } else {
        Replace(m.third, third);
      }
      if (FieldNumber(line, 4) != 0) m.transition = FieldNumber(line, 4);
      break;
    }
    case ClickMapType::Revealed: {
      Replace(m.base, FieldText(line, 1));
      Replace(m.highlight, FieldText(line, 2));
      Replace(m.third, FieldText(line, 3));
      // The flag goes to the whole table, because the spot lines may not have been read yet;
      // ReadSpot leaves it alone for this type.
      if (FieldText(line, 4).find('F') != std::string::npos)
        for (ClickMapSpot& s : m.spots) s.slowFade = true;
      const int32_t t = FieldNumber(line, 5);
      m.transition = t != 0 ? t : kType2DefaultTransition;
      break;
    }
    default:
      Replace(m.base, FieldText(line, 1));
      m.transition = FieldNumber(line, 2);
      break;
  }
  m.baseName = FieldText(line, 1);
}

void ReadParts(std::string_view line) {
  ClickMapRecord& m = ClickMap;
  Replace(m.base, FieldText(line, 1));
  m.baseName = FieldText(line, 1);
  // Part k stands in field k + 1, after the keyword and the base. The first empty name ends the
  // list.
  for (int k = 1; k <= kMaxMapParts; ++k) {
    const std::string name = FieldText(line, k + 1);
    if (name.empty()) break;
    Replace(m.parts[static_cast<size_t>(k)], name);
  }
}

// The paste goes into the base's soft image itself, so a base must already be loaded, and a later
// line that loads a new base drops it. Without a base the condition is not evaluated.
void PasteObject(std::string_view line) {
  platform::SoftImage* base = platform::GetSoftImage(ClickMap.base.soft);
  if (base == nullptr || !EvaluateText(FieldText(line, 1))) return;
  MapPicture picture = LoadPicture(FieldText(line, 2));
  const platform::SoftImage* image = platform::GetSoftImage(picture.soft);
  if (image != nullptr) (void)platform::BlendOnto(*base, *image, Coord(line, 3), Coord(line, 4));
  Release(picture);
}

// Null for an index outside 1..kMaxMapParts or a part that was not loaded, so 0 in a spot line
// means no part.
const MapPicture* Part(int32_t index) {
  if (index < 1 || index > kMaxMapParts) return nullptr;
  const MapPicture& p = ClickMap.parts[static_cast<size_t>(index)];
  return p.present() ? &p : nullptr;
}

// One hot-spot line into spot `i`.
void ReadSpot(std::string_view line, HotSpot& s, ClickMapSpot& extra) {
  switch (ClickMap.type) {
    case ClickMapType::Highlight: {
      const std::string flag = FieldText(line, 0);
      // Other text in this field leaves the flag as it was.
      if (flag == "*") extra.slowFade = true;
      if (flag == "0") extra.slowFade = false;
      s.left = Coord(line, 1);
      s.top = Coord(line, 2);
      s.right = Coord(line, 3);
      s.bottom = Coord(line, 4);
      // Only an empty field takes the default: with left 200, an empty field 5 reads the highlight
      // picture from x 200, while "0" reads it from x 0.
      s.sourceX = FieldText(line, 5).empty() ? s.left : Coord(line, 5);
      s.sourceY = FieldText(line, 6).empty() ? s.top : Coord(line, 6);
      break;
    }
    case ClickMapType::Parts: {
      s.left = Coord(line, 0);
      s.top = Coord(line, 1);
      extra.part = FieldNumber(line, 2);
      // In this type the source fields hold the place on the screen where DrawParts puts the hover
      // part, not a region of the highlight picture.
      s.sourceX = Coord(line, 3);
      s.sourceY = Coord(line, 4);
      extra.hoverPart = FieldNumber(line, 5);
      // The part picture gives the spot its size, so GPARTS must come before the spot lines.
      // Without the part the spot is 0 x 0 and cannot be hovered.
      const MapPicture* part = Part(extra.part);
      s.right = s.left + (part ? part->width : 0);
      s.bottom = s.top + (part ? part->height : 0);
      break;
    }
    case ClickMapType::Revealed:
      s.left = Coord(line, 0);
      s.top = Coord(line, 1);
      s.right = Coord(line, 2);
      s.bottom = Coord(line, 3);
      s.sourceX = s.left;
      s.sourceY = s.top;
      break;
    default: {
      s.left = Coord(line, 0);
      s.top = Coord(line, 1);
      for (int k = 0; k < 4; ++k)
        Replace(extra.pictures[static_cast<size_t>(k)], FieldText(line, k + 2));
      // The normal picture alone sets the clickable area, whatever the size of the other three.
      const MapPicture& normal = extra.pictures[SpotPicture::Normal];
      s.right = s.left + normal.width;
      s.bottom = s.top + normal.height;
      break;
    }
  }
}

// The map's lines in order; hot-spot lines follow the block's branches.
void ReadMap(const std::vector<std::string>& lines) {
  ClickMapRecord& m = ClickMap;
  const BranchList* list = CurrentBranchList();
  int branch = 0, visible = 0;
  for (const std::string& line : lines) {
    const std::string key = FieldText(line, 0);
    if (key == "TYPE") {
      m.type = std::clamp<int32_t>(FieldNumber(line, 1), 0, ClickMapType::NoSpots);
    } else if (key == "GPARTS") {
      ReadParts(line);
    } else if (key == "GRA") {
      ReadPictures(line);
    } else if (key == "OBJ") {
      PasteObject(line);
    } else if (m.type != ClickMapType::NoSpots && branch < kMaxBranches &&
               HotSpots.count < kMaxHotSpots) {
      // Each spot line uses up one branch, hidden or not, while visible counts the enabled ones
      // only. With three lines and the second branch hidden, types 0 to 2 get two spots with
      // branches 0 and 1; type 3 gets three with 0, -1 and 1.
      const bool enabled = BranchBlock.enabled[static_cast<size_t>(branch++)];
      if (!enabled && m.type != ClickMapType::Buttons) continue;
      const size_t i = static_cast<size_t>(HotSpots.count++);
      HotSpot& s = HotSpots.spots[i];
      // The extra record is not cleared along with the spot, since a GRA line may already have set
      // its slowFade.
      s = {};
      ReadSpot(line, s, m.spots[i]);
      s.branch = enabled && list != nullptr && visible < list->count ? visible : -1;
      if (enabled) ++visible;
    }
  }
}

// Type 2: the third picture's region of every spot is pasted onto the base.
void RevealSpots() {
  // The change is made in the soft image, so it has to happen before the base gets its handle.
  platform::SoftImage* base = platform::GetSoftImage(ClickMap.base.soft);
  const platform::SoftImage* third = platform::GetSoftImage(ClickMap.third.soft);
  if (base == nullptr || third == nullptr) return;
  for (int32_t i = 0; i < HotSpots.count; ++i) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    (void)platform::CopySoftImageRect(*base, *third, s.left, s.top, s.right - s.left,
                                      s.bottom - s.top, s.left, s.top);
  }
}

void DrawRegion(const HotSpot& s, int ox, int oy, int blend) {
  const int w = s.right - s.left, h = s.bottom - s.top;
  if (w <= 0 || h <= 0) return;
  platform::SetDrawBlend(platform::BlendMode::Alpha, blend);
  platform::DrawImageRect(ox + s.left, oy + s.top, s.sourceX, s.sourceY, w, h,
                          ClickMap.highlight.image, true);
}

void DrawHighlights(int ox, int oy) {
  const bool hideChosen = BlinkHidesChosen();
  for (int32_t i = 0; i < HotSpots.count; ++i) {
    const size_t k = static_cast<size_t>(i);
    const HotSpot& s = HotSpots.spots[k];
    // Spots past kFadeSpots get a null level and vanish as soon as the pointer leaves them.
    int32_t* fade = k < ClickMap.fadeLevels.size() ? &ClickMap.fadeLevels[k] : nullptr;
    if (HotSpots.hovered == i + 1) {
      // The level is refilled on each hovered frame, so the fade starts from the top when the
      // pointer leaves.
      if (fade) *fade = kFullFade;
      if (hideChosen && HotSpots.chosen == i + 1) continue;
      DrawRegion(s, ox, oy, 255);
    } else if (fade && *fade > 0) {
      // Drawing comes before lowering, so even a quick spot shows for one more frame; a slow one
      // loses 1 a frame and is gone after 16.
      DrawRegion(s, ox, oy, *fade * 16);
      *fade = std::max(0, *fade - (ClickMap.spots[k].slowFade ? 1 : kFullFade));
    }
  }
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
}

void DrawParts(int ox, int oy) {
  for (int32_t i = 0; i < HotSpots.count; ++i) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    const ClickMapSpot& extra = ClickMap.spots[static_cast<size_t>(i)];
    if (const MapPicture* part = Part(extra.part))
      platform::DrawImage(ox + s.left, oy + s.top, part->image, true);
  }
  // The hover part is drawn after the loop so that it lies over the parts of the other spots.
  if (HotSpots.hovered < 1) return;
  const size_t h = static_cast<size_t>(HotSpots.hovered - 1);
  if (const MapPicture* part = Part(ClickMap.spots[h].hoverPart))
    platform::DrawImage(ox + HotSpots.spots[h].sourceX, oy + HotSpots.spots[h].sourceY, part->image,
                        true);
}

void DrawButtons(int ox, int oy) {
  const bool deciding = HotSpots.decisionCountdown > 0;
  for (int32_t i = 0; i < HotSpots.count; ++i) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(i)];
    const auto& pictures = ClickMap.spots[static_cast<size_t>(i)].pictures;
    // Without a disabled picture a hidden branch's spot falls through to the normal one, since it
    // can be neither hovered nor chosen.
    const bool disabledShown = s.branch < 0 && pictures[SpotPicture::Disabled].present();
    int which = SpotPicture::Normal;
    if (disabledShown) {
      which = SpotPicture::Disabled;
    } else if (deciding && HotSpots.chosen == i + 1) {
      // The chosen spot is still the hovered one during the blink, so this case has to be tested
      // before hover.
      if (BlinkHidesChosen()) continue;
      which = SpotPicture::Chosen;
    } else if (HotSpots.hovered == i + 1) {
      which = SpotPicture::Hover;
    }
    platform::DrawImage(ox + s.left, oy + s.top, pictures[static_cast<size_t>(which)].image, true);
  }
}

// The handles must be released while the record still holds them; emptying it first would lose
// them.
void ReleaseAll() {
  ForEachPicture(Release);
  ClickMap = {};
}

// The common end of a click map; `lightChosen` hands the base picture, with
// the chosen spot lit, to the background.
void EndClickMap(bool lightChosen) {
  ClickMapRecord& m = ClickMap;
  platform::SoftImage* base = platform::GetSoftImage(m.base.soft);
  const platform::SoftImage* highlight = platform::GetSoftImage(m.highlight.soft);
  // This is 0 after CANCEL, and then no spot is lit.
  const int32_t chosen = HotSpots.chosen;
  if (lightChosen && base != nullptr && chosen >= 1 && chosen <= HotSpots.count &&
      highlight != nullptr) {
    const HotSpot& s = HotSpots.spots[static_cast<size_t>(chosen - 1)];
    (void)platform::CopySoftImageRect(*base, *highlight, s.sourceX, s.sourceY, s.right - s.left,
                                      s.bottom - s.top, s.left, s.top);
  }
  if (lightChosen && base != nullptr && m.type <= ClickMapType::Revealed) {
    AdoptBackgroundPicture(m.baseName, m.base.soft);
    // The soft image now belongs to the background. Clearing the number keeps ReleaseAll from
    // deleting it, while the image handle is still released.
    m.base.soft = -1;
  }
  ReleaseAll();
  HotSpots.count = 0;
  HotSpots.hovered = 0;
  // ClickHotSpot takes a nonzero target as an open CANCEL branch, so it must not outlive this
  // block.
  BranchBlock.cancelTarget = 0;
  EndSkipAtChoice();
}

void ReportMissingMap(std::string_view name) {
  // This report has no blank before "がない".
  ReportScriptError("CMAP " + std::string(name) +
                    std::string(ScriptMessage::kMissingTail.substr(1)));
}

}  // namespace

void OpenClickMap(std::string_view mapName) {
  ReleaseAll();
  // ReadMap appends at HotSpots.count, so the table has to start empty.
  ClearHotSpots();
  const std::string name = platform::UpperCaseCp932(mapName);
  std::vector<std::string> lines;
  // The definition goes into slot 1 because slot 0 holds the running script, whose pc a click will
  // set. An unset loadScript counts as a missing map.
  const bool loaded = ScriptUpcalls.loadScript && ScriptUpcalls.loadScript(kMapFile, 1);
  if (!loaded || !FindMap(ScriptSlots[1].strings, name, &lines)) {
    // The game mode is not changed on this path, so no screen opens and the script goes on from
    // the block's end.
    ReportMissingMap(name);
    (void)LeaveBranchBlock();
    return;
  }
  ReadMap(lines);
  // This needs the full spot table and the third picture, so it waits until the whole map is read.
  if (ClickMap.type == ClickMapType::Revealed) RevealSpots();
  PointAtFirstSpot();
  GameState.gameMode = GameMode::ClickMap;
  // In normal play; the save, made in the map's game mode, opens the map
  // again when it is loaded.
  if (SystemFlags[S::playContext] == PlayContext::Play) AutoSave();
  // Handles are made only now, after the last change to the base's pixels.
  RebuildClickMap();
  ClickMap.noBase = !ClickMap.base.present();
  StartTransition(ClickMap.transition);
}

bool ClickMapShowsScene() { return ClickMap.noBase; }

void DrawClickMap() {
  // When this returns true the close has already released the pictures, so nothing may be drawn.
  if (StepDecision(&CloseClickMap)) return;
  const int ox = ScreenInfo.originX, oy = ScreenInfo.originY;
  const ClickMapRecord& m = ClickMap;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  // Types 0..2 own the whole screen; the pictures of types 3 and 4 may
  // leave the scene showing through.
  if (m.base.present()) platform::DrawImage(ox, oy, m.base.image, m.type > ClickMapType::Revealed);
  switch (m.type) {
    case ClickMapType::Highlight:
    case ClickMapType::Revealed:
      DrawHighlights(ox, oy);
      break;
    case ClickMapType::Parts:
      DrawParts(ox, oy);
      break;
    case ClickMapType::Buttons:
      DrawButtons(ox, oy);
      break;
    default:
      break;
  }
}

int PressOnClickMap(int buttons) {
  ClickHotSpot(buttons, &CloseClickMap);
  return 1;
}

int MoveOverClickMap() {
  HoverHotSpot();
  return 1;
}

// Works from the soft images still held, so neither "_MAP" nor a picture is read again.
void RebuildClickMap() { ForEachPicture(MakeHandle); }

void CloseClickMap() { EndClickMap(true); }

void DiscardClickMap() { EndClickMap(false); }

// Unlike DiscardClickMap, this leaves the hot-spot table and the CANCEL target as they are.
void ReleaseClickMap() { ReleaseAll(); }

}  // namespace orvo
