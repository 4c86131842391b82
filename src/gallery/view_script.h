#pragma once
// The gallery's definition file "_view": a common section (":VIEW_0") and
// numbered views, each a header of layout keys and set blocks of entries.
// Lines are CP932 and arrive as the string table of script slot 1.
//
// Read in three places: the opening of a view (ParseView fills GalleryView
// and derives each entry's state), the start-up walk that lists every CG
// picture in file order (the position in that list is the picture's
// seen-image bit in the global save), and FULLOPEN (UnlockAllGalleryEntries).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

namespace GalleryType {
enum : int32_t { Cg = 0, Replay = 1, StaticList = 2, MusicRoom = 3, CharacterViewer = 4 };
}

// Button slots; the hover identifier of slot k is 51 + k.
namespace GalleryButton {
enum : int32_t {
  Next = 0,
  Prev = 1,
  Exit = 2,
  Pause = 3,
  Play = 4,
  Hide = 5,
  Special1 = 6,
  TrackPrev = 7,  // also BTN_SP2
  TrackNext = 8,
  Stop = 9,
  Help = 10,
};
}

namespace EntryState {
enum : int32_t { None = 0, Locked = 1, Partly = 2, Complete = 3 };
}

inline constexpr int kGalleryEntries = 50;
inline constexpr int kGallerySets = 40;
inline constexpr int kGalleryButtons = 20;
inline constexpr int kGalleryViewButtons = 10;
inline constexpr int kGalleryTracks = 20;
inline constexpr int kGalleryCharacters = 40;
inline constexpr int kGalleryCostumes = 30;
inline constexpr int kGalleryLastPictureField = 499;

struct GalleryRect {
  int32_t left = -1, top = -1, right = -1, bottom = -1;
  bool present() const { return left >= 0; }
  bool contains(int32_t x, int32_t y) const {
    return present() && x >= left && x < right && y >= top && y < bottom;
  }
};

struct GalleryPoint {
  int32_t x = 0, y = 0;
};

// A label the screen shows and the name the engine loads.
struct GalleryPair {
  std::string label, name;
};

struct GallerySet {
  std::array<std::string, 3> pictures;  // base, current, highlight; "" = the view's
  std::array<std::string, kGalleryEntries> text, thumb, caption;
  std::array<int32_t, kGalleryEntries> state{}, seen{}, pictureCount{};
};

struct GalleryCharacter {
  GalleryPair label;
  std::vector<GalleryPair> bodies, faces;  // up to kGalleryCostumes each
};

// The character viewer's keys.
struct GalleryCharacterData {
  std::vector<GalleryCharacter> characters;  // up to 40 (+1 "なし" in three-position mode)
  std::vector<GalleryPair> backgrounds;      // up to 30
  bool threePositions = false;
  int32_t axisX[3] = {0, 0, 0}, axisY = 0, axisW = 0, axisH = 0;
  int32_t rowY[4] = {0, 0, 0, 0}, rowH = 0;
  int32_t arrowX[4] = {0, 0, 0, 0};
  int32_t rowFixed[4] = {0, 0, 0, 0};
  GalleryRect textWindowButton;
  GalleryPoint panelPos;
  int32_t labelOffset = 0;
  bool hasDarkLayer = false;
  uint8_t dark[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  int32_t scrollMode = 0;
};

// The open view. Fields marked "kept" keep the value of the last view
// opened when a view leaves their key out.
struct GalleryViewRecord {
  int32_t viewNumber = 0;
  int32_t type = GalleryType::Cg;
  int32_t setCount = 0;
  int32_t currentSet = 0;
  int32_t musicNumber = 0;         // kept
  int32_t entryW = 0, entryH = 0;  // kept
  std::array<int32_t, kGalleryEntries> entryX{}, entryY{};
  int32_t entryCount = 0;
  int32_t thumbnailField = 0;
  std::array<std::string, 3> pagePictures;  // kept
  std::array<GalleryRect, kGalleryButtons> button;
  std::array<GalleryRect, kGalleryViewButtons> viewButton;
  std::array<GalleryRect, kGallerySets> setButton;
  GalleryPoint captionPos;
  int32_t captionFontSize = 0;
  GalleryPoint percentPos;
  GalleryPoint percentMaxPos{-1, -1};
  bool percentPictures = false;
  std::string digitStrip;  // picture name; "" none
  int32_t countStyle = 0;
  int32_t countFontSize = 0;
  std::string countFont;
  GalleryPoint countPos;     // kept
  int32_t loopPictures = 0;  // kept
  int32_t fadeType = 0;      // kept
  std::string plate, plate2;
  GalleryPoint tracksPos;
  std::vector<std::string> tracks;  // track t is tracks[t - 1]
  std::array<int32_t, kGalleryTracks> trackLocked{};
  GalleryCharacterData chara;
  std::vector<GallerySet> sets;  // setCount of them
  int32_t totalItems = 0, seenItems = 0;
};
extern GalleryViewRecord GalleryView;

// One problem found while reading "_view": its line (1-based) and what.
struct GalleryProblem {
  int line = 0;
  std::string what;
};

// What the parse needs from outside: whether a picture was seen and whether
// an E bit is set. Defaults read the CG picture list and the E bank.
struct GalleryFacts {
  bool (*pictureSeen)(std::string_view name) = nullptr;
  bool (*eBit)(int32_t bit) = nullptr;
};

// Fills `view` from the lines of "_view" for view n (>= 1): the common
// section, then the view's header and set blocks, with every entry's state
// and the view's counts. False (and `view` partly reset) when ":VIEW_0" or
// ":VIEW_n" is missing. Problems the screen can live with go to `problems`.
[[nodiscard]] bool ParseView(const std::vector<std::string>& lines, int32_t n,
                             GalleryViewRecord& view, const GalleryFacts& facts,
                             std::vector<GalleryProblem>* problems = nullptr);

// A picture field's name: the first "↑" "↓" "→" "←" "□" "◎" "○" each removed.
std::string PictureNameWithoutMarkers(std::string_view field);

// The CG pictures of every type-0 view in file order, as the start-up walk
// finds them (upper-cased). Position i is seen-image bit i.
std::vector<std::string> WalkGalleryPictures(const std::vector<std::string>& lines);
// The E bits of every replay entry, in file order.
std::vector<int32_t> WalkReplayFlags(const std::vector<std::string>& lines);

// The CG picture list of the run.
void SetGalleryPictures(std::vector<std::string> pictures);
const std::vector<std::string>& GalleryPictures();
// Position of a picture in the list regardless of letter case; -1 when absent.
int GalleryImageIndex(std::string_view name);
bool IsPictureSeen(std::string_view name);
// Sets the picture's seen-image bit and E998; nothing for a name not listed.
void RecordSeenPicture(std::string_view name);

// Start-up: "_VIEW" into slot 1 and its pictures listed (an empty list when
// the game has no "_view").
void LoadGalleryDefinitions();
// FULLOPEN: every CG picture seen, every replay flag set (the caller writes
// the global file).
void UnlockAllGalleryEntries();

}  // namespace orvo
