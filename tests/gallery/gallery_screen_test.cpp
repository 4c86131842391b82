// The gallery screens over a small "_view" served from memory: opening and
// leaving, the page's targets, set and view buttons, the picture viewer with
// unseen pictures, looping, scrolling and zooming, the track buttons and the
// highlight fades.
#include "gallery/gallery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/layers.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "script/upcalls.h"
#include "state/engine/global.h"
#include "support/test_support.h"

namespace orvo {
namespace {

// Serves a view script and solid-colour pictures from memory through two hooks, so the gallery
// opens without files on disk. The fixture installs the hooks and marks chosen pictures as seen
// before a test opens a view. Tests then set the pointer in the shared InputState, hover or press,
// and read the outcome from GalleryScreen, GalleryView and GameState. Fades, scrolling and the
// viewer's opening zoom advance one frame per DrawGallery call, so looping over it counts frames.
const std::string kUp = "\x81\xaa", kDoubleCircle = "\x81\x9d";

std::vector<std::string> ViewLines;

// Matches the upper-case name only and writes into a slot that AllocateScriptSlots must have made
// first. Empty ViewLines stand for a "_view" that cannot be loaded.
bool ServeView(std::string_view name, int slot) {
  if (name != "_VIEW" || ViewLines.empty()) return false;
  ScriptSlots[static_cast<size_t>(slot)].strings = ViewLines;
  return true;
}

// Pictures by name: tall and wide ones for the viewer, the rest small.
int ServePicture(std::string_view name) {
  int w = 100, h = 75;
  if (name.substr(0, 4) == "PAGE") w = 640, h = 480;
  if (name.substr(0, 2) == "EV") w = 640, h = 480;
  // The exact names must follow the "EV" prefix test, which would otherwise set them back to 640
  // by 480.
  if (name == "EV_TALL") w = 640, h = 1200;
  if (name == "EV_WIDE") w = 1280, h = 960;
  if (name == "MISSING") return -1;
  return platform::AdoptSoftImage(test::SolidImage(w, h, 0xFF336699));
}

// VIEW_0 holds the keys shared by the views. In VIEW_1 the first block is the page's layout and
// each later block is one set, so it has two sets, of four entries and one.
const std::vector<std::string> kView = {
    ":VIEW_0",
    "{",
    "M1:500,0,540,20",
    "M2:550,0,590,20",
    "TRACKS:0,440,TR1,TR2,TR3",
    "TR_LIMITED:2,60",
    "TR_NEXT:520,440,560,480",  // the track buttons are common keys
    "}",
    ":VIEW_1",
    "{",
    "TYPE:0",
    "GRA:PAGE_B,PAGE_C,PAGE_H",
    "SET:2",
    "THM_SIZE:100,75",
    "1:10,100",
    "2:120,100",
    "3:230,100",
    "4:340,100",
    "NEXT:600,440,640,480",
    "PREV:560,440,600,480",
    "P1:10,440,30,460",
    "P2:40,440,60,460",
    "CAPTION:10,20,300,60",
    "}",
    "{",
    "0:TH1,EV1,EV2,EV3",
    "0:TH2,EV_LOCKED",
    "0:TH3,EV_TALL" + kUp + ",EV4",
    "0:TH4,EV_WIDE" + kDoubleCircle,
    "}",
    "{",
    "0:TH5,EV5",
    "}",
    ":VIEW_2",
    "{",
    "TYPE:0",
    "LOOP:1",
    "SET:1",
    "THM_SIZE:100,75",
    "1:10,100",
    "}",
    "{",
    "0:EV1,EV2,EV3",
    "}",
};

class GalleryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGalleryAtStartup();
    ClearScriptErrors();
    AllocateScriptSlots();
    platform::SetFrameSize(640, 480);
    ScreenInfo.gameWidth = 640, ScreenInfo.gameHeight = 480;
    ViewLines = kView;
    ScriptUpcalls.loadScript = &ServeView;
    GalleryPictureSource = &ServePicture;
    SetGalleryPictures(WalkGalleryPictures(kView));
    // EV2 and EV_LOCKED are left out: the viewer has to skip the first, and the second leaves
    // entry 2 with nothing to show.
    for (const char* seen : {"EV1", "EV3", "EV5", "EV_TALL", "EV4", "EV_WIDE"})
      RecordSeenPicture(seen);
    GameState.gameMode = GameMode::Script;
  }
  void TearDown() override {
    DiscardGallery();
    ScriptUpcalls.loadScript = nullptr;
    GalleryPictureSource = nullptr;
  }
  static void PointAt(int x, int y) {
    InputState.mouseX = x, InputState.mouseY = y;
    (void)GalleryHover();
  }
  // The press takes no coordinates, so the pointer must be placed and hovered first.
  static void ClickAt(int x, int y) {
    PointAt(x, y);
    (void)GalleryPress(1);
  }
};

