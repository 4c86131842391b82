// Sprite slots: the position tables, the line-up and character mode, every
// sprite command on the records, and the sprite layer drawn into a frame.
#include <gtest/gtest.h>

#include <utility>

#include "graphics/picture_fixture.h"
#include "graphics/sprites.h"

namespace orvo::test {
namespace {

// Runs the sprite commands and checks what they leave in the slots, the system flags and the
// picture caches, then what DrawSprites makes of that state. LineUp fills the first slots from a
// list of names and takes their positions from shared tables, while PlaceCharacter switches to a
// mode where slots are placed one at a time. MoveSprite changes the motion flags step by step and
// calls back for the frames in between. Because this state is global, the fixtures reset the
// tables and install their recorders before a test shows anything, and later fixtures build on the
// earlier ones.
int32_t& Flag(int i) { return SystemFlags[static_cast<size_t>(i)]; }

// Lives at namespace scope because the hook is a plain function with no access to the fixture.
// SetUp empties it, so calls from one test do not leak into the next.
std::vector<std::pair<int, std::string>> manpuCalls;
void RecordManpu(int slot, std::string_view name) { manpuCalls.emplace_back(slot, name); }

class SpriteTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    manpuCalls.clear();
    GraphicsUpcalls.attachManpu = &RecordManpu;
    // The x table is worked out from the screen width and line-up settings as they stand at this
    // call. A test that changes either has to reset the tables again before it relies on the
    // positions.
    ResetSpriteTables();
  }
  static void Show(std::vector<std::string> names, int transition = -1) {
    LineUp(names, transition);
  }
  static const SpriteSlot& Slot(int i) { return Sprites.slots[static_cast<size_t>(i)]; }
};

// ---- position tables

struct TableCase {
  const char* name;
  int width;
  int xMode;
  // Line-ups of one to five sprites are stored one after another in a single table, which takes 1
  // + 2 + 3 + 4 + 5 = 15 entries.
  std::array<int32_t, 15> configured;
  std::array<int32_t, 15> expected;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class Tables : public SpriteTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(Tables, ResetFillsTheXTable) {
  const TableCase& c = GetParam();
  ScreenInfo.gameWidth = c.width;
  Config.lineUp.xPositionMode = c.xMode;
  Config.lineUp.xPositions = c.configured;
  // These flags are spoilt first, so the checks below show that the reset writes them and does not
  // merely find them at their starting values.
  Flag(S::SpriteY(3)) = 7;
  Flag(S::LineUpAlpha(4)) = 9;
  Flag(S::MotionAlpha(0)) = 1;
  Flag(S::MotionY(4)) = 5;
  ResetSpriteTables();
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(Flag(S::SpriteX(i)), c.expected[static_cast<size_t>(i)]) << "entry " << i;
    EXPECT_EQ(Flag(S::SpriteY(i)), 0);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Flag(S::LineUpAlpha(i)), 255);
    // Motion values carry 8 fraction bits, so full opacity is 255 * 256 = 65280, while the line-up
    // alpha above is a plain 0 to 255 value.
    EXPECT_EQ(Flag(S::MotionAlpha(i)), 65280);
    EXPECT_EQ(Flag(S::MotionX(i)), 0);
    EXPECT_EQ(Flag(S::MotionY(i)), 0);
  }
}

// The default positions are not one pattern scaled to the width: in a line-up of three the outer
// sprites stand 250 pixels from the centre at 800 but 320 at 640, and some entries, such as -130,
// lie outside the screen. Percentages are taken of the width, so 25 at 640 gives 160, and pixel
// values pass through unchanged, negative ones included.
const TableCase kTableCases[] = {
    {"Default800",
     800,
     0,
     {},
     {400, 250, 550, 150, 400, 650, 150, 300, 500, 650, 100, 250, 400, 550, 700}},
    {"Default640",
     640,
     0,
     {},
     {320, 120, 520, 0, 320, 640, -130, 170, 470, 770, -180, 70, 320, 570, 820}},
    {"PercentOfTheWidth",
     640,
     1,
     {50, 25, 75, 10, 50, 90, 5, 35, 65, 95, 0, 25, 50, 75, 100},
     {320, 160, 480, 64, 320, 576, 32, 224, 416, 608, 0, 160, 320, 480, 640}},
    {"Pixels",
     640,
     2,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -15},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -15}},
};

