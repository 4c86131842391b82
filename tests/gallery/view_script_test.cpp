/*
 * Checks how gallery scripts are read, with a hand-counted script kept in memory as a list of
 * lines. The walk tests cover the running number each CG picture gets, which is also its bit in
 * SaveState.seenImageBits. The list tests install that walk's result with SetGalleryPictures, then
 * record and look up pictures by name. The parse tests read one view at a time into a record that
 * keeps its contents between calls within a test. There the questions about seen pictures and
 * flags are answered from two global sets, so entry states need no save data.
 */
#include "gallery/view_script.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "script/lifecycle.h"
#include "script/variables.h"
#include "state/save/save_state.h"

namespace orvo {
namespace {

// CP932 markers as the files carry them.
const std::string kUp = "\x81\xaa", kSquare = "\x81\xa0", kCircle = "\x81\x9b";

// A hand-counted file: a CG view with GRA (field 0 the thumbnail), a replay
// list, a CG view without GRA in its own header, and a music room.
const std::vector<std::string> kFile = {
    ":VIEW_0",
    "{",
    "M1:10,10,50,30",
    "M2:60,10,100,30",
    "TRACKS:20,400,TR1,TR2,TR3",
    "TR_LIMITED:2,50",
    "PLAY:700,500,760,540",
    "}",
    ":VIEW_1",
    "{",
    "TYPE:0",
    "GRA:BASE1,CUR1,HI1",
    "SET:2",
    "MUSIC:7",
    "THM_SIZE:100,75",
    "1:10,100",
    "2:120,100",
    "5:450,100",
    "NEXT:700,10,760,40",
    "PLATE2:PL2",
    "PLATE:PL1",
    "P1:600,500,620,520",
    "P2:630,500,650,520",
    "}",
    "{",
    "0:TH_A,EV_A1,EV_A2",             // entry 0: EV_A1 EV_A2        bits 0, 1
    "0:TH_B,EV_B1" + kUp + ",EV_B2",  // entry 1: EV_B1 EV_B2     bits 2, 3
    "5:TH_C, EV_C1",                  // entry 4: EV_C1              bit 4
    "GRA:SB,SC,SH",
    "}",
    "{",
    "0:TH_D,EV_D1,,EV_NEVER",  // entry 0: EV_D1 (stops at the empty field)  bit 5
    "}",
    ":VIEW_2",
    "{",
    "TYPE:1",
    "SET:1",
    "1:10,10",
    "2:10,100",
    "}",
    "{",
    "0:120,SCENE_A.LABEL,First scene,TH_S1",
    "0:121,SCENE_B,Second scene,TH_S2",
    "}",
    ":VIEW_3",
    "{",
    "TYPE:0",
    "SET:1",
    "}",
    "{",
    // thumbnailField stays 1 for the walk once a CG header named GRA, so
    // field 0 is not a picture here although this view has no GRA.
    "0:EV_E0,EV_E1" + kSquare,  // bit 6: EV_E1
    "}",
    ":VIEW_4",
    "{",
    "TYPE:3",
    "GRA:MBASE,MCUR",
    "1:10,10",
    "2:10,50",
    "3:10,90",
    "}",
};

// A position in this list is a bit number, so a picture added early in a script moves each later
// one to another bit. The replay view adds no picture and gives its flag numbers through the
// second walk. EV_C1 comes out without the space that follows its comma in the script.
TEST(GalleryWalk, NumbersEveryCgPictureInFileOrderAcrossViews) {
  const std::vector<std::string> expected = {"EV_A1", "EV_A2", "EV_B1", "EV_B2",
                                             "EV_C1", "EV_D1", "EV_E1"};
  EXPECT_EQ(WalkGalleryPictures(kFile), expected);
  EXPECT_EQ(WalkReplayFlags(kFile), (std::vector<int32_t>{120, 121}));
}

// No header names GRA here, so "0:ev_a,EV_B" yields two pictures instead of a thumbnail and one
// picture.
TEST(GalleryWalk, WithoutGraFieldZeroIsThePictureAndNamesAreUpperCased) {
  const std::vector<std::string> file = {":VIEW_0", "}", ":VIEW_1", "{",           "TYPE:0",
                                         "SET:1",   "}", "{",       "0:ev_a,EV_B", "}"};
  EXPECT_EQ(WalkGalleryPictures(file), (std::vector<std::string>{"EV_A", "EV_B"}));
}

// 40 sets of 50 entries is a view filled to the limits tested further down, where SET:99 is cut to
// 40 and key 51 is refused.
TEST(GalleryWalk, TwoThousandPicturesKeepTheirPositions) {
  std::vector<std::string> file = {":VIEW_0", "}", ":VIEW_1", "{", "TYPE:0", "SET:40", "}"};
  for (int s = 0; s < 40; ++s) {
    file.push_back("{");
    for (int e = 0; e < 50; ++e) file.push_back("0:P" + std::to_string(s * 50 + e));
    file.push_back("}");
  }
  const std::vector<std::string> pictures = WalkGalleryPictures(file);
  ASSERT_EQ(pictures.size(), 2000u);
  // Set 24, entry 34: 24 * 50 + 34 = 1234.
  EXPECT_EQ(pictures[1234], "P1234");
}

TEST(GalleryPictureNames, TheFirstOfEachMarkerIsRemoved) {
  const std::string arrows = "\x81\xaa\x81\xab\x81\xa8\x81\xa9";
  // Seven different markers, one of each, so nothing but the name is left.
  EXPECT_EQ(PictureNameWithoutMarkers("EV" + arrows + kSquare + "\x81\x9d" + kCircle), "EV");
  // The leading square goes; the second of the same kind stays as part of the name.
  EXPECT_EQ(PictureNameWithoutMarkers(kSquare + "EV" + kSquare), "EV" + kSquare);
  // A trail byte 0x81 followed by 0xa0 is not a marker: "\x88\x81" is one
  // character, then "\xa0" a half-width katakana.
  EXPECT_EQ(PictureNameWithoutMarkers("\x88\x81\xa0"), "\x88\x81\xa0");
}

// The picture list is global, so TearDown empties it for the tests that follow. The tests expect
// e[998] and the seen bits to start clear, hence the reset before the list is installed.
class GalleryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScriptAtStartup();
    SetGalleryPictures(WalkGalleryPictures(kFile));
  }
  void TearDown() override { SetGalleryPictures({}); }
};

