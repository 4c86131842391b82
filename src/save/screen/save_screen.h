#pragma once
// The save and load screens: one overlay (OverlayScreen::SaveLoad) showing a
// page of slots with their captions and thumbnails, where the player saves,
// loads, deletes, copies and moves slots, turns pages and switches between
// the save and the load view. The files and the caption cache are the save
// module's (save/save.h, SaveRecords); this is the screen.
//
// A slot whose file cannot be loaded (another size, damaged, another game's)
// shows as unusable with the reason the save module gives; it can be
// deleted, copied and moved like any other, never loaded.
//
// Questions go to the confirmation panel (Services.openConfirmPanel); while
// there is no panel the answer is taken as yes at once. A panel answering
// later calls ConfirmedSaveLoad with the kind it asked (the open overlay's
// `confirmed` entry in the screen table).
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

// SaveScreen.view.
namespace SaveView {
enum : int32_t { Load = 0, Save = 1 };
}

// SaveScreen.mode.
namespace SaveMode {
enum : int32_t {
  Normal = 0,
  Delete = 1,
  CopySource = 2,
  MoveSource = 3,
  CopyTarget = 4,
  MoveTarget = 5,
};
}

// SaveScreen.hovered: 1..pages the page buttons, these for the eight
// buttons (in SaveButton's order), kFirstSlotId + i slot position i.
inline constexpr int32_t kFirstButtonId = 21;
inline constexpr int32_t kFirstSlotId = 100;

struct SlotRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The screen's layout in game pixels: the configuration's values, or, when
// it gives no slot size, a plain grid of the page's slots over the screen
// with the buttons along the top and the page buttons along the bottom.
struct SaveLayout {
  bool builtIn = false;  // the built-in grid (drawn without pictures)
  int slotWidth = 0, slotHeight = 0;
  std::vector<SlotRect> slots;        // one per position of the page
  std::vector<SlotRect> pageButtons;  // one per page
  SlotRect buttons[8];                // w 0: absent
  int thumbX = 0, thumbY = 0, thumbWidth = 0, thumbHeight = 0;
  bool thumbInSlot = false;
  int dateX = 0, dateY = 0, timeX = 0, timeY = 0, titleX = 0, titleY = 0, titleStep = 21;
  int markerX = 0, markerY = 0;
};

// One slot position of the page shown.
struct ShownSlot {
  int32_t slot = 0;           // slot number
  bool used = false;          // its file exists
  bool unusable = false;      // it exists but cannot be loaded
  std::string reason;         // why not (ASCII), empty when usable
  std::string caption;        // CP932, as read from the file
  int soft = -1, image = -1;  // the caption image
};

// SaveScreenState.soft / .image entries: the view's pictures and the
// built-in look's labels.
namespace SavePicture {
enum : int { Background, Buttons, Highlight, Frame, HoverFrame, Latest, Labels, PageLabels, Count };
}

struct SaveScreenState {
  int32_t view = SaveView::Load;
  int32_t hovered = 0;
  int32_t mode = SaveMode::Normal;
  int32_t picked = 0;  // source slot of a copy or move target choice
  int32_t page = 0;    // 0-based
  // The question on the panel: its kind and the slot it is about.
  int32_t askedKind = 0, askedSlot = 0;
  // The last pages of each view in this run, read once from LATEST_SAVE_PAGE.
  int32_t lastSavePage = 0, lastLoadPage = 0;
  bool lastPagesRead = false;
  SaveLayout layout;
  std::vector<ShownSlot> slots;
  // Pictures of the view (soft image and image handle; -1 none): background,
  // button sheet, highlight sheet, slot frame, hovered frame, latest marker;
  // the built-in look's labels of the buttons and of the page buttons.
  int soft[SavePicture::Count] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int image[SavePicture::Count] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Where the buttons' and the page buttons' label sheets stand.
  int labelX[2] = {0, 0}, labelY[2] = {0, 0};
  int previewSoft = -1, preview = -1;
  int32_t shownThumbnail = 0;
};
extern SaveScreenState SaveScreen;

// The screen table's operations.
void OpenSaveLoad(int how);  // ScreenOpen::Save or Load
void DrawSaveLoad();
int HoverSaveLoad();
int PressSaveLoad(int buttons);
void ConfirmedSaveLoad(int kind);
void CloseSaveLoad();
void RebuildSaveLoad();
// True while nothing on the screen moves by itself (no blinking mark).
bool SaveLoadStill();

// Parts the tests and the state file reach.
SaveLayout MakeSaveLayout();
void ShowSavePage(int page);
// The title part of a caption split into lines: at "\N", or at the width
// of `maxBytes` bytes (never inside a double-byte character), at most ten.
std::vector<std::string> CaptionTitleLines(const std::string& title, int maxBytes);

}  // namespace orvo