INSTANTIATE_TEST_SUITE_P(Sprites, Tables, ::testing::ValuesIn(kTableCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SpriteTest, TableStarts) {
  // The start for n sprites is the number of entries taken by smaller line-ups: for 4 it is 1 + 2
  // + 3 = 6. Counts outside 1 to 5 fall back to 0.
  const int expected[] = {0, 0, 1, 3, 6, 10, 0};
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(LineUpStart(n), expected[n]) << n;
}

// ---- line-up

struct LayoutCase {
  const char* name;
  int mode, yAdjust, baseLine, percent;
  int expectedYBase;  // for a picture 200 high on a 600-high screen
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public SpriteTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, PlainSpritesAtTheTablePositions) {
  const LayoutCase& c = GetParam();
  Config.lineUp.layoutMode = c.mode;
  Config.lineUp.yAdjust = c.yAdjust;
  Config.lineUp.baseLine = c.baseLine;
  Config.lineUp.heightPercent = c.percent;
  AddPicture("C", 100, 200, 0xFFFFFFFF);
  Flag(S::SpriteY(1)) = 33;  // plain sprites do not use the y table
  for (int n = 1; n <= 5; ++n) {
    Show(std::vector<std::string>(static_cast<size_t>(n), "C"));
    EXPECT_EQ(Sprites.count, n);
    for (int i = 0; i < n; ++i) {
      const SpriteSlot& s = Slot(i);
      // The table holds centres, so the left edge is found by taking off half the picture's width.
      // Sprite 1 of 3 uses entry 1 + 2 = 3 plus 1, which is entry 4.
      const int centre = Flag(S::SpriteX(LineUpStart(n) + i));
      EXPECT_EQ(s.x, centre - 50) << n << " " << i;
      EXPECT_EQ(s.centreX, centre);
      EXPECT_EQ(s.halfWidth, 50);
      EXPECT_EQ(s.yBase, c.expectedYBase);
      EXPECT_EQ(s.y, c.expectedYBase);
      EXPECT_EQ(s.centreY, c.expectedYBase + 100);
      EXPECT_EQ(s.layerCount, 1);
      // Layer 0 is an index into BodyCache, not a picture handle, so the name has to be read
      // through the cache entry.
      EXPECT_EQ(BodyCache[static_cast<size_t>(s.layers[0])].name, "C");
    }
  }
}

const LayoutCase kLayoutCases[] = {
    {"BottomAligned", 0, -10, 0, 0, 390},
    {"Top", 1, -10, 500, 80, 0},
    {"BaseLine", 2, -10, 500, 80, 340},
};

INSTANTIATE_TEST_SUITE_P(Sprites, Layout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SpriteTest, TwoSpritesOn800PixelsCentreAt250And550) {
  AddPicture("A", 120, 300, 0);
  Show({"A", "A"});
  EXPECT_EQ(Slot(0).x + Slot(0).halfWidth, 250);
  EXPECT_EQ(Slot(1).x + Slot(1).halfWidth, 550);
}

TEST_F(SpriteTest, SetSpriteBodyAndParts) {
  Config.lineUp.layoutMode = 1;
  AddPicture("BODY", 100, 200, 0);
  AddPicture("PA", 10, 10, 0);
  AddPicture("PB", 10, 10, 0);
  DefineSets("#RULE_SPR\n#DOWN\nBODY,30\nPA,5,6\nPB\n#BOTH\nBODY,7,9\n#NOBODY\nGONE\nPA",
             SetKind::Sprites);
  // Unlike plain pictures, sets do read the y table. Entry 0 belongs to a line-up of one, and its
  // 4 is added to the body's own offset.
  Flag(S::SpriteY(0)) = 4;
  Show({"#down"});
  const SpriteSlot& s = Slot(0);
  EXPECT_EQ(s.x, 400 - 50);  // a single number moves the body down, not right
  EXPECT_EQ(s.y, 4 + 30);
  EXPECT_EQ(s.height, 200);
  ASSERT_EQ(s.layerCount, 3);
  // Layers from 1 on index PartCache, while layer 0 indexes BodyCache, so equal numbers in the two
  // places mean different entries.
  const CacheEntry& a = PartCache[static_cast<size_t>(s.layers[1])];
  const CacheEntry& b = PartCache[static_cast<size_t>(s.layers[2])];
  EXPECT_EQ(a.name, "PA");
  EXPECT_EQ(std::make_pair(a.partX, a.partY), std::make_pair(5, 6));
  EXPECT_EQ(b.name, "PB");
  EXPECT_EQ(std::make_pair(b.partX, b.partY), std::make_pair(0, 0));

  Show({"#BOTH"});
  EXPECT_EQ(Slot(0).x, 400 + 7 - 50);
  EXPECT_EQ(Slot(0).y, 4 + 9);
  EXPECT_EQ(Slot(0).layerCount, 1);

  // A body that does not load shows nothing, parts or not.
  Show({"#NOBODY"});
  EXPECT_EQ(Slot(0).layers[0], -1);
  // The part still counts as a layer although the body is missing. The count alone therefore does
  // not tell whether a slot shows something; layers[0] does.
  EXPECT_EQ(Slot(0).layerCount, 2);
  EXPECT_TRUE(Reported(MissingPictureMessage("GONE")));
}

TEST_F(SpriteTest, SetBodyYByLayoutMode) {
  AddPicture("BODY", 100, 200, 0);
  DefineSets("#RULE_SPR\n#S\nBODY,0,10", SetKind::Sprites);
  Config.lineUp = {};
  Config.lineUp.yAdjust = -5;
  Config.lineUp.baseLine = 500;
  Config.lineUp.heightPercent = 50;
  // The body's own offset of 10 counts in all three modes, giving 405, 10 and 410. The adjustment
  // of -5 enters only the first, the base line and the percentage only the last.
  const int expected[] = {600 + 10 - 5 - 200, 10, 10 + 500 - 100};
  for (int mode = 0; mode < 3; ++mode) {
    Config.lineUp.layoutMode = mode;
    Show({"#S"});
    EXPECT_EQ(Slot(0).y, expected[mode]) << mode;
  }
}

TEST_F(SpriteTest, NamesAndManpu) {
  AddPicture("A", 10, 10, 0);
  AddPicture("A@", 10, 10, 0);
  AddPicture("@A", 10, 10, 0);
  AddPicture("A\x81@X", 10, 10, 0);  // "@" as the trail byte of a double-byte character
  Show({"a@sweat", "A@", "@A", "A\x81@X", ""});
  // Every slot gets a call, with an empty name where there is no manpu. An @ at the start or end
  // of a name, or inside a double-byte character, does not split it.
  EXPECT_EQ(manpuCalls, (std::vector<std::pair<int, std::string>>{
                            {0, "SWEAT"}, {1, ""}, {2, ""}, {3, ""}, {4, ""}}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Slot(i).layerCount, 1) << i;
  EXPECT_EQ(Slot(4).layerCount, 0);
  EXPECT_EQ(Slot(0).manpu, "SWEAT");
  EXPECT_EQ(Slot(0).name, "a@sweat");  // kept as the script gave it
  EXPECT_TRUE(ScriptErrors().empty()) << Errors();

  // While a game is restored no manpu is attached.
  manpuCalls.clear();
  Sprites.restoringGame = true;
  Show({"A@SWEAT"});
  EXPECT_EQ(manpuCalls, (std::vector<std::pair<int, std::string>>{{0, ""}}));
}

TEST_F(SpriteTest, DashKeepsTheNameAndFailuresKeepTheSlot) {
  AddPicture("A", 10, 10, 0);
  AddPicture("B", 20, 10, 0);
  Show({"A", "B"});
  // Slot returns a reference into the live array, so the state before the next line-up has to be
  // copied.
  const SpriteSlot before = Slot(1);
  Show({"-", "MISSING", "#NOSET"});
  EXPECT_EQ(Slot(0).name, "A");
  EXPECT_EQ(Slot(0).layerCount, 1);
  EXPECT_EQ(Slot(1).name, "MISSING");
  EXPECT_EQ(Slot(1).layers[0], before.layers[0]);
  // With three names the centre of slot 1 would move from 550 to 400. The unchanged x shows that
  // the failed lookup stopped the slot from being placed again.
  EXPECT_EQ(Slot(1).x, before.x);
  EXPECT_TRUE(Reported(MissingPictureMessage("MISSING")));
  EXPECT_TRUE(Reported(MissingPictureMessage("#NOSET")));
  // The count follows the number of names given, including those that failed to load.
  EXPECT_EQ(Sprites.count, 3);
}

// A slot whose new name fails: a missing set is placed, faded in and unzoomed
// from the tables before the lookup and keeps only its old layers; a missing
// plain picture leaves the slot as it was.
struct MissingCase {
  const char* name;
  const char* shown;    // what slot 1 showed before
  const char* missing;  // its new name
  bool moves;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingName : public SpriteTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingName, MovesTheSlotOnlyForASet) {
  const MissingCase& c = GetParam();
  Config.lineUp.layoutMode = 1;
  AddPicture("A", 10, 10, 0);
  AddPicture("B", 20, 10, 0);
  AddPicture("P", 4, 4, 0);
  DefineSets("#RULE_SPR\n#S\nB\nP,1,2", SetKind::Sprites);
  Show({"A", c.shown});
  SpriteSlot& before = Sprites.slots[1];
  // Each of these values differs from what placing a slot would write, so the checks can tell a
  // slot that was reset from one left alone.
  before.alpha = 9;
  before.zoom = 50;
  Flag(S::MotionAlpha(1)) = 7 * 256;
  Flag(S::MotionX(1)) = Flag(S::MotionY(1)) = 5 * 256;
  Flag(S::LineUpAlpha(1)) = 100;
  // In a line-up of three, slot 1 uses entry 3 + 1 = 4.
  Flag(S::SpriteY(4)) = 33;
  // The reference above follows the slot through the next line-up, so the comparison needs this
  // copy.
  const SpriteSlot was = before;

  Show({"-", c.missing, "A"});  // three sprites: slot 1 is centred on 400
  const SpriteSlot& s = Slot(1);
  EXPECT_TRUE(Reported(MissingPictureMessage(c.missing))) << Errors();
  EXPECT_EQ(s.layerCount, was.layerCount);
  EXPECT_EQ(s.layers, was.layers);
  // A placed slot whose set is missing has x at the table centre itself, 400, with no half width
  // taken off; a loaded picture 20 wide would have given 390.
  EXPECT_EQ(s.x, c.moves ? 400 : was.x);
  EXPECT_EQ(s.y, c.moves ? 33 : was.y);
  EXPECT_EQ(s.alpha, c.moves ? 255 : 9);
  EXPECT_EQ(s.zoom, c.moves ? 0 : 50);
  EXPECT_EQ(Flag(S::MotionAlpha(1)), (c.moves ? 100 : 7) * 256);
  EXPECT_EQ(Flag(S::MotionX(1)), c.moves ? 0 : 5 * 256);
  EXPECT_EQ(Flag(S::MotionY(1)), c.moves ? 0 : 5 * 256);
}

const MissingCase kMissingCases[] = {
    {"SetAfterPlain", "B", "#NOSET", true},
    {"SetAfterSet", "#S", "#NOSET", true},
    {"PlainAfterSet", "#S", "MISSING", false},
};

INSTANTIATE_TEST_SUITE_P(Sprites, MissingName, ::testing::ValuesIn(kMissingCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SpriteTest, SixNamesAreCutToFive) {
  AddPicture("A", 10, 10, 0);
  Show({"A", "A", "A", "A", "A", "A"});
  EXPECT_EQ(Sprites.count, 5);
  EXPECT_TRUE(Reported("SPR: 6 names"));
}

TEST_F(SpriteTest, CostumeSubstitutionAppliesToLineUpNames) {
  AddPicture("AY_A", 10, 10, 0);
  AddPicture("AY_B", 30, 10, 0);
  AddPicture("F", 2, 2, 0);
  DefineSets("#RULE_SPR\nPREFIX:AY,AY_\n{\nBODY:A,A\nBODY:B,B\nFACE:1,F\n}", SetKind::Sprites);
  // Selector 0 belongs to the first key in the costume table, AY, and its value counts that key's
  // bodies from 1. The value 2 therefore shows body B although the script names A.
  Flag(S::CostumeSelector(0)) = 2;
  Show({"#AYA1"});
  EXPECT_EQ(BodyCache[static_cast<size_t>(Slot(0).layers[0])].name, "AY_B");
}

TEST_F(SpriteTest, LineUpLeavesCharacterModeAndHoldsItsTransition) {
  AddPicture("A", 10, 10, 0);
  PlaceCharacter(7, "A", 50, 50);
  ASSERT_EQ(Sprites.count, kCharacterMode);
  GameState.effectBusy = EffectBusy::Cuttable;  // as a started transition leaves it
  // A line-up given a transition raises a cuttable effect to 3. With -1, meaning no transition,
  // the next call leaves the state at 2.
  Show({"A"}, 1);
  EXPECT_EQ(Sprites.count, 1);
  EXPECT_EQ(GameState.effectBusy, 3);
  GameState.effectBusy = EffectBusy::Cuttable;
  Show({"A"}, -1);
  EXPECT_EQ(GameState.effectBusy, 2);
}

TEST_F(SpriteTest, ColourChangeClearsTheCachesBeforeALineUp) {
  AddPicture("A", 10, 10, 0xFF808080);
  Show({"A"});
  const uint32_t generation = BodyCache[0].generation;
  // The name stays the same, so an ordinary cache hit would keep the old colours on screen. The
  // new generation and the second load show that the entry was dropped first.
  Flag(S::colourNegative) = 1;
  Show({"A"});
  EXPECT_NE(BodyCache[static_cast<size_t>(Slot(0).layers[0])].generation, generation);
  EXPECT_EQ(loads, 2);
}

// ---- character mode and the slot commands

TEST_F(SpriteTest, PlaceCharacter) {
  Config.lineUp.layoutMode = 0;
  AddPicture("A", 40, 100, 0);
  Flag(S::MotionX(2)) = 99;
  PlaceCharacter(2, "a", 300, -20);
  const SpriteSlot& s = Slot(2);
  EXPECT_EQ(Sprites.count, kCharacterMode);
  EXPECT_EQ(s.name, "a");
  // Positions are given as the centre, so x is 300 - 20. The y value is an offset from the base:
  // 600 - 100 = 500, then 500 - 20 = 480, and half the height more gives a vertical centre of 530.
  EXPECT_EQ(s.x, 280);
  EXPECT_EQ(s.centreX, 300);
  EXPECT_EQ(s.yBase, 500);
  EXPECT_EQ(s.y, 480);
  EXPECT_EQ(s.centreY, 530);
  EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(40, 100));
  EXPECT_EQ(Flag(S::SpriteX(2)), 300);
  EXPECT_EQ(Flag(S::SpriteY(2)), -20);
  EXPECT_EQ(Flag(S::MotionX(2)), 0);

  // Slots past the tables keep their place in the slot only.
  const int x5 = Flag(S::SpriteX(5));
  PlaceCharacter(20, "A", 10, 20);
  EXPECT_EQ(Flag(S::SpriteX(5)), x5);
  EXPECT_EQ(Flag(S::SpriteX(20)), 0);
  EXPECT_EQ(std::make_pair(Slot(20).placedX, Slot(20).placedY), std::make_pair(10, 20));

  PlaceCharacter(40, "A", 0, 0);
  EXPECT_TRUE(Reported("CHAR: slot 40"));
  // The missing picture is placed in a slot that showed nothing, so there are no old layers to
  // keep.
  PlaceCharacter(3, "MISSING", 0, 0);
  EXPECT_EQ(Slot(3).layerCount, 0);
}

TEST_F(SpriteTest, RemakeCharacterModeFromTablesAndSlots) {
  AddPicture("A", 40, 100, 0);
  PlaceCharacter(2, "A", 300, 10);
  PlaceCharacter(30, "A", 60, 70);
  SpriteSlot& s = Sprites.slots[2];
  // Only the derived positions are spoilt. Remaking takes half the width off the stored centres
  // again: 300 - 20 = 280, and 60 - 20 = 40 for slot 30, which has only its own placed values to
  // go by.
  s.x = s.y = 0;
  Sprites.slots[30].x = 0;
  RemakeCharacterMode();
  EXPECT_EQ(Slot(2).x, 280);
  EXPECT_EQ(Slot(30).x, 40);
  EXPECT_EQ(Sprites.count, kCharacterMode);
}

TEST_F(SpriteTest, DeleteCharacter) {
  AddPicture("A", 10, 10, 0);
  PlaceCharacter(3, "A", 0, 0);
  PlaceCharacter(4, "A", 0, 0);
  DeleteCharacter(3);
  EXPECT_EQ(Slot(3).layers[0], -1);
  EXPECT_EQ(Slot(3).name, "");
  EXPECT_GE(Slot(4).layers[0], 0);
  // Deleting one character stays in character mode, even for a slot number that is then rejected.
  EXPECT_EQ(Sprites.count, kCharacterMode);
  DeleteCharacter(40);
  EXPECT_TRUE(Reported("DEL_CHAR: slot 40"));
  // The value 255 stands for all characters and is not rejected as 40 is. It also leaves character
  // mode and releases the cached bodies.
  DeleteCharacter(255);
  EXPECT_EQ(Sprites.count, 0);
  for (const SpriteSlot& slot : Sprites.slots) {
    EXPECT_EQ(slot.layers[0], -1);
    EXPECT_EQ(slot.name, "");
  }
  EXPECT_EQ(BodyCache[0].age, 0);
}

TEST_F(SpriteTest, ClearSprites) {
  AddPicture("A", 10, 10, 0);
  AddPicture("P", 10, 10, 0);
  DefineSets("#RULE_SPR\n#S\nA\nP", SetKind::Sprites);
  Show({"#S", "A"});
  manpuCalls.clear();
  ClearSprites(0);
  EXPECT_EQ(Sprites.count, 0);
  // An empty name goes out for each slot that was showing, which is two here, not for the whole
  // array.
  EXPECT_EQ(manpuCalls, (std::vector<std::pair<int, std::string>>{{0, ""}, {1, ""}}));
  for (const CacheEntry& e : BodyCache) EXPECT_EQ(e.age, 0);
  for (const CacheEntry& e : PartCache) {
    EXPECT_EQ(e.age, 0);
    // Releasing a part also gives up its soft image, so a later user of the entry does not find
    // the old one.
    EXPECT_EQ(e.softImage, -1);
  }
}

TEST_F(SpriteTest, SlotPositionAlphaAndZoom) {
  AddPicture("A", 40, 100, 0);
  Show({"A"});
  SetSlotPosition(0, 100, -7);
  EXPECT_EQ(Slot(0).x, 80);
  // Moving a slot keeps its base line: the new y is added to 600 - 100 = 500, just as when the
  // slot was first placed.
  EXPECT_EQ(Slot(0).y, 500 - 7);
  EXPECT_EQ(Slot(0).centreX, 400);  // centres stay
  // Alpha and zoom can be set on a slot that shows nothing; only the slot number is checked.
  SetSlotAlpha(5, 100);
  SetSlotZoom(6, 150);
  EXPECT_EQ(Slot(5).alpha, 100);
  EXPECT_EQ(Slot(6).zoom, 150);
  SetSlotPosition(40, 0, 0);
  SetSlotAlpha(-1, 0);
  SetSlotZoom(41, 0);
  EXPECT_TRUE(Reported("POS_SPR: slot 40"));
  EXPECT_TRUE(Reported("TRANS_SPR: slot -1"));
  EXPECT_TRUE(Reported("ZOOM_SPR: slot 41"));
}

TEST_F(SpriteTest, PositionTables) {
  // The number of values picks the line-up: two values go to entries 1 and 2, and five go to
  // entries 10 to 14. kLeaveEntry keeps an entry as it is but still counts towards that number.
  const int32_t two[] = {11, kLeaveEntry};
  const int32_t x71 = Flag(S::SpriteX(2));
  SetPositionTable(TableForm::X, two);
  EXPECT_EQ(Flag(S::SpriteX(1)), 11);
  EXPECT_EQ(Flag(S::SpriteX(2)), x71);
  const int32_t five[] = {1, 2, 3, 4, 5};
  SetPositionTable(TableForm::Y, five);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Flag(S::SpriteY(10 + i)), i + 1);
  // Alphas are not stored per line-up size. The first value goes to slot 0 however many values
  // follow.
  const int32_t alphas[] = {kLeaveEntry, 0, 7};
  SetPositionTable(TableForm::Alpha, alphas);
  EXPECT_EQ(Flag(S::LineUpAlpha(0)), 255);
  EXPECT_EQ(Flag(S::LineUpAlpha(1)), 0);
  EXPECT_EQ(Flag(S::LineUpAlpha(2)), 7);
  const int32_t six[] = {1, 2, 3, 4, 5, 6};
  // There is no line-up of six, so these values have no place in the table and are reported.
  SetPositionTable(TableForm::X, six);
  EXPECT_TRUE(Reported("SET_SPR: 6 values"));
  SetPositionTable(TableForm::Reset, {});
  EXPECT_EQ(Flag(S::SpriteX(1)), 250);
  EXPECT_EQ(Flag(S::LineUpAlpha(1)), 255);
}

TEST_F(SpriteTest, LineUpAlphaBecomesTheMotionAlpha) {
  AddPicture("A", 10, 10, 0);
  const int32_t alphas[] = {kLeaveEntry, 128};
  SetPositionTable(TableForm::Alpha, alphas);
  Show({"A", "A"});
  EXPECT_EQ(Flag(S::MotionAlpha(0)), 255 * 256);
  // The line-up alpha is a plain byte and the motion alpha has 8 fraction bits, hence 128 * 256.
  EXPECT_EQ(Flag(S::MotionAlpha(1)), 128 * 256);
}

TEST_F(SpriteTest, Bring) {
  BringSprites({});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Slot(i).zoom, 256);
  const int32_t values[] = {1, 2};
  BringSprites(values);
  EXPECT_EQ(Flag(S::bringCount), 2);
  // Each step of a value adds 64 to the base of 256, so 1 gives 320 and 2 gives 384. A slot
  // without a value keeps the 256 written by the call before.
  EXPECT_EQ(Slot(0).zoom, 320);
  EXPECT_EQ(Slot(1).zoom, 384);
  EXPECT_EQ(Slot(2).zoom, 256);
}

