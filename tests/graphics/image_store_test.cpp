// The image store's budget and eviction, the colour filter and negative,
// the three aging caches and the costume substitution.
#include <gtest/gtest.h>

#include "graphics/image_store.h"
#include "graphics/picture_fixture.h"

namespace orvo::test {
namespace {

using ImageStoreTest = PictureTest;

// Loads for what the load does to the store and the caches.
void Load(const std::string& name) { (void)LoadStoreImage(name); }
// Done for its side effects: a lookup takes one from the age of the other bodies and may free an
// entry. The index it returns is dropped.
void Look(const std::string& name) { (void)BodyLookup(name); }

// Names in storage order, entry 0 first, so a comparison checks where each picture sits as well as
// which ones are held.
std::vector<std::string> StoreNames() {
  std::vector<std::string> names;
  for (int i = 0; i < ImageStore.count; ++i) names.push_back(ImageStore.entries[i].name);
  return names;
}

TEST_F(ImageStoreTest, FoundAgainByNameInAnyCase) {
  AddPicture("A", 16, 8, 0xFF102030);
  // Added as "A", asked for as "a": the second call must return the same handle without a second
  // load.
  const StoreImage first = LoadStoreImage("a");
  ASSERT_GE(first.softImage, 0);
  EXPECT_EQ(first.width, 16);
  EXPECT_EQ(first.height, 8);
  const StoreImage again = LoadStoreImage("A");
  EXPECT_EQ(again.softImage, first.softImage);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(ImageStore.count, 1);
  EXPECT_EQ(ImageStore.totalKb, 0);  // 16 x 8 x 4 bytes is below one KB
}

TEST_F(ImageStoreTest, MissingPictureIsReportedByName) {
  EXPECT_EQ(LoadStoreImage("NOPE").softImage, -1);
  EXPECT_TRUE(Reported(MissingPictureMessage("NOPE")));
  EXPECT_EQ(ImageStore.count, 0);
}

// 800 x 600 pictures are 1875 KB. Room is made before a load while the
// total is above the budget, so the store holds the budget's worth and one.
TEST_F(ImageStoreTest, ReducedBudgetEvictsTheOldestAndShiftsDown) {
  // Eleven pictures fit because the total is checked before a load: at the eleventh it is 10 x
  // 1875 = 18750 KB, not yet above the budget. Before P11 it is 20625 KB, so P0 goes first.
  ImageStore.reducedMemory = true;
  for (int i = 0; i < 12; ++i) AddPicture("P" + std::to_string(i), 800, 600, 0xFF000000);
  for (int i = 0; i < 11; ++i) Load("P" + std::to_string(i));
  EXPECT_EQ(ImageStore.count, 11);
  EXPECT_EQ(ImageStore.totalKb, 11 * 1875);
  Load("P11");
  EXPECT_EQ(StoreNames(), (std::vector<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8",
                                                    "P9", "P10", "P11"}));
  EXPECT_EQ(ImageStore.totalKb, 11 * 1875);
  // Eviction moves the write position down along with the entries: 11 becomes 10, and storing P11
  // makes it 11 again.
  EXPECT_EQ(ImageStore.next, 11);