// EV_B1 is the third picture of the walk, so bit 2. Its neighbour EV_B2 stays unseen although both
// belong to one entry, and names match in either case.
TEST_F(GalleryListTest, ARecordedPictureSetsItsBitAndE998) {
  RecordSeenPicture("ev_b1");
  EXPECT_TRUE(TestBit(SaveState.seenImageBits.data(), 2));
  EXPECT_TRUE(TestBit(Variables.e.data(), 998));
  EXPECT_TRUE(IsPictureSeen("EV_B1"));
  EXPECT_FALSE(IsPictureSeen("EV_B2"));
  EXPECT_EQ(GalleryImageIndex("Ev_C1"), 4);
}

// An unknown name has index -1, which must not be used as a bit number; even the general mark
// e[998] stays clear.
TEST_F(GalleryListTest, APictureNotListedChangesNothing) {
  RecordSeenPicture("NOT_A_CG");
  EXPECT_FALSE(TestBit(Variables.e.data(), 998));
  for (uint8_t byte : SaveState.seenImageBits) ASSERT_EQ(byte, 0);
  EXPECT_EQ(GalleryImageIndex("NOT_A_CG"), -1);
  EXPECT_FALSE(IsPictureSeen("NOT_A_CG"));
}

// ParseView is handed these queries as plain function addresses, which carry no fixture with them,
// so their answers come from globals that SetUp clears.
std::set<std::string> Seen;
std::set<int32_t> EBits;
bool TestSeen(std::string_view name) { return Seen.count(std::string(name)) != 0; }
bool TestEBit(int32_t bit) { return EBits.count(bit) != 0; }

class GalleryParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seen.clear();
    EBits.clear();
    view = GalleryViewRecord{};
  }
  // Clears the problems but not the view, so that a second call in a test shows what carries over
  // from the first.
  bool Parse(int32_t n, const std::vector<std::string>& file = kFile) {
    problems.clear();
    return ParseView(file, n, view, {&TestSeen, &TestEBit}, &problems);
  }
  GalleryViewRecord view;
  std::vector<GalleryProblem> problems;
};