// ---- motion

std::vector<std::array<int32_t, 3>> frames;  // offset x, offset y, alpha per inline frame
int32_t skipPerFrame = 0;
// Stands in for drawing one frame. It notes the offsets before the next step changes them, and its
// result tells the motion how many further steps to pass over.
int32_t RecordFrame() {
  frames.push_back({Flag(S::MotionX(0)), Flag(S::MotionY(0)), Flag(S::MotionAlpha(0))});
  return skipPerFrame;
}

class Motion : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    frames.clear();
    skipPerFrame = 0;
    GraphicsUpcalls.stepFrameInline = &RecordFrame;
    AddPicture("A", 10, 10, 0);
    Show({"A"});
  }
  static std::array<int32_t, 3> Now() {
    return {Flag(S::MotionX(0)), Flag(S::MotionY(0)), Flag(S::MotionAlpha(0))};
  }
};

TEST_F(Motion, ZeroDurationJumpsToTheEnd) {
  // The three kinds differ in where they end: coming in ends at offset zero and full alpha, going
  // out at the given offset and alpha zero, and moving at the given offset with full alpha.
  MoveSprite(MoveKind::In, 0, 0, 50, 60);
  EXPECT_EQ(Now(), (std::array<int32_t, 3>{0, 0, 65280}));
  MoveSprite(MoveKind::Out, 0, 15, 70, -80);  // below one step
  EXPECT_EQ(Now(), (std::array<int32_t, 3>{70 * 256, -80 * 256, 0}));
  // A negative duration acts like zero, so the end is reached without a frame.
  MoveSprite(MoveKind::Move, 0, -100, 1, 2);
  EXPECT_EQ(Now(), (std::array<int32_t, 3>{256, 512, 65280}));
  EXPECT_TRUE(frames.empty());
}