  // 21 pictures are 39375 KB, still within the budget, so a 22nd is let in. At 41250 KB each
  // further load first evicts one.
  ImageStore.reducedMemory = false;  // 40000 KB: 22 of them
  for (int i = 0; i < 30; ++i) {
    AddPicture("Q" + std::to_string(i), 800, 600, 0);
    Load("Q" + std::to_string(i));
  }
  EXPECT_EQ(ImageStore.count, 22);
  // The total may pass the budget by the picture loaded last, so that one is taken off before
  // comparing.
  EXPECT_LE(ImageStore.totalKb - 1875, kStoreBudgetKb);
}

// Fifty entries: the fifty-first load takes the place of the oldest; from
// then on loads overwrite the entries in turn.
TEST_F(ImageStoreTest, FiftyEntriesThenLoadsGoRoundTheStore) {
  // Pictures of one pixel add 0 KB, which keeps the budget out of play and leaves the entry count
  // as the only limit.
  for (int i = 0; i < 53; ++i) AddPicture("T" + std::to_string(i), 1, 1, 0xFF000000);
  for (int i = 0; i < 50; ++i) Load("T" + std::to_string(i));
  EXPECT_EQ(ImageStore.count, 50);
  // The write position has wrapped to the start, though nothing has been overwritten yet.
  EXPECT_EQ(ImageStore.next, 0);
  // This load costs two pictures. T0 is evicted and the rest shift down, which puts T1 in entry 0;
  // T50 is then written at position 0, over T1. The count drops to 49 and stays there, since an
  // overwrite adds no entry.
  Load("T50");
  EXPECT_EQ(ImageStore.count, 49);
  EXPECT_EQ(ImageStore.entries[0].name, "T50");
  EXPECT_EQ(ImageStore.entries[1].name, "T2");
  Load("T51");
  EXPECT_EQ(ImageStore.entries[1].name, "T51");
  EXPECT_EQ(ImageStore.count, 49);
  const int before = loads;
  // T49 moved from entry 49 to 48 in the shift, and the overwriting has only reached entry 1.
  Load("T49");  // still there
  EXPECT_EQ(loads, before);
  Load("T1");  // gone
  EXPECT_EQ(loads, before + 1);
}

// The top byte of the filter picks the kind (0 tinted grey, 1 multiply) and the lower three bytes
// are the red, green and blue factors. A filter of 0 means none. Pixels are alpha, red, green,
// blue from the top byte down, and alpha passes through unchanged.
struct FilterCase {
  const char* name;
  int32_t filter, negative;
  uint32_t in, out;
};
// GoogleTest finds this by argument lookup and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class Filter : public PictureTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filter, PixelsAndName) {
  const FilterCase& c = GetParam();
  AddPicture("A", 2, 1, c.in);
  // Both settings must be in place before the load, because the pixels are converted as the
  // picture enters the store.
  SystemFlags[S::colourFilter] = c.filter;
  SystemFlags[S::colourNegative] = c.negative;
  const StoreImage image = LoadStoreImage("A");
  ASSERT_GE(image.softImage, 0);
  // Reads the second of the two pixels, so a conversion that stops after the first one fails.
  EXPECT_EQ(platform::GetSoftImage(image.softImage)->at(1, 0), c.out);
  // The rename follows the settings being non-zero, not a change in the pixels: an unknown kind or
  // a negative value of 2 renames too.
  const bool renamed = c.filter != 0 || c.negative != 0;
  EXPECT_EQ(ImageStore.entries[0].name, renamed ? std::string(kFilteredName) : "A");
  Load("A");
  EXPECT_EQ(loads, renamed ? 2 : 1);  // a filtered picture is never found again
}

// Multiply works per channel: 0x80 * 0x80 / 256 = 0x40, 0x40 * 0x40 / 256 = 0x10, 0x20 * 0x20 /
// 256 = 0x04. FilterThenNegative fixes the order: 0x80 is halved to 0x40, then inverted to 0xBF;
// the other way round would give 0x3F.
const FilterCase kFilterCases[] = {
    // Tinted grey: g = (30 + 60 + 90) / 3 = 60; blue and red 60 * 255 / 256
    // = 59, green 60 * 128 / 256 = 30.
    {"TintedGrey", 0x00FF80FF, 0, 0x805A3C1E, 0x803B1E3B},
    {"Multiply", 0x01804020, 0, 0xFF804020, 0xFF401004},
    {"UnknownKindOnlyRenames", 0x05804020, 0, 0xFF804020, 0xFF804020},
    {"Negative", 0, 1, 0x7F102030, 0x7FEFDFCF},
    {"NegativeBitClearOnlyRenames", 0, 2, 0x7F102030, 0x7F102030},
    {"FilterThenNegative", 0x01808080, 1, 0xFF804020, 0xFFBFDFEF},
    {"None", 0, 0, 0xFF804020, 0xFF804020},
};

