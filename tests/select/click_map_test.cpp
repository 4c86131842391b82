// The click map's definition file: finding a map, hot-spot lines that
// follow the block's branches (hidden ones skipped, or shown disabled in
// type 3), clicks, and definitions that are wrong in every way a file can
// be.
#include "select/click_map.h"

#include <gtest/gtest.h>

#include <map>

#include "select_fixture.h"

namespace orvo::test {
namespace {

// "_MAP" served from memory: the definition lines as the compiler stores
// them (upper-cased, the section line first).
std::vector<std::string> MapLines;

bool ServeMap(std::string_view name, int slot) {
  if (name != "_MAP" || MapLines.empty()) return false;
  ScriptSlots[static_cast<size_t>(slot)].strings = MapLines;
  return true;
}

class ClickMaps : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    ScriptUpcalls.loadScript = &ServeMap;
    MapLines = {"#RULE_MAP_OLD", ":OTHER", "1,1,2,2", ":TOWN"};
  }
  void TearDown() override { ScriptUpcalls.loadScript = nullptr; }
  static void Open(const std::vector<std::string>& lines, const std::vector<Branch>& branches,
                   uint32_t cancelBody = 0) {
    MapLines.insert(MapLines.end(), lines.begin(), lines.end());
    MapLines.push_back(":LAST");
    OpenBlock(branches, cancelBody);
    OpenClickMap("town");
  }
  static const HotSpot& Spot(int i) { return HotSpots.spots[static_cast<size_t>(i)]; }
};

TEST_F(ClickMaps, SpotsFollowTheVisibleBranches) {
  Open({"TYPE,0", "*,10,10,110,60", "0,10,100,110,150,300,400", "", "0,10,200,110,250"},
       {{"A"}, {"B", false}, {"C"}});
  ASSERT_EQ(GameState.gameMode, GameMode::ClickMap);
  ASSERT_EQ(HotSpots.count, 2);  // the line of hidden B is skipped
  EXPECT_EQ(Spot(0).top, 10);
  EXPECT_EQ(Spot(0).sourceX, 10);  // source defaults to the spot's corner
  EXPECT_TRUE(ClickMap.spots[0].slowFade);
  EXPECT_EQ(Spot(1).top, 200);
  EXPECT_EQ(Spot(1).branch, 1);
  // No base picture: the scene shows behind the spots.
  EXPECT_TRUE(ClickMapShowsScene());
  PointAt(50, 220);
  MoveOverClickMap();
  EXPECT_EQ(HotSpots.hovered, 2);
  (void)PressOnClickMap(1);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(ScriptSlots[0].pc, BodyOf(2));
  EXPECT_EQ(HotSpots.count, 0);
}

TEST_F(ClickMaps, TypeThreeShowsHiddenBranchesDisabled) {
  Open({"TYPE,3", "10,10,N1,H1,C1,D1", "10,100,N2,H2,C2,D2", "10,200,N3,H3,C3,D3"},
       {{"A"}, {"B", false}, {"C"}});
  ASSERT_EQ(HotSpots.count, 3);
  EXPECT_EQ(Spot(0).branch, 0);
  EXPECT_EQ(Spot(1).branch, -1);
  EXPECT_EQ(Spot(2).branch, 1);
  // Pictures that are missing are reported; the spots stay.
  EXPECT_FALSE(ScriptErrors().empty());
  ClickMap.spots[1] = {};
  HotSpots.spots[1].right = 1000;  // a disabled spot never takes the pointer
  HotSpots.spots[1].bottom = 1000;
  PointAt(20, 110);
  MoveOverClickMap();
  EXPECT_EQ(HotSpots.hovered, 0);
}

TEST_F(ClickMaps, RightClickTakesCancelAndNothingLightsTheScene) {
  Open({"TYPE,0", "0,10,10,110,60"}, {{"A"}}, 444);
  (void)PressOnClickMap(2);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(ScriptSlots[0].pc, 444u);
  EXPECT_EQ(BranchBlock.cancelTarget, 0u);
}

TEST_F(ClickMaps, MissingMapIsReportedAndTheBlockLeft) {
  Open({"0,1,1,5,5"}, {{"A"}});
  ClearScriptErrors();
  GameState.gameMode = GameMode::Script;
  ScriptSlots[0].pc = kOnSelect;
  OpenClickMap("harbour");
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
  EXPECT_EQ(ScriptSlots[0].pc, kBlockEnd);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_NE(ScriptErrors()[0].find("CMAP HARBOUR\x82\xAA\x82\xC8\x82\xA2"), std::string::npos)
      << ScriptErrors()[0];
  // No "_MAP" at all reads the same.
  MapLines.clear();
  OpenBlock({{"A"}});
  ScriptSlots[0].pc = kOnSelect;
  OpenClickMap("town");
  EXPECT_EQ(ScriptSlots[0].pc, kBlockEnd);
  EXPECT_EQ(ScriptErrors().size(), 2u);
}

struct GraCase {
  const char* name;
  std::vector<std::string> lines;
  int32_t transition;
};

class MapTransitions : public ClickMaps, public ::testing::WithParamInterface<GraCase> {};

