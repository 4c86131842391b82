#pragma once
// The click map of CLICKMAP: a picture whose rectangular hot spots stand for
// the block's branches, described in the definition file "_MAP". The game
// mode is ClickMap while it is open; a click on a hot spot resumes the script
// at its branch's body (select/hot_spots.h).
//
// "_MAP" holds any number of maps, each from a line ":NAME" to the next line
// that begins with ":". Lines arrive upper-cased; fields are split at "," and
// ":", so "GRA:" and "OBJ:" lines keep their keyword as field 0:
//   TYPE,n                   map type 0..4 (ClickMapType)
//   GPARTS,base,p1,p2,...    the base picture, then part pictures 1.. (type 1)
//   GRA:...                  the pictures and the transition, by type:
//                            0, 1: base, highlight, then a number (the
//                            transition) or the third picture, then a
//                            transition when not 0; 2: base, highlight,
//                            third, flags ("F": every spot fades slowly),
//                            transition (0 means 4); 3, 4: base, transition
//   OBJ:condition,pic,x,y    the picture onto the base when the condition holds
//   any other line           one hot spot, by type:
//                            0: "*" slow fade, left, top, right, bottom,
//                               source x, source y (default left, top)
//                            1: left, top, part, source x, source y, hover part
//                            2: left, top, right, bottom
//                            3: left, top, normal, hover, chosen, disabled
// Apart from type 3 the k-th hot-spot line belongs to branch k, and the line
// of a hidden branch is skipped; in type 3 every line is a spot and a hidden
// branch's spot shows its disabled picture.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "select/hot_spots.h"

namespace orvo {

namespace ClickMapType {
enum : int32_t {
  Highlight = 0,  // the highlight picture's region over the hovered spot
  Parts = 1,      // part pictures, with a hover part
  Revealed = 2,   // the third picture's regions pasted at once, highlight on hover
  Buttons = 3,    // four pictures a spot
  NoSpots = 4,
};
}

inline constexpr int kMaxMapParts = 29;
inline constexpr int kFadeSpots = 16;  // spots past these have no fade level

// A soft image with an image handle made from it (both owned).
struct MapPicture {
  int soft = -1, image = -1;
  int32_t width = 0, height = 0;
  bool present() const { return soft >= 0; }
};

namespace SpotPicture {
enum : int { Normal = 0, Hover = 1, Chosen = 2, Disabled = 3 };
}

struct ClickMapSpot {
  int32_t part = 0, hoverPart = 0;  // type 1: indices into parts, 1-based
  bool slowFade = false;
  std::array<MapPicture, 4> pictures{};  // type 3, by SpotPicture
};

struct ClickMapRecord {
  int32_t type = ClickMapType::Highlight;
  int32_t transition = 1;
  std::string baseName;  // what the background restores after the map closed
  MapPicture base, highlight, third;
  std::array<MapPicture, kMaxMapParts + 1> parts{};  // index 1..kMaxMapParts
  std::array<ClickMapSpot, kMaxHotSpots> spots{};
  std::array<int32_t, kFadeSpots> fadeLevels{};  // 0..16
  bool noBase = false;                           // the scene shows behind the map
};
extern ClickMapRecord ClickMap;

// CLICKMAP's screen for the map of that name; a missing "_MAP" or map is
// reported and the block left at its end.
void OpenClickMap(std::string_view mapName);
// The screen's draw, input and rebuild.
bool ClickMapShowsScene();
void DrawClickMap();
int PressOnClickMap(int buttons);
int MoveOverClickMap();
void RebuildClickMap();
// The end after a click: the chosen spot stays lit in the background.
void CloseClickMap();
// The end of the common reset or a load: nothing goes to the background.
void DiscardClickMap();
// Every picture and handle released, the record emptied.
void ReleaseClickMap();

}  // namespace orvo