TEST_F(Motion, InSteps) {
  FrameTiming.framesToSkip = 3;
  MoveSprite(MoveKind::In, 0, 64, 160, -9);  // 4 steps; dy = 9 / 4 = 2
  // A skip left over from earlier frames is dropped.
  EXPECT_EQ(FrameTiming.framesToSkip, 0);
  // The frames are taken before each step, so the first shows the full offset. Alpha at step i is
  // 255 * (i + 1) / 4 rounded down, giving 63, 127, 191 and 255. The y steps of 2 reach only -3 in
  // the last frame, and setting the exact end afterwards makes up the rest.
  EXPECT_EQ(frames, (std::vector<std::array<int32_t, 3>>{{160 * 256, -9 * 256, 63 * 256},
                                                         {120 * 256, -7 * 256, 127 * 256},
                                                         {80 * 256, -5 * 256, 191 * 256},
                                                         {40 * 256, -3 * 256, 255 * 256}}));
  EXPECT_EQ(Now(), (std::array<int32_t, 3>{0, 0, 65280}));
}

TEST_F(Motion, OutAndMoveFromTheCurrentOffset) {
  Flag(S::MotionX(0)) = 10 * 256;
  MoveSprite(MoveKind::Out, 0, 48, 40, 0);  // 3 steps of 10
  EXPECT_EQ(frames,
            (std::vector<std::array<int32_t, 3>>{
                {10 * 256, 0, 255 * 256}, {20 * 256, 0, 170 * 256}, {30 * 256, 0, 85 * 256}}));
  // The end position is written after the last of the frames, so it becomes visible only when the
  // next frame is drawn.
  EXPECT_EQ(Now(), (std::array<int32_t, 3>{40 * 256, 0, 0}));
  frames.clear();
  MoveSprite(MoveKind::Move, 0, 32, 0, 0);
  EXPECT_EQ(frames.size(), 2u);
  // The slot was fully transparent after going out, and a move makes it fully visible from its
  // frames on rather than fading it in.
  EXPECT_EQ(frames[1], (std::array<int32_t, 3>{20 * 256, 0, 65280}));
}