// Where the "GRA:" line keeps the map's transition, by map type.
TEST_P(MapTransitions, ReadByType) {
  Open(GetParam().lines, {{"A"}});
  ASSERT_EQ(GameState.gameMode, GameMode::ClickMap);
  EXPECT_EQ(ClickMap.transition, GetParam().transition);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MapTransitions,
    ::testing::Values(GraCase{"defaultOne", {"TYPE,0", "GRA:B,H", "0,1,1,5,5"}, 1},
                      GraCase{"numberInThirdField", {"GRA:B,H,5", "0,1,1,5,5"}, 5},
                      GraCase{"fourthFieldAfterThirdPicture", {"GRA:B,H,T,7"}, 7},
                      GraCase{"fourthFieldZeroKeepsThird", {"TYPE,1", "GRA:B,H,5,0"}, 5},
                      GraCase{"typeTwoZeroMeansFour", {"TYPE,2", "GRA:B,H,T,F,0"}, 4},
                      GraCase{"typeTwoFifthField", {"TYPE,2", "GRA:B,H,T,,6"}, 6},
                      GraCase{"typeThreeSecondField", {"TYPE,3", "GRA:B,9", "1,1,N,H,C,D"}, 9},
                      GraCase{"typeFourSecondField", {"TYPE,4", "GRA:B,3"}, 3}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ClickMaps, TypeTwoFlagFadesEverySpotSlowly) {
  Open({"TYPE,2", "1,1,5,5", "GRA:B,H,T,XFY", "9,9,20,20"}, {{"A"}, {"B"}});
  ASSERT_EQ(HotSpots.count, 2);
  EXPECT_TRUE(ClickMap.spots[0].slowFade);
  EXPECT_TRUE(ClickMap.spots[1].slowFade);
  EXPECT_EQ(Spot(1).sourceX, 9);
}

// A spot lit by the pointer fades out once the pointer leaves it: by one
// level a frame when it fades slowly, else at once.
TEST_F(ClickMaps, LeftSpotsFadeBySlowFlag) {
  Open({"TYPE,0", "*,0,0,50,50", "0,100,0,150,50"}, {{"A"}, {"B"}});
  ASSERT_EQ(HotSpots.count, 2);
  for (int spot : {0, 1}) {
    PointAt(Spot(spot).left + 1, 1);
    MoveOverClickMap();
    DrawClickMap();
  }
  EXPECT_EQ(ClickMap.fadeLevels[0], 15);  // lowered in the frame spot 1 was hovered
  EXPECT_EQ(ClickMap.fadeLevels[1], 16);
  PointAt(300, 300);
  MoveOverClickMap();
  DrawClickMap();
  EXPECT_EQ(ClickMap.fadeLevels[0], 14);
  EXPECT_EQ(ClickMap.fadeLevels[1], 0);
  DrawClickMap();
  EXPECT_EQ(ClickMap.fadeLevels[0], 13);
}

struct BadMap {
  const char* name;
  std::vector<std::string> lines;
};

class BrokenMaps : public ClickMaps, public ::testing::WithParamInterface<BadMap> {};

// Whatever the file says, the screen opens or is reported, stays in its
// tables, draws, and a click leaves it.
TEST_P(BrokenMaps, NeitherCrashNorHang) {
  std::vector<Branch> many(kMaxBranches, Branch{"X"});
  Open(GetParam().lines, many, 123);
  EXPECT_LE(HotSpots.count, kMaxHotSpots);
  for (int i = 0; i < 3; ++i) DrawClickMap();
  PointAt(0, 0);
  MoveOverClickMap();
  (void)PressOnClickMap(2);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
}

std::vector<std::string> Lines(int n, const std::string& line) {
  return std::vector<std::string>(static_cast<size_t>(n), line);
}

INSTANTIATE_TEST_SUITE_P(
    ClickMaps, BrokenMaps,
    ::testing::Values(BadMap{"empty", {}}, BadMap{"typeOutOfRange", {"TYPE,99", "1,2,3,4"}},
                      BadMap{"negativeType", {"TYPE,-5", "1,2,3,4"}},
                      BadMap{"hugeNumbers", {"99999999999,-99999999999,$FFFFFFFF,2147483647"}},
                      BadMap{"moreSpotsThanTheTable", Lines(50, "0,0,0,10,10")},
                      BadMap{"partsOutOfRange",
                             {"TYPE,1", "GPARTS,B,P1", "0,0,99,0,0,-3", "0,0,1,0,0,30"}},
                      BadMap{"tooManyParts", {"TYPE,1", "GPARTS" + std::string(40 * 3, ',') + "A"}},
                      BadMap{"graWithoutFields", {"GRA:", "TYPE,2", "GRA:", "OBJ:", "OBJ:V1=,,,"}},
                      BadMap{"brokenCondition", {"OBJ:)(((,PIC,1,1", "OBJ:V99999=1,PIC,1,1"}},
                      BadMap{"typeFourHasNoSpots", {"TYPE,4", "1,2,3,4", "GRA:BASE,7"}},
                      BadMap{"invertedRectangles", {"0,100,100,10,10", "0,-50,-50,-60,-60"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace orvo::test