TEST_F(GalleryScreenTest, OpeningShowsThePageAndItsTargets) {
  OpenGallery(1);
  ASSERT_EQ(GameState.gameMode, GameMode::Gallery);
  // The same value makes the window menu refuse both saving and loading.
  EXPECT_EQ(SystemFlags[S::saveControl], 2);
  EXPECT_GE(GalleryScreen.base.image, 0);
  struct Hit {
    int x, y, id;
  };
  // An entry's id is its number; NEXT gives 51, P2 81 and M1 71. Entry 3 starts at y 100 and is 75
  // high, so 174 is its last row and 175 misses.
  for (const Hit& h :
       {Hit{15, 105, 1}, Hit{125, 105, 0} /* every picture unseen */, Hit{235, 174, 3},
        Hit{235, 175, 0}, Hit{620, 450, 51}, Hit{45, 445, 81}, Hit{505, 5, 71}, Hit{300, 300, 0}})
    EXPECT_EQ(GalleryHitTest(h.x, h.y), h.id) << h.x << "," << h.y;
  PointAt(15, 105);
  EXPECT_EQ(GalleryScreen.hoverId, 1);
}

TEST_F(GalleryScreenTest, SetButtonsWrapAndTheViewRemembersItsPage) {
  OpenGallery(1);
  ClickAt(620, 450);  // NEXT
  EXPECT_EQ(GalleryView.currentSet, 1);
  ClickAt(620, 450);
  EXPECT_EQ(GalleryView.currentSet, 0);
  ClickAt(580, 450);  // PREV wraps to the last
  EXPECT_EQ(GalleryView.currentSet, 1);
  ClickAt(15, 445);  // P1
  EXPECT_EQ(GalleryView.currentSet, 0);
  // P2 selects set 1, which the reopened gallery must come back to.
  ClickAt(45, 445);
  (void)GalleryPress(2);  // a right click on the list leaves the gallery
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(BgLayer.name, "S000");
  OpenGallery(0);  // the last view, on its last page
  EXPECT_EQ(GalleryView.viewNumber, 1);
  EXPECT_EQ(GalleryView.currentSet, 1);
}

TEST_F(GalleryScreenTest, AViewButtonOpensItsView) {
  OpenGallery(1);
  // Inside M2, which VIEW_0 defines, so it works on view 1's page too.
  ClickAt(555, 5);
  EXPECT_EQ(GameState.gameMode, GameMode::Gallery);
  EXPECT_EQ(GalleryView.viewNumber, 2);
}

TEST_F(GalleryScreenTest, TheViewerSkipsUnseenPicturesAndClosesAfterTheLast) {
  OpenGallery(1);
  ClickAt(15, 105);
  // Zero means closed; otherwise this is the zoom-in step, which starts at 1.
  ASSERT_EQ(GalleryScreen.viewer, 1);
  // Holds the field after the picture shown: TH1 is field 0 and EV1 field 1, hence 2.
  EXPECT_EQ(GalleryScreen.viewerField, 2);  // EV1 shown
  (void)GalleryPress(1);
  EXPECT_EQ(GalleryScreen.viewerField, 4);  // EV2 unseen, EV3 shown
  EXPECT_NE(GalleryScreen.viewer, 0);
  (void)GalleryPress(1);
  EXPECT_EQ(GalleryScreen.viewer, 0);
  EXPECT_EQ(GameState.gameMode, GameMode::Gallery);
}

TEST_F(GalleryScreenTest, WithLoopTheViewerStartsAgain) {
  OpenGallery(2);
  ClickAt(15, 105);
  ASSERT_NE(GalleryScreen.viewer, 0);
  EXPECT_EQ(GalleryScreen.viewerField, 1);  // EV1 (no GRA: field 0 is a picture)
  (void)GalleryPress(1);                    // EV3
  (void)GalleryPress(1);                    // back to EV1
  EXPECT_NE(GalleryScreen.viewer, 0);
  EXPECT_EQ(GalleryScreen.viewerField, 1);
}

TEST_F(GalleryScreenTest, ARightClickInTheViewerClosesOnlyTheViewer) {
  OpenGallery(1);
  ClickAt(15, 105);
  (void)GalleryPress(2);
  EXPECT_EQ(GalleryScreen.viewer, 0);
  EXPECT_EQ(GameState.gameMode, GameMode::Gallery);
}