TEST_F(Motion, SkippedFramesAdvanceTheStepsAndFastEffectsShortenThem) {
  skipPerFrame = 1;
  MoveSprite(MoveKind::Move, 0, 160, 100, 0);  // 10 steps, every other one drawn
  EXPECT_EQ(frames.size(), 5u);
  // Each frame passes over one step, so the second frame shows step 2: 2 * 10 pixels.
  EXPECT_EQ(frames[1][0], 20 * 256);
  frames.clear();
  skipPerFrame = 0;
  // A step then covers 64 units of duration instead of 16, so 256 takes 4 frames and not 16.
  // Skipping messages has the same effect, which the last part checks with this flag off again.
  Variables.g[G::fastEffects] = 1;
  MoveSprite(MoveKind::Move, 0, 256, 0, 0);  // 256 / 64
  EXPECT_EQ(frames.size(), 4u);
  frames.clear();
  Variables.g[G::fastEffects] = 0;
  MessageState.skip = 1;
  MoveSprite(MoveKind::Move, 0, 256, 0, 0);
  EXPECT_EQ(frames.size(), 4u);
}

TEST_F(Motion, OnlyTheFiveLineUpSlotsMove) {
  MoveSprite(MoveKind::In, 5, 64, 1, 1);
  // Motion values exist for slots 0 to 4 only, so a slot that other commands accept can still be
  // refused here.
  EXPECT_TRUE(Reported("IN_SPR: slot 5 is out of range 0..4"));
  EXPECT_TRUE(frames.empty());
}

