// Set definitions compiled as the game's files are and expanded into the
// set lists; the costume table; loading both files from a script archive.
#include <gtest/gtest.h>

#include "archive/file.h"
#include "archive/packer.h"
#include "graphics/picture_fixture.h"
#include "graphics/sets.h"
#include "platform/files/files.h"
#include "support/test_support.h"

namespace orvo::test {
namespace {

// Turns set definition text into flat lists and checks the lists, the costume table and the
// lookups built on them. DefineSets takes one file's text and fills SpriteSetList or BgSetList
// according to its kind; FindSet then gives the line of a header and SetMembers the lines below
// it. One test hands raw lines straight to the expander, and the last goes the whole way from
// compiled scripts through an archive on disk. The lists and the costume table are shared state,
// so an expectation reads what the latest definitions left there.
struct ExpandCase {
  const char* name;
  const char* source;  // a definition file, lines separated by "\n"
  std::vector<std::string> expected;
};
// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class Expand : public PictureTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(Expand, Lines) {
  DefineSets(GetParam().source, SetKind::Sprites);
  EXPECT_EQ(SpriteSetList.lines, GetParam().expected);
}

// Bodies change slowest and second parts fastest: body A, face 1, parts X and N and second parts Y
// and Z give #KA1XY, #KA1XZ, #KA1NY, #KA1NZ. With a face present, a part without a file adds its
// key to the header but no member line.
const ExpandCase kExpandCases[] = {
    {"FacesWithoutParts",
     "#RULE_SPR\nPREFIX:AY,AY_\n{\nBODY:A,A\nBODY:B,B\nFACE:1,F1\nFACE:2,F2\n}",
     {"#AYA1", "AY_A", "AY_F1", "#AYA2", "AY_A", "AY_F2", "#AYB1", "AY_B", "AY_F1", "#AYB2", "AY_B",
      "AY_F2"}},
    {"CoordinatesOnlyWhenNotZero",
     "#RULE_SPR\nPREFIX:K,K_\n{\nBODY:A,A,0,30\nBODY:B,B,0,0\nFACE:1,F,-4,0\n}",
     {"#KA1", "K_A,0,30", "K_F,-4,0", "#KB1", "K_B", "K_F,-4,0"}},
    {"HexadecimalCoordinates", "#RULE_SPR\n{\nBODY:A,A,$10,2\nFACE:1,F\n}", {"#A1", "A,16,2", "F"}},
    {"PartsAndSecondParts",
     "#RULE_SPR\nPREFIX:K,K_\n{\nBODY:A,A\nFACE:1,F1\nPARTS:X,PX,5,6\nPARTS:N,\n"
     "PARTS2:Y,QY\nPARTS2:Z,\n}",
     {"#KA1XY", "K_A", "K_F1", "K_PX,5,6", "K_QY", "#KA1XZ", "K_A", "K_F1", "K_PX,5,6", "#KA1NY",
      "K_A", "K_F1", "K_QY", "#KA1NZ", "K_A", "K_F1"}},
    {"FacesAndPartsWithoutSecondParts",
     "#RULE_SPR\n{\nBODY:A,A\nFACE:1,F1\nPARTS:X,PX\nPARTS:N,\n}",
     {"#A1X", "A", "F1", "PX", "#A1N", "A", "F1"}},
    {"PartsWithoutFacesKeepAnEmptyFile",
     "#RULE_SPR\nPREFIX:K,K_\n{\nBODY:A,A\nPARTS:X,PX\nPARTS:N,\nPARTS2:Y,QY\n}",
     {"#KAX", "K_A", "K_PX", "#KAN", "K_A", "K_"}},
    {"BodiesAloneMakeNothing", "#RULE_SPR\n{\nBODY:A,A\nBODY:B,B\n}", {}},
    {"PassedLinesAreLeftOut",
     "#RULE_SPR\n#KEEP\nK1\nPASS_START\n#GONE\nG1\n{\nBODY:A,A\nFACE:1,F\n}\nPASS_END\n#LAST\nL1",
     {"#KEEP", "K1", "#LAST", "L1"}},
    {"HandWrittenEntriesAreCopied",
     "#RULE_SPR\n#hand\nbody,10,20\npart\n#END",
     {"#HAND", "BODY,10,20", "PART", "#END"}},
    {"OtherLinesInsideABlockAreIgnored",
     "#RULE_SPR\n{\n#INSIDE\nBODY:A,A\nFACE:1,F\n}",
     {"#A1", "A", "F"}},
    {"SecondFormKeepsTheRuleLine", "#RULE_SPR2\n#S\nS_A", {"#RULE_SPR2", "#S", "S_A"}},
    {"CommentsAreCutByTheCompiler", "#RULE_SPR\n#S ;;note\nS_A//x\n;gone", {"#S ", "S_A"}},
};

// The returned string becomes part of the test name, so case names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sets, Expand, ::testing::ValuesIn(kExpandCases),
                         [](const auto& c) { return std::string(c.param.name); });