TEST_F(GalleryParseTest, ACgViewWithItsHeaderCommonKeysAndStates) {
  Seen = {"EV_A1", "EV_A2", "EV_B2"};
  ASSERT_TRUE(Parse(1));
  EXPECT_EQ(view.viewNumber, 1);
  EXPECT_EQ(view.type, GalleryType::Cg);
  EXPECT_EQ(view.setCount, 2);
  EXPECT_EQ(view.musicNumber, 7);
  EXPECT_EQ(view.entryW, 100);
  // The count follows the highest numbered key, not the number of keys: 1, 2 and 5 give 5, key 5
  // lands at index 4, and the gap at index 2 holds -1.
  EXPECT_EQ(view.entryCount, 5);
  EXPECT_EQ(view.entryX[4], 450);
  EXPECT_EQ(view.entryX[2], -1);
  EXPECT_EQ(view.thumbnailField, 1);
  EXPECT_EQ(view.pagePictures[2], "HI1");
  EXPECT_EQ(view.plate, "PL1");
  EXPECT_EQ(view.plate2, "PL2");
  // View buttons sit at their own number, so M1 is index 1 and index 0 keeps -1. Set buttons are
  // shifted down by one: P2 below is index 1.
  EXPECT_EQ(view.viewButton[1].right, 50);
  EXPECT_EQ(view.viewButton[0].left, -1);
  EXPECT_EQ(view.button[GalleryButton::Next].left, 700);
  // Next comes from this view's header, Play from the common section VIEW_0; both happen to start
  // at x 700.
  EXPECT_EQ(view.button[GalleryButton::Play].left, 700);
  EXPECT_EQ(view.setButton[1].left, 630);
  EXPECT_EQ(view.tracks, (std::vector<std::string>{"TR1", "TR2", "TR3"}));
  EXPECT_EQ(view.trackLocked[1], 1);
  EXPECT_EQ(view.trackLocked[0], 0);

  const GallerySet& s0 = view.sets[0];
  EXPECT_EQ(s0.pictures[0], "SB");
  EXPECT_EQ(s0.thumb[1], "TH_B");
  // The text keeps the fields as written, thumbnail name and marker included.
  EXPECT_EQ(s0.text[1], "TH_B,EV_B1" + kUp + ",EV_B2");
  // Entry 0 has both pictures seen, entry 1 one of two, entry 4 none of its one. Entry 2 has no
  // line in the set, which is None and not Locked.
  EXPECT_EQ(s0.state[0], EntryState::Complete);
  EXPECT_EQ(s0.state[1], EntryState::Partly);
  EXPECT_EQ(s0.seen[1], 1);
  EXPECT_EQ(s0.pictureCount[1], 2);
  EXPECT_EQ(s0.state[4], EntryState::Locked);
  EXPECT_EQ(s0.state[2], EntryState::None);
  EXPECT_EQ(view.sets[1].pictureCount[0], 1);
  // Set 0 gives 2 + 2 + 1 pictures and set 1 gives one, as EV_NEVER lies behind an empty field.
  // The total covers this view alone, so EV_E1 is not in it.
  EXPECT_EQ(view.totalItems, 6);
  EXPECT_EQ(view.seenItems, 3);
  EXPECT_TRUE(problems.empty());
}

// The number before the first comma is the flag that opens the entry, and each entry counts as one
// item. The thumbnail is the last of the four fields, so thumbnailField stays 0 although there are
// thumbnails.
TEST_F(GalleryParseTest, ReplayEntriesOpenByTheirFlag) {
  EBits = {120};
  ASSERT_TRUE(Parse(2));
  const GallerySet& s = view.sets[0];
  EXPECT_EQ(s.text[0], "SCENE_A.LABEL");
  EXPECT_EQ(s.caption[0], "First scene");
  EXPECT_EQ(s.thumb[1], "TH_S2");
  EXPECT_EQ(s.state[0], EntryState::Complete);
  EXPECT_EQ(s.state[1], EntryState::Locked);
  EXPECT_EQ(view.totalItems, 2);
  EXPECT_EQ(view.seenItems, 1);
  EXPECT_EQ(view.thumbnailField, 0);
}