TEST_F(GalleryScreenTest, TheViewerZoomsInFromTheEntryOverSixteenFrames) {
  OpenGallery(1);
  ClickAt(15, 105);
  // More draws than needed, to show that the step stops at 16.
  for (int i = 0; i < 20; ++i) DrawGallery();
  EXPECT_EQ(GalleryScreen.viewer, 16);
}

TEST_F(GalleryScreenTest, AnUpArrowPictureScrollsFromItsBottomByThePointer) {
  OpenGallery(1);
  ClickAt(235, 105);
  ASSERT_EQ(GalleryScreen.scrollMode, 1);
  EXPECT_TRUE(GalleryScreen.scrolling);
  // The picture's top lies 720 above the screen's, so its bottom 480 rows show first.
  EXPECT_EQ(GalleryScreen.scrollY, 480 - 1200);
  // Opening the picture moved the pointer here from y 105.
  EXPECT_EQ(InputState.mouseY, 190);
  PointAt(320, 190);  // 50 above the centre
  EXPECT_EQ(GalleryScreen.speedY, 4);
  DrawGallery();
  EXPECT_EQ(GalleryScreen.scrollY, 480 - 1200 + 4);
  PointAt(320, 0);  // far above: 32 a frame, kept within the picture
  // From -716, 32 a frame reaches the top in 23 frames; the rest must not push it past 0.
  for (int i = 0; i < 40; ++i) DrawGallery();
  EXPECT_EQ(GalleryScreen.scrollY, 0);
  (void)GalleryPress(1);  // the scroll ends, the next picture shows
  EXPECT_FALSE(GalleryScreen.scrolling);
  EXPECT_EQ(GalleryScreen.scrollMode, 0);
}

TEST_F(GalleryScreenTest, ADoubleCirclePictureFillsTheWidthAndTheWheelKeepsItFilled) {
  OpenGallery(1);
  ClickAt(345, 105);
  ASSERT_EQ(GalleryScreen.zoomKind, 2);
  // Zoom is in thousandths: 1280 by 960 at 500 is exactly 640 by 480.
  EXPECT_EQ(GalleryScreen.zoom, 500);
  const GalleryZoomRect r = SettleZoomedPicture();
  EXPECT_LE(r.left, 0);
  EXPECT_LE(r.top, 0);
  EXPECT_GE(r.right, 640);
  EXPECT_GE(r.bottom, 480);
  InputState.wheelDelta = 1;
  (void)GalleryWheel();
  // Any smaller and the picture would no longer cover the screen's width.
  EXPECT_EQ(GalleryScreen.zoom, 500);
  InputState.wheelDelta = -1;
  for (int i = 0; i < 8; ++i) (void)GalleryWheel();
  EXPECT_EQ(GalleryScreen.zoom, 1000);
  // InputState is shared, so no wheel movement is left behind in it.
  InputState.wheelDelta = 0;
}

TEST_F(GalleryScreenTest, TrackButtonsSkipLockedTracks) {
  OpenGallery(1);
  ClickAt(530, 450);  // TR_NEXT
  EXPECT_EQ(GalleryScreen.currentTrack, 1);
  ClickAt(530, 450);  // track 2 is locked (E60 unset)
  // TR_LIMITED:2,60 ties track 2 to that flag, so the step goes from 1 to 3, and the next wraps to
  // 1.
  EXPECT_EQ(GalleryScreen.currentTrack, 3);
  ClickAt(530, 450);
  EXPECT_EQ(GalleryScreen.currentTrack, 1);
}

TEST_F(GalleryScreenTest, AnEntryFadesOverSixteenFramesAndAButtonOverEight) {
  OpenGallery(1);
  PointAt(15, 105);
  DrawGallery();
  PointAt(620, 450);
  DrawGallery();
  PointAt(300, 300);
  for (int i = 0; i < 8; ++i) DrawGallery();
  // Entry 1 was lit at 16 by the first draw, then faded for nine: one with the pointer on NEXT and
  // eight on empty ground, leaving 7. NEXT had just those eight, enough to bring it to 0.
  EXPECT_EQ(GalleryScreen.entryFade[0], 16 - 9);
  EXPECT_EQ(GalleryScreen.buttonFade[GalleryButton::Next], 0);
}

TEST_F(GalleryScreenTest, AMissingViewIsReportedAndNothingOpens) {
  // The script loads but has no view 9, so the game mode must stay as it was.
  OpenGallery(9);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_FALSE(GalleryScreen.open);
  EXPECT_FALSE(ScriptErrors().empty());
  ViewLines.clear();  // no "_view" at all
  // Without this the last check would pass on the error left by view 9.
  ClearScriptErrors();
  OpenGallery(1);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_FALSE(ScriptErrors().empty());
}

}  // namespace
}  // namespace orvo