// ---- commands as the compiler writes them

struct CommandCase {
  const char* name;
  const char* line;
  int end;
  const char* reported;  // part of a report the command must make, or ""
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Commands : public SpriteTest, public ::testing::WithParamInterface<CommandCase> {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    InstallSpriteCommands();
    AddPicture("A", 10, 10, 0);
    AddPicture("B", 20, 10, 0);
  }
};

TEST_P(Commands, EndsItsStep) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(RunLine(c.line), c.end);
  // An empty string means the command must report nothing at all, which is checked separately
  // because every message contains the empty string.
  if (*c.reported) {
    EXPECT_TRUE(Reported(c.reported)) << Errors();
  } else {
    EXPECT_TRUE(ScriptErrors().empty()) << Errors();
  }
}

// A report does not change how a step ends: IN_SPR still stops with slot 9 as with slot 0, and
// POS_SPR ends the same way for slots 3 and 40. DEL_CHAR accepts -1 as well as a slot number.
const CommandCase kCommandCases[] = {
    {"Spr", "@SPR A,B", StepEnd::Next, ""},
    {"Clrs", "@CLRS", StepEnd::Next, ""},
    {"Bring", "@BRING SLOW,1,2", StepEnd::Next, ""},
    {"InSpr", "@IN_SPR 0,0,10,20", StepEnd::Stop, ""},
    {"OutSpr", "@OUT_SPR 1,0,10", StepEnd::Stop, ""},
    {"MovSpr", "@MOV_SPR 2,0,10,20", StepEnd::Stop, ""},
    {"InSprSlotOutOfRange", "@IN_SPR 9,100,10,20", StepEnd::Stop, "IN_SPR: slot 9"},
    {"PosSpr", "@POS_SPR 3,1,2,3", StepEnd::Extra, ""},
    {"PosSprSlotOutOfRange", "@POS_SPR 40,1,2,3", StepEnd::Extra, "POS_SPR: slot 40"},
    {"Char", "@CHAR 39,A,1,2", StepEnd::Extra, ""},
    {"CharSlotOutOfRange", "@CHAR 200,A,1,2", StepEnd::Extra, "CHAR: slot 200"},
    {"DelChar", "@DEL_CHAR 3", StepEnd::Extra, ""},
    {"DelCharAll", "@DEL_CHAR -1", StepEnd::Extra, ""},
    {"DelCharSlotOutOfRange", "@DEL_CHAR 77", StepEnd::Extra, "DEL_CHAR: slot 77"},
    {"Memclr", "@MEMCLR", StepEnd::Next, ""},
    {"TransSpr", "@TRANS_SPR 4,128", StepEnd::Extra, ""},
    {"TransSprSlotOutOfRange", "@TRANS_SPR 40,128", StepEnd::Extra, "TRANS_SPR: slot 40"},
    {"ZoomSpr", "@ZOOM_SPR 4,150,0", StepEnd::Extra, ""},
    {"ZoomSprSlotOutOfRange", "@ZOOM_SPR 255,150,0", StepEnd::Extra, "ZOOM_SPR: slot 255"},
    {"SetSprX", "@SET_SPR X,1,2", StepEnd::Next, ""},
    {"SetSprReset", "@SET_SPR R", StepEnd::Next, ""},
};