INSTANTIATE_TEST_SUITE_P(ImageStore, Filter, ::testing::ValuesIn(kFilterCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ImageStoreTest, ChangingTheFilterEmptiesStoreAndCaches) {
  AddPicture("A", 4, 4, 0xFFFFFFFF);
  AddPicture("B", 4, 4, 0xFFFFFFFF);
  // Each of the three caches gets an entry under the old colours, so the checks below have
  // something to see emptied.
  ASSERT_EQ(BodyLookup("A"), 0);
  ASSERT_EQ(PartLookup("B"), 0);
  ASSERT_EQ(BgPartLookup("A"), 0);
  SystemFlags[S::colourFilter] = 0x01808080;
  EXPECT_TRUE(ColourSettingsChanged());
  Load("B");
  // B was in the store before the change. A count of one shows that the old B went with A and only
  // the newly filtered copy is held.
  EXPECT_EQ(ImageStore.count, 1);
  EXPECT_EQ(ImageStore.entries[0].name, kFilteredName);
  EXPECT_EQ(BodyCache[0].age, 0);
  EXPECT_EQ(BodyCache[0].image, -1);
  EXPECT_EQ(PartCache[0].age, 0);
  EXPECT_EQ(BgPartCache[0].name, "");
  EXPECT_FALSE(ColourSettingsChanged());
}

TEST_F(ImageStoreTest, EmptyNameEmptiesTheStore) {
  AddPicture("A", 4, 4, 0);
  // The handle is kept to show that emptying the store also releases the soft image, not just the
  // entry.
  const int handle = LoadStoreImage("A").softImage;
  EXPECT_EQ(LoadStoreImage("").softImage, -1);
  EXPECT_EQ(ImageStore.count, 0);
  EXPECT_EQ(platform::GetSoftImage(handle), nullptr);
}

// A body loaded and never drawn survives nine further lookups and goes at
// the tenth.
TEST_F(ImageStoreTest, BodyAgesOutAfterTenLookups) {
  for (int i = 0; i <= 10; ++i) AddPicture("B" + std::to_string(i), 2, 2, 0xFF000000);
  ASSERT_EQ(BodyLookup("B0"), 0);
  const int image = BodyCache[0].image;
  // Each lookup of another name takes one off B0's age, from 10 after its load down to 1.
  for (int i = 1; i <= 9; ++i) Look("B" + std::to_string(i));
  EXPECT_EQ(BodyCache[0].age, 1);
  EXPECT_EQ(BodyCache[0].name, "B0");
  // Index 0 serves B0 and then B10, so the index alone can't tell them apart; the generation can.
  const uint32_t generation = BodyCache[0].generation;
  Look("B10");
  // B10 takes the first entry of the lowest age: B0's, just freed.
  EXPECT_EQ(BodyCache[0].name, "B10");
  EXPECT_NE(BodyCache[0].generation, generation);
  int w, h;
  EXPECT_FALSE(platform::ImageHandleSize(image, &w, &h));
}

TEST_F(ImageStoreTest, HitsRefreshTheAge) {
  AddPicture("A", 2, 2, 0);
  AddPicture("B", 2, 2, 0);
  ASSERT_EQ(BgPartLookup("A"), 0);
  ASSERT_EQ(BgPartLookup("B"), 1);
  // The hit restores entry 0 to the full age, while B, loaded one lookup earlier, loses one.
  EXPECT_EQ(BgPartLookup("a"), 0);
  EXPECT_EQ(BgPartCache[0].age, kBgPartAge);
  EXPECT_EQ(BgPartCache[1].age, kBgPartAge - 1);
  EXPECT_EQ(BgPartLookup("MISSING"), -1);
  EXPECT_TRUE(Reported(MissingPictureMessage("MISSING")));
  // An empty name empties this cache, as it does the store, and still returns -1.
  EXPECT_EQ(BgPartLookup(""), -1);
  for (const CacheEntry& e : BgPartCache) EXPECT_EQ(e.age, 0);
}

TEST_F(ImageStoreTest, PartCacheTakesTheFirstFreeEntryAndAgesToZero) {
  for (int i = 0; i < 40; ++i) AddPicture("P" + std::to_string(i), 1, 1, 0);
  // Entries 0 to 38 fill in order. P0 sees 38 further lookups and is left with an age of 1.
  for (int i = 0; i < 39; ++i) ASSERT_EQ(PartLookup("P" + std::to_string(i)), i);
  EXPECT_EQ(PartCache[0].age, 1);
  // Aging comes before the search for a free entry, otherwise P0 would still hold entry 0 here.
  EXPECT_EQ(PartLookup("P39"), 0);  // P0 aged out and was the first free
  EXPECT_EQ(PartCache[0].age, kPartAge);
}

TEST_F(ImageStoreTest, PartCacheWithoutFreeEntryIsADesignFault) {
  AddPicture("P", 1, 1, 0);
  // An entry is free at age 0. With 5 everywhere, one lookup's aging can't free any.
  for (CacheEntry& e : PartCache) e.age = 5;
  EXPECT_EQ(PartLookup("P"), -1);
  EXPECT_TRUE(Reported(PictureMessage::kDesignFault));
}

TEST_F(ImageStoreTest, ReloadAfterAFailedDraw) {
  AddPicture("P", 3, 2, 0xFF00FF00);
  const int part = PartLookup("P");
  ASSERT_GE(part, 0);
  CacheEntry& e = PartCache[static_cast<size_t>(part)];
  platform::DeleteImageHandle(e.image);  // as if the platform lost it
  ASSERT_TRUE(ReloadCacheEntry(e));
  EXPECT_TRUE(Reported(std::string(PictureMessage::kDrawRetry) + "P"));
  EXPECT_EQ(e.age, kReloadAge);
  int w = 0, h = 0;
  EXPECT_TRUE(platform::ImageHandleSize(e.image, &w, &h));
  EXPECT_EQ(w, 3);
  // An entry without a name has nothing to load from, so the reload returns false.
  CacheEntry unnamed;
  EXPECT_FALSE(ReloadCacheEntry(unnamed));
}

// Selectors count from one: 1 picks a key's first variant, 2 its second. 0 or no selector leaves
// the variant as written.
struct SubstituteCase {
  const char* name;
  std::vector<int32_t> selectors;  // S700..
  const char* in;
  const char* out;
};
void PrintTo(const SubstituteCase& c, std::ostream* os) { *os << c.name; }

class Substitute : public PictureTest, public ::testing::WithParamInterface<SubstituteCase> {};

TEST_P(Substitute, Name) {
  // Keys take selectors in the order they are defined: AY reads S700 and MI the one after it. The
  // variants are the BODY letters, A and B for AY, S and W for MI.
  DefineSets(
      "#RULE_SPR\nPREFIX:AY,AY_\n{\nBODY:A,A\nBODY:B,B\nFACE:1,F\n}\n"
      "PREFIX:MI,MI_\n{\nBODY:S,S\nBODY:W,W\nPARTS:A,P\n}",
      SetKind::Sprites);
  const SubstituteCase& c = GetParam();
  for (size_t i = 0; i < c.selectors.size(); ++i)
    SystemFlags[S::CostumeSelector(i)] = c.selectors[i];
  EXPECT_EQ(SubstituteName(c.in), c.out);
}

// Only the letter right after the key is replaced: with selector 1, #AYBA turns its B into A and
// keeps the last A. A letter that is no variant, such as Z, stays.
const SubstituteCase kSubstituteCases[] = {
    {"SelectorTwo", {2}, "#AYA1", "#AYB1"},
    {"SelectorOneGivesTheFirstVariant", {1}, "#AYB1", "#AYA1"},
    {"NoSelectorUpperCases", {}, "#aya1", "#AYA1"},
    {"PlainFileNames", {2}, "ay_a_smile", "AY_A_SMILE"},
    {"KeyAbsent", {2}, "#XXA1", "#XXA1"},
    {"NoVariantAfterTheKey", {2}, "#AYZ1", "#AYZ1"},
    {"FirstSelectedKeyInTheName", {0, 2}, "#MIS1", "#MIW1"},
    {"FaceNamedLikeAVariantStays", {1}, "#AYBA", "#AYAA"},
    {"Empty", {2}, "", ""},
};

INSTANTIATE_TEST_SUITE_P(ImageStore, Substitute, ::testing::ValuesIn(kSubstituteCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(ImageStoreTest, SelectorWithoutSuchVariantIsReported) {
  DefineSets("#RULE_SPR\nPREFIX:AY,AY_\n{\nBODY:A,A\nFACE:1,F\n}", SetKind::Sprites);
  // Only one BODY variant exists, so selector 3 points past the list: the name comes back
  // unchanged and the report names the flag.
  SystemFlags[S::CostumeSelector(0)] = 3;
  EXPECT_EQ(SubstituteName("#AYA1"), "#AYA1");
  EXPECT_TRUE(Reported("S700"));
}

}  // namespace
}  // namespace orvo::test