// What a view shows can depend on the view parsed before it: music, entry size and page pictures
// stay until a header names them again, while plates, buttons and entry positions start afresh.
TEST_F(GalleryParseTest, KeptFieldsCarryOverAndOthersReset) {
  ASSERT_TRUE(Parse(1));
  ASSERT_TRUE(Parse(2));
  EXPECT_EQ(view.musicNumber, 7);  // view 2 names no MUSIC
  EXPECT_EQ(view.entryW, 100);
  EXPECT_EQ(view.pagePictures[0], "BASE1");
  EXPECT_EQ(view.plate, "");
  EXPECT_EQ(view.button[GalleryButton::Next].left, -1);
  EXPECT_EQ(view.entryX[4], -1);
}

// A music room has numbered positions but no set sections, and still gets one set. Its GRA names
// page pictures without turning field 0 into a thumbnail.
TEST_F(GalleryParseTest, AMusicRoomCountsItsTracks) {
  ASSERT_TRUE(Parse(4));
  EXPECT_EQ(view.type, GalleryType::MusicRoom);
  EXPECT_EQ(view.entryCount, 3);
  EXPECT_EQ(view.thumbnailField, 0);
  EXPECT_EQ(view.pagePictures[1], "MCUR");
  EXPECT_EQ(view.sets.size(), 1u);
}

TEST_F(GalleryParseTest, MissingSectionsRefuseTheView) {
  EXPECT_FALSE(Parse(9));
  // The view is present but VIEW_0 is not, and that alone refuses it; OneView below supplies an
  // empty one.
  EXPECT_FALSE(Parse(1, {":VIEW_1", "{", "TYPE:0", "}"}));
}

std::vector<std::string> OneView(std::vector<std::string> header, std::vector<std::string> sets) {
  std::vector<std::string> file = {":VIEW_0", "}", ":VIEW_1", "{"};
  file.insert(file.end(), header.begin(), header.end());
  file.push_back("}");
  file.insert(file.end(), sets.begin(), sets.end());
  return file;
}

// The reader turns fields of different types into one int32_t, so a single test body serves all
// rows. The name becomes part of the test's name and must be unique and free of spaces.
struct KeyCase {
  const char* name;
  std::vector<std::string> header;
  int32_t (*read)(const GalleryViewRecord&);
  int32_t expected;
};

class GalleryHeaderKeys : public GalleryParseTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GalleryHeaderKeys, ReadAsWritten) {
  ASSERT_TRUE(Parse(1, OneView(GetParam().header, {})));
  EXPECT_EQ(GetParam().read(view), GetParam().expected);
}

// Order matters for SABUN_FONTSIZE, which is lost when it stands before SABUN_TYPE. P0 and P1
// share index 0 and P40 is index 39. PLATE2 must not be taken for PLATE, whose name is the start
// of its own.
INSTANTIATE_TEST_SUITE_P(
    Keys, GalleryHeaderKeys,
    ::testing::Values(
        KeyCase{"SabunFontSizeBeforeTypeIsLost",
                {"SABUN_FONTSIZE:24", "SABUN_TYPE:1"},
                [](const GalleryViewRecord& v) { return v.countFontSize; },
                0},
        KeyCase{"SabunFontSizeAfterType",
                {"SABUN_TYPE:1", "SABUN_FONTSIZE:24"},
                [](const GalleryViewRecord& v) { return v.countFontSize; },
                24},
        KeyCase{"P0IsP1",
                {"P0:5,6,7,8"},
                [](const GalleryViewRecord& v) { return v.setButton[0].left; },
                5},
        KeyCase{"P40",
                {"P40:9,6,7,8"},
                [](const GalleryViewRecord& v) { return v.setButton[39].left; },
                9},
        KeyCase{"Plate2NotPlate",
                {"PLATE2:X"},
                [](const GalleryViewRecord& v) { return static_cast<int32_t>(v.plate.size()); },
                0},
        KeyCase{"PerNum100",
                {"PER_NUM:100"},
                [](const GalleryViewRecord& v) { return int32_t{v.percentPictures}; },
                1},
        KeyCase{
            "PerMposDefault", {}, [](const GalleryViewRecord& v) { return v.percentMaxPos.x; }, -1},
        KeyCase{
            "SetIsCapped", {"SET:99"}, [](const GalleryViewRecord& v) { return v.setCount; }, 40},
        KeyCase{"BtnSp2IsTrackPrev",
                {"BTN_SP2:1,2,3,4"},
                [](const GalleryViewRecord& v) { return v.button[GalleryButton::TrackPrev].left; },
                1},
        KeyCase{"CaptionTakesTheFirstTwo",
                {"CAPTION:30,40,50,60"},
                [](const GalleryViewRecord& v) { return v.captionPos.y; },
                40},
        KeyCase{"GraAfterTypeThreeGivesNoThumbnails",
                {"TYPE:3", "GRA:A,B"},
                [](const GalleryViewRecord& v) { return v.thumbnailField; },
                0}),
    [](const auto& info) { return std::string(info.param.name); });