INSTANTIATE_TEST_SUITE_P(Sprites, Commands, ::testing::ValuesIn(kCommandCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Commands, OperandsReachTheRecords) {
  // The number after the names is the transition and does not count as a third sprite.
  RunLine("@SPR A,B,9");
  EXPECT_EQ(Sprites.count, 2);
  EXPECT_EQ(Slot(1).name, "B");
  EXPECT_EQ(Sprites.lastTransition, 9);
  RunLine("@SPR -,A");
  EXPECT_EQ(Slot(0).name, "A");
  EXPECT_EQ(Slot(1).name, "A");
  RunLine("@POS_SPR 1,100,7,0");
  // Slot 1 now shows A, which is 10 wide, so its left edge is 100 - 5; with B it would have been
  // 90.
  EXPECT_EQ(Slot(1).x, 95);
  // The empty first field counts as a value that leaves its entry alone. Two values mean a line-up
  // of two, so the 5 lands in entry 2.
  RunLine("@SET_SPR Y,,5");
  EXPECT_EQ(Flag(S::SpriteY(1)), 0);
  EXPECT_EQ(Flag(S::SpriteY(2)), 5);
  // Here A selects the alpha table and has nothing to do with the picture of that name.
  RunLine("@SET_SPR A,12");
  EXPECT_EQ(Flag(S::LineUpAlpha(0)), 12);
  RunLine("@BRING 1,2");
  EXPECT_EQ(Slot(1).zoom, 384);
  RunLine("@MOV_SPR 1,0,-3,4");
  EXPECT_EQ(Flag(S::MotionX(1)), -3 * 256);
  EXPECT_EQ(Flag(S::MotionY(1)), 4 * 256);
  RunLine("@CHAR 12,B,100,50");
  EXPECT_EQ(Sprites.count, kCharacterMode);
  EXPECT_EQ(Slot(12).x, 90);
  RunLine("@TRANS_SPR 12,77");
  EXPECT_EQ(Slot(12).alpha, 77);
  RunLine("@ZOOM_SPR 12,150,9");
  EXPECT_EQ(Slot(12).zoom, 150);
  RunLine("@DEL_CHAR 12");
  EXPECT_EQ(Slot(12).layers[0], -1);
  RunLine("@CLRS 0");
  EXPECT_EQ(Sprites.count, 0);
  EXPECT_TRUE(ScriptErrors().empty()) << Errors();
}

// ---- drawing

constexpr uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};

std::vector<int> drawOrder;
// The blink hook is asked about each slot as it is drawn, which makes it a way to record the
// order. Returning false keeps every slot visible.
bool RecordOrder(int slot) {
  drawOrder.push_back(slot);
  return false;
}

class Drawing : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    platform::SetFrameSize(64, 48);
    ScreenInfo.gameWidth = 64;
    ScreenInfo.gameHeight = 48;
    Config.lineUp.layoutMode = 1;  // tops at y 0
    // The tables were filled for the wider screen, so they are worked out again for a width of 64.
    ResetSpriteTables();
    for (int i = 0; i < 5; ++i) AddPicture("C" + std::to_string(i), 8, 8, kColours[i]);
    drawOrder.clear();
  }
  static void Frame() {
    platform::ClearFrame();
    DrawSprites();
  }
  // Every sprite of an n-sprite line-up centred at x = 32.
  static void Stack(int n) {
    // One value per sprite selects the table row of that line-up. With the same centre and 8-pixel
    // pictures, all of them cover x 28 to 35, and only the front one can be seen.
    const std::vector<int32_t> centre(static_cast<size_t>(n), 32);
    SetPositionTable(TableForm::X, centre);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("C" + std::to_string(i));
    LineUp(names, -1);
  }
};

struct OrderCase {
  int pattern;
  int count;
  std::vector<int> order;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.pattern << "/" << c.count; }

class Order : public Drawing, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Order, SlotsByPattern) {
  const OrderCase& c = GetParam();
  Flag(S::lineUpPattern) = c.pattern;
  GraphicsUpcalls.blinkHidesSlot = &RecordOrder;
  Stack(c.count);
  Frame();
  EXPECT_EQ(drawOrder, c.order);
  EXPECT_EQ(Pixel(30, 3), kColours[c.order.back()] & 0xFFFFFF);  // the last drawn is in front
}

// Each order reads from back to front. Pattern 0 with five sprites draws 0, 4, 1, 3, 2, which
// leaves the middle slot on top. Pattern 3 reverses the slots, and pattern 4 draws them in slot
// order, as do the out-of-range values 5 and -1.
const OrderCase kOrderCases[] = {
    {0, 1, {0}},
    {0, 2, {0, 1}},
    {1, 2, {1, 0}},
    {3, 2, {1, 0}},
    {4, 2, {0, 1}},
    {0, 3, {0, 2, 1}},
    {1, 3, {2, 1, 0}},
    {2, 3, {0, 1, 2}},
    {3, 3, {2, 1, 0}},
    {4, 3, {0, 1, 2}},
    {0, 4, {0, 3, 1, 2}},
    {1, 4, {0, 3, 2, 1}},
    {2, 4, {0, 3, 1, 2}},
    {3, 4, {3, 2, 1, 0}},
    {4, 4, {0, 1, 2, 3}},
    {0, 5, {0, 4, 1, 3, 2}},
    {1, 5, {0, 4, 3, 2, 1}},
    {2, 5, {0, 4, 1, 2, 3}},
    {3, 5, {4, 3, 2, 1, 0}},
    {4, 5, {0, 1, 2, 3, 4}},
    {5, 5, {0, 1, 2, 3, 4}},
    {-1, 3, {0, 1, 2}},
};

// A minus sign is not allowed in a test name, so the negative pattern is spelt out.
INSTANTIATE_TEST_SUITE_P(Sprites, Order, ::testing::ValuesIn(kOrderCases), [](const auto& c) {
  const int p = c.param.pattern;
  return (p < 0 ? std::string("PatternMinus1") : "Pattern" + std::to_string(p)) + "Count" +
         std::to_string(c.param.count);
});

TEST_F(Drawing, BlinkHidesTheWatchedSlot) {
  GraphicsUpcalls.blinkHidesSlot = [](int slot) { return slot == 0; };
  Stack(1);
  Frame();
  EXPECT_EQ(Pixel(30, 3), 0u);
}

TEST_F(Drawing, MotionOffsetAlphaShakeAndOrigin) {
  Stack(1);                              // C0 (red) at 28..35, 0..7
  Flag(S::MotionX(0)) = 10 * 256 + 255;  // whole pixels only
  Flag(S::MotionY(0)) = 4 * 256;
  Flag(S::MotionAlpha(0)) = 128 * 256;
  ScreenInfo.originX = 1;
  platform::ClearFrame();
  DrawSprites(2, 3);
  // 28 + 10 + 1 + 2 = 41, 0 + 4 + 3 = 7.
  EXPECT_EQ(Pixel(41, 7), 0x800000u);
  EXPECT_EQ(Pixel(40, 7), 0u);
  // The sprite is 8 pixels wide and high, so its far corner is 41 + 7 = 48 and 7 + 7 = 14. Alpha
  // 128 over black turns red 255 into 0x80.
  EXPECT_EQ(Pixel(48, 14), 0x800000u);
  EXPECT_EQ(Pixel(49, 14), 0u);
}