using SetsTest = PictureTest;

TEST_F(SetsTest, ExpansionSeesLinesTheCompilerWouldCut) {
  // Lines as another tool might store them: raw case, comments, blanks.
  ExpandSetDefinitions({"#a", "", "x//y", ";c", "{", "body:b,b", "face:1,f", "}"},
                       SetKind::Sprites);
  // The line x//y disappears as a whole here, while the compiler keeps the text in front of the
  // slashes, as with S_A//x in the cases above.
  EXPECT_EQ(SpriteSetList.lines, (std::vector<std::string>{"#A", "#B1", "B", "F"}));
}

TEST_F(SetsTest, CostumeKeysCollectTheirBodyNames) {
  DefineSets(
      "#RULE_SPR\nPREFIX:AY,AY_\n{\nBODY:A,A\nBODY:B,B\nFACE:1,F\n}\n{\nBODY:C,C\nFACE:1,F\n}\n"
      "PREFIX:MI,MI_\n{\nBODY:S,S\nFACE:1,F\n}",
      SetKind::Sprites);
  // The backgrounds must come second: they append to the table the sprite file built, and a sprite
  // file empties it.
  DefineSets("#RULE_BG\n{\nBODY:NOKEY,N\nPARTS:P,P\n}\nPREFIX:RM,RM_\n{\nBODY:D,D\nPARTS:N,N\n}",
             SetKind::Backgrounds);
  ASSERT_EQ(CostumeTable.size(), 3u);
  EXPECT_EQ(CostumeTable[0].key, "AY");
  // Both AY blocks add to one entry, so C from the second block follows A and B.
  EXPECT_EQ(CostumeTable[0].variants, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(CostumeTable[1].variants, (std::vector<std::string>{"S"}));
  // A background block before the file's first PREFIX adds to no key.
  EXPECT_EQ(CostumeTable[2].key, "RM");
  EXPECT_EQ(CostumeTable[2].variants, (std::vector<std::string>{"D"}));
  EXPECT_EQ(BgSetList.lines,
            (std::vector<std::string>{"#NOKEYP", "N", "P", "#RMDN", "RM_D", "RM_N"}));
  // A new sprite file starts the table afresh.
  DefineSets("#RULE_SPR\n#X\nX", SetKind::Sprites);
  EXPECT_TRUE(CostumeTable.empty());
}

TEST_F(SetsTest, FindAndMembers) {
  DefineSets("#RULE_SPR\n#ONE\nA\nB\nC\n#TWO\nD\n#EMPTY\n#THREE\nE", SetKind::Sprites);
  // The result is a line index into the list, header included, and the case of the name does not
  // matter.
  EXPECT_EQ(FindSet(SpriteSetList, "#one"), 0);
  EXPECT_EQ(FindSet(SpriteSetList, "#FOUR"), -1);
  EXPECT_EQ(FindSet(SpriteSetList, ""), -1);
  EXPECT_EQ(SetMembers(SpriteSetList, 0, 7), (std::vector<std::string_view>{"A", "B", "C"}));
  EXPECT_EQ(SetMembers(SpriteSetList, 0, 2), (std::vector<std::string_view>{"A", "B"}));
  // The next header ends a set, so #EMPTY, directly followed by #THREE, has no members.
  EXPECT_TRUE(SetMembers(SpriteSetList, FindSet(SpriteSetList, "#EMPTY"), 7).empty());
  EXPECT_EQ(SetMembers(SpriteSetList, FindSet(SpriteSetList, "#THREE"), 7),
            (std::vector<std::string_view>{"E"}));
  // A failed FindSet can be passed straight on, since -1 yields no members.
  EXPECT_TRUE(SetMembers(SpriteSetList, -1, 7).empty());
}

// The start-up step over a real script archive: both files compiled, packed
// and loaded into slot 1 by the loader.
TEST_F(SetsTest, LoadedFromTheScriptArchive) {
  const auto dir = ScratchDir();
  // LoadCatalogs takes no path, so the game folder must point at the scratch directory before it
  // runs.
  platform::SetGameFolder(dir);
  std::vector<PackEntry> entries;
  for (const auto& [name, source] : std::vector<std::pair<std::string, std::string>>{
           {"_SPRSET", "#RULE_SPR2\nPREFIX:AY,AY_\n{\nBODY:A,A\nFACE:1,F\n}\n#END\n#AFTER\nX"},
           {"_BGSET", "#RULE_BG\n#ROOM\nROOM_BASE\nROOM_LAMP,4,5"},
           {"MAIN", "hello"}}) {
    PackEntry e;
    e.name = name;
    e.data = CompileScript(name, source, {}, {}).image;
    entries.push_back(std::move(e));
  }
  std::string error;
  ASSERT_TRUE(WriteScriptArchive(dir / "ov_scr.ovd", entries, &error)) << error;
  ASSERT_TRUE(LoadCatalogs());
  std::vector<std::string> logged;
  // A lambda without captures cannot reach the local vector, but it can use a static pointer. The
  // pointer is assigned separately because a static is initialised only once.
  static std::vector<std::string>* log = nullptr;
  log = &logged;
  LoadSpriteAndBackgroundSets([](std::string_view line) { log->emplace_back(line); });
  EXPECT_EQ(logged, (std::vector<std::string>{" _SPRSET", " _BGSET"}));
  // The names leave out the kept #RULE_SPR2 line and stop at #END, although the list itself holds
  // both and what follows.
  EXPECT_EQ(SpriteSetNames, (std::vector<std::string>{"#AYA1"}));
  EXPECT_EQ(BgSetNames, (std::vector<std::string>{"#ROOM"}));
  EXPECT_EQ(FindSet(BgSetList, "#ROOM"), 0);
  EXPECT_EQ(ImageExists("#aya1"), 1);
  EXPECT_EQ(ImageExists("#ROOM"), 1);
  EXPECT_EQ(ImageExists("#NONE"), 0);
  EXPECT_EQ(ImageExists("#AFTER"), 1);  // the list goes on past "#END"

  // Without the files the lists stay empty, and nothing is reported.
  entries.resize(1);
  // The remaining entry still holds the sprite definitions; only its name changes, which is enough
  // for the loader not to find them.
  entries[0].name = "MAIN";
  ASSERT_TRUE(WriteScriptArchive(dir / "ov_scr.ovd", entries, &error)) << error;
  ASSERT_TRUE(LoadCatalogs());
  // Both lists are still filled from the first load, so finding them empty afterwards shows that
  // loading clears them even when there is nothing to read.
  LoadSpriteAndBackgroundSets();
  EXPECT_TRUE(SpriteSetList.lines.empty());
  EXPECT_TRUE(BgSetList.lines.empty());
  EXPECT_EQ(ImageExists("#ROOM"), 0);
  EXPECT_TRUE(ScriptErrors().empty()) << Errors();
}

}  // namespace
}  // namespace orvo::test