// Key 0 takes the next automatic index and key 5 goes to index 4 without moving that counter, so C
// follows A at index 1. The second set starts again at 0.
TEST_F(GalleryParseTest, AutomaticIndicesRunPerSetAndNumberedKeysLeaveThem) {
  Seen = {"A", "B", "C", "D"};
  ASSERT_TRUE(
      Parse(1, OneView({"TYPE:0", "SET:2"}, {"{", "0:A", "5:B", "0:C", "}", "{", "0:D", "}"})));
  const GallerySet& s0 = view.sets[0];
  EXPECT_EQ(s0.text[0], "A");
  EXPECT_EQ(s0.text[4], "B");
  EXPECT_EQ(s0.text[1], "C");
  EXPECT_EQ(view.sets[1].text[0], "D");
  EXPECT_EQ(s0.state[0], EntryState::Complete);  // without GRA field 0 is the picture
}

TEST_F(GalleryParseTest, SetsEndAtASectionLineAndBadEntriesAreReported) {
  ASSERT_TRUE(Parse(1, OneView({"TYPE:0", "SET:3", "TYPE:7"},
                               {"{", "51:X", "0:A", "}", ":VIEW_2", "{", "0:Z", "}"})));
  EXPECT_EQ(view.type, GalleryType::StaticList);  // an unknown type shows as a list
  EXPECT_EQ(view.sets[0].text[0], "A");
  EXPECT_EQ(view.sets[1].state[0], EntryState::None);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 7);
  EXPECT_EQ(problems[1].line, 10);
}

TEST_F(GalleryParseTest, CharacterViewerCharactersCostumesAndConditions) {
  const std::string nobody = "\x82\xc8\x82\xb5", unknown = "\x81\x48\x81\x48\x81\x48";
  EBits = {30};
  ASSERT_TRUE(Parse(1, OneView({"TYPE:4", "AXIS_BTN:1,2,3,4,5,6", "CHARA:Ann,ANN,Bo,BO",
                                "GRA:Room,BG_ROOM,Park,BG_PARK", "SET:2", "SEL_Y:1,2,3,4,40",
                                "CHR_DARK:0,0,0,300"},
                               {"{", "BODY:Uniform,U,Casual,C", "FACE:Smile,S", "CONDITION:30", "}",
                                "{", "BODY:Coat,K", "CONDITION:31", "FACE:Calm,M", "}"})));
  const GalleryCharacterData& c = view.chara;
  // Two CHARA pairs give three characters, as an entry for nobody follows the named ones.
  ASSERT_EQ(c.characters.size(), 3u);
  EXPECT_TRUE(c.threePositions);
  EXPECT_EQ(c.characters[2].label.name, nobody);
  EXPECT_EQ(c.characters[0].bodies.size(), 2u);
  EXPECT_EQ(c.characters[0].faces[0].name, "S");
  // Flag 31 is not set, so the label is replaced and the body read before CONDITION is dropped,
  // while the rest of the set is still read.
  EXPECT_EQ(c.characters[1].label.label, unknown);
  EXPECT_TRUE(c.characters[1].bodies.empty());
  EXPECT_EQ(c.characters[1].faces.size(), 1u);  // FACE after CONDITION counts again
  EXPECT_EQ(c.backgrounds[1].name, "BG_PARK");
  EXPECT_EQ(c.rowH, 40);
  // 300 is cut to 255; the row height above is the fifth number of SEL_Y.
  EXPECT_EQ(c.dark[3], 255);
}

}  // namespace
}  // namespace orvo