TEST_F(Drawing, SetPartsOverTheBody) {
  AddPicture("PART", 2, 2, 0xFFFFFFFF);
  DefineSets("#RULE_SPR\n#S\nC0\nPART,3,4", SetKind::Sprites);
  LineUp(std::vector<std::string>{"#S"}, -1);  // body at 32 - 4, 0
  Frame();
  EXPECT_EQ(Pixel(28 + 3, 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(28 + 4, 5), 0xFFFFFFu);
  // The part is 2 wide and starts at 28 + 3 = 31, so it ends at 32 and the red body shows again at
  // 33.
  EXPECT_EQ(Pixel(28 + 5, 4), 0xFF0000u);
  EXPECT_EQ(PartCache[static_cast<size_t>(Slot(0).layers[1])].age, kPartDrawnAge);
  EXPECT_EQ(BodyCache[static_cast<size_t>(Slot(0).layers[0])].age, kBodyDrawnAge);
}

TEST_F(Drawing, LostPartIsReloadedAndDrawn) {
  AddPicture("PART", 2, 2, 0xFFFFFFFF);
  DefineSets("#RULE_SPR\n#S\nC0\nPART,3,4", SetKind::Sprites);
  LineUp(std::vector<std::string>{"#S"}, -1);
  CacheEntry& part = PartCache[static_cast<size_t>(Slot(0).layers[1])];
  // The handle goes without the cache knowing, so the entry still looks filled. Drawing fails, is
  // reported, and the picture is loaded again into the same entry in time for this frame.
  platform::DeleteImageHandle(part.image);
  Frame();
  EXPECT_TRUE(Reported(std::string(PictureMessage::kDrawRetry) + "PART"));
  EXPECT_EQ(part.age, kReloadAge);
  EXPECT_EQ(Pixel(28 + 3, 4), 0xFFFFFFu);
}

TEST_F(Drawing, CharacterModeAlphaOffsetAndZoom) {
  PlaceCharacter(9, "C1", 20, 10);  // 16..23, 10..17, centre (20, 14)
  Sprites.slots[9].drawOffsetX = 1;
  SetSlotAlpha(9, 255);
  Frame();
  EXPECT_EQ(Pixel(17, 10), 0x00FF00u);
  EXPECT_EQ(Pixel(16, 10), 0u);
  Sprites.slots[9].drawOffsetX = 0;
  // Character mode takes the alpha from the slot, as a plain 0 to 255 value. Green becomes 255 *
  // 51 / 255 = 51, which is 0x33.
  SetSlotAlpha(9, 51);
  Frame();
  EXPECT_EQ(Pixel(16, 10), 0x003300u);
  SetSlotAlpha(9, 255);
  SetSlotZoom(9, 200);  // 16 x 16 around the centre: 12..27, 6..21
  Frame();
  EXPECT_EQ(Pixel(12, 6), 0x00FF00u);
  EXPECT_EQ(Pixel(27, 21), 0x00FF00u);
  EXPECT_EQ(Pixel(11, 6), 0u);
  EXPECT_EQ(Pixel(28, 21), 0u);
  EXPECT_EQ(Pixel(12, 22), 0u);
}

// A shown body whose cache entry ages out and is reused between two frames
// (more than three body lookups) is still drawn from its own picture.
TEST_F(Drawing, BodyReleasedWhileShownComesBack) {
  PlaceCharacter(0, "C0", 4, 0);
  Frame();
  const size_t first = static_cast<size_t>(Slot(0).layers[0]);
  ASSERT_EQ(BodyCache[first].age, kBodyDrawnAge);
  // Four more body lookups are enough to push C0 out of its cache entry. The centres 22, 32, 42
  // and 52 keep the pictures apart from each other and from slot 0.
  for (int i = 1; i < 5; ++i) PlaceCharacter(i, "C" + std::to_string(i), 12 + 10 * i, 20);
  // This checks the setup: if the entry still held C0, the pixel test below would pass without any
  // picture having been brought back.
  ASSERT_NE(BodyCache[first].name, "C0");  // its entry now holds another picture
  Frame();
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(Pixel(8 + 10 * i, 20), kColours[i] & 0xFFFFFF) << i;
}

TEST_F(Drawing, ClearedCharactersStayGone) {
  PlaceCharacter(0, "C0", 4, 0);
  Frame();
  ClearSprites(0);
  // Placing slot 1 turns character mode on again. Slot 0 must not return with it through the
  // reloading that a shown slot gets.
  PlaceCharacter(1, "C1", 24, 0);
  Frame();
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(20, 0), 0x00FF00u);
}

TEST_F(Drawing, CompositeWhileASetMoves) {
  AddPicture("HALF", 4, 4, 0x80FFFFFF);  // half-transparent white
  DefineSets("#RULE_SPR\n#S\nC0\nHALF,2,2", SetKind::Sprites);
  LineUp(std::vector<std::string>{"#S"}, -1);
  // Statics let the lambda below do without captures. They are set again by hand because they keep
  // their values if the test runs more than once in a process.
  static int composites;
  static uint32_t seen;
  composites = 0;
  seen = 0;
  GraphicsUpcalls.stepFrameInline = [] {
    if (Sprites.slots[0].composite >= 0) ++composites;
    Frame();
    seen = Pixel(28 + 3, 3);
    return 0;
  };
  MoveSprite(MoveKind::Move, 0, 32, 0, 0);
  // A duration of 32 makes two steps, and both frames find a composite in place. It exists only
  // while the set moves, so the slot is back at -1 afterwards.
  EXPECT_EQ(composites, 2);
  EXPECT_EQ(Slot(0).composite, -1);
  // Red under half white, blended as soft images are: ((255 - 128) * old
  // + new * 128) / 256 per colour byte.
  const uint32_t r = (127 * 255 + 255 * 128) / 256, gb = (255 * 128) / 256;
  // With these numbers red comes to 254 and the other two to 127, so the expected pixel is
  // 0xFE7F7F.
  EXPECT_EQ(seen, (r << 16) | (gb << 8) | gb);
}

}  // namespace
}  // namespace orvo::test
