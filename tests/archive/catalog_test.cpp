// Catalog parsing and LoadCatalogs: the edge cases of the archive layout.
#include <gtest/gtest.h>

#include "archive/file.h"
#include "archive/fixtures.h"
#include "archive/packed_image.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/files/settings_store.h"
#include "script/image/image.h"
#include "support/test_support.h"

namespace orvo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FixtureEntry;
using test::MakeArchive;

// `tail` is the number of bytes that follow the name field in each entry: 12 in script archives,
// which carry a read-flag base, and 8 in the others. The verdict comes back through `ok`, so a
// test can look at the catalog and the verdict separately.
platform::OvCatalog Parse(const Bytes& file, size_t tail, bool* ok, std::string* error) {
  platform::OvCatalog catalog;
  *ok = platform::ParseOvCatalog(file, tail, file.size(), &catalog, error);
  return catalog;
}

// --- The parser -------------------------------------------------------------

TEST(OvCatalog, ReadsNamesLengthsOffsetsAndLineBases) {
  // The longest name sets the entry size: 6 characters, a NUL and 12 tail bytes make 19. The data
  // starts after the 16-byte header and two entries, at 54, and the second entry's data follows
  // three bytes later at 57.
  const Bytes file = MakeArchive("OVN0", {{"A", {1, 2, 3}, 7}, {"LONGER", {4}, -1}}, 12);
  bool ok;
  std::string error;
  const auto c = Parse(file, 12, &ok, &error);
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(c.entries.size(), 2u);
  EXPECT_EQ(c.header.entrySize, 6 + 1 + 12);
  EXPECT_EQ(c.entries[0].name, "A");
  EXPECT_EQ(c.entries[0].length, 3u);
  EXPECT_EQ(c.entries[0].offset, 16u + 2 * 19);
  EXPECT_EQ(c.entries[0].readFlagBase, 7);
  EXPECT_EQ(c.entries[1].name, "LONGER");
  EXPECT_EQ(c.entries[1].offset, 16u + 2 * 19 + 3);
  EXPECT_EQ(c.entries[1].readFlagBase, -1);
}

// Header fields that describe no entries; `name` becomes the test's suffix.
struct EmptyCase {
  const char* name;
  uint16_t entrySize, entryCount;
};

class OvCatalogEmpty : public ::testing::TestWithParam<EmptyCase> {};

// The file is a bare 16-byte header, so the count of 5 in the SizeZero case has nothing behind it.
// An entry size of 0 must make the catalog empty before the count is used. The first four bytes
// are zero too, which shows that the parser leaves the header mark to its caller.
TEST_P(OvCatalogEmpty, IsAValidEmptyCatalog) {
  Bytes file(16, 0);
  test::PutLe16(file, 4, GetParam().entrySize);
  test::PutLe16(file, 6, GetParam().entryCount);
  bool ok;
  std::string error;
  EXPECT_TRUE(Parse(file, 8, &ok, &error).entries.empty());
  EXPECT_TRUE(ok) << error;
}

INSTANTIATE_TEST_SUITE_P(Sizes, OvCatalogEmpty,
                         ::testing::Values(EmptyCase{"SizeZero", 0, 5},
                                           EmptyCase{"CountZero", 20, 0}, EmptyCase{"Both", 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// One byte short of the 16-byte header.
TEST(OvCatalog, TruncatedHeaderIsRefused) {
  bool ok;
  std::string error;
  Parse(Bytes(15, 0), 8, &ok, &error);
  EXPECT_FALSE(ok);
}

// An entry has to be larger than its tail. With a tail of 8, a size of 9 leaves one byte for the
// name and passes, while a size of 8 leaves none and fails the whole catalog.
TEST(OvCatalog, EntrySizeMustLeaveRoomForAName) {
  for (size_t tail : {size_t{8}, size_t{12}}) {
    bool ok;
    std::string error;
    // S = T + 1: a one-byte name field, accepted.
    Bytes file = MakeArchive("OVN0", {{"A", {9}}}, tail, tail + 1);
    auto c = Parse(file, tail, &ok, &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].name, "A");  // no NUL inside the field: the whole field
    // S = T: refused as a whole.
    file = MakeArchive("OVN0", {{"", {9}}}, tail, tail);
    Parse(file, tail, &ok, &error);
    EXPECT_FALSE(ok) << "tail " << tail;
  }
}

TEST(OvCatalog, NameWithoutNulTakesTheWholeField) {
  // An entry size of 12 leaves exactly four bytes for "ABCD" and no room for a NUL. A reader that
  // searched for the NUL beyond the field would take bytes of the tail into the name.
  Bytes file = MakeArchive("OVN1", {{"ABCD", {1}}}, 8, 4 + 8);
  bool ok;
  std::string error;
  auto c = Parse(file, 8, &ok, &error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(c.entries[0].name, "ABCD");
}

TEST(OvCatalog, CatalogEndingExactlyAtTheFileEndPasses) {
  // Two entries with empty data: the file is header + catalog and nothing more;
  // each entry's offset is the file size and its length 0.
  Bytes file = MakeArchive("OVN1", {{"A", {}}, {"B", {}}}, 8);
  // Each entry is 2 + 8 bytes, so the file is 16 + 20 = 36 bytes long and both offsets are 36. At
  // 35 bytes the last entry is cut, and the catalog is refused.
  bool ok;
  std::string error;
  auto c = Parse(file, 8, &ok, &error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(c.entries.size(), 2u);
  EXPECT_EQ(c.entries[1].offset, file.size());
  // One byte short: the catalog passes the end of the file.
  file.pop_back();
  Parse(file, 8, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("passes the end"), std::string::npos) << error;
}

// An entry is kept when offset + length does not pass the file size, here 16 + 3 * 10 + 6 = 52. So
// 51+1 and 52+0 are kept, and 51+2 and 53+0 are skipped.
TEST(OvCatalog, EntryEndingExactlyAtTheFileEndPassesOneMoreIsSkipped) {
  const Bytes base = MakeArchive("OVN1", {{"A", {1, 2}}, {"B", {3, 4, 5}}, {"C", {6}}}, 8);
  const uint32_t end = static_cast<uint32_t>(base.size());
  struct Case {
    uint32_t offset, length;
    bool kept;
  };
  // The last two cases add up to 1 when the sum wraps at 32 bits, so they are only caught by a
  // check that cannot overflow. 0+end is kept although it covers the header: the one rule tested
  // is the end of the file.
  for (const Case& k : {Case{end - 1, 1, true}, Case{end - 1, 2, false}, Case{end, 0, true},
                        Case{end + 1, 0, false}, Case{0, end, true}, Case{0, end + 1, false},
                        Case{0xFFFFFFFF, 2, false}, Case{2, 0xFFFFFFFF, false}}) {
    Bytes file = MakeArchive(
        "OVN1", {{"A", {1, 2}}, {"B", {3, 4, 5}, 0, k.offset, k.length}, {"C", {6}}}, 8);
    // The override changes only what the catalog says about B and its three bytes are still
    // stored, so `end` is right for the new file too.
    ASSERT_EQ(file.size(), end);
    bool ok;
    std::string error;
    auto c = Parse(file, 8, &ok, &error);
    ASSERT_TRUE(ok) << error;
    // The lying entry alone is left out; its neighbours stay.
    ASSERT_EQ(c.entries.size(), k.kept ? 3u : 2u) << k.offset << "+" << k.length;
    EXPECT_EQ(c.entries.front().name, "A");
    EXPECT_EQ(c.entries.back().name, "C");
    EXPECT_EQ(c.problems.size(), k.kept ? 0u : 1u);
    if (!k.kept) {
      // The number is the 0-based position in the file's catalog, not in the list of entries kept.
      EXPECT_EQ(c.problems[0], "entry 1 passes the end of the file");
    }
  }
}

// A CP932 name and the form expected after upper-casing.
struct UpperCase {
  std::string in, out;
};

class UpperCaseCp932 : public ::testing::TestWithParam<UpperCase> {};

// Trail bytes of two-byte characters overlap the ASCII letters, so the text has to be walked
// character by character. In 83 61 62 the 61 belongs to the kanji and stays, while the 62 after it
// is a letter and becomes 42.
TEST_P(UpperCaseCp932, UpperCasesOnlySingleByteAsciiLetters) {
  EXPECT_EQ(platform::UpperCaseCp932(GetParam().in), GetParam().out);
}

// Some literals are split because a hex escape takes in as many hex digits as follow: "\x61b"
// would be read as one escape instead of the byte 61 and a 'b'.
INSTANTIATE_TEST_SUITE_P(
    Names, UpperCaseCp932,
    ::testing::Values(UpperCase{"bg01", "BG01"}, UpperCase{"Mixed_Case-9", "MIXED_CASE-9"},
                      // "ア" (0x83 0x41) and a kanji whose trail byte is 'a' (0x83 0x61).
                      UpperCase{"a\x83\x41z", "A\x83\x41Z"},
                      UpperCase{"\x83\x61"
                                "b",
                                "\x83\x61"
                                "B"},
                      UpperCase{"\xE0\x7A"
                                "q",
                                "\xE0\x7A"
                                "Q"},
                      // Half-width katakana are single bytes and stay.
                      UpperCase{"\xB1x", "\xB1X"},
                      // A lead byte at the very end.
                      UpperCase{"a\x81", "A\x81"}));

TEST(NameIndex, FirstMatchInListOrderWins) {
  // A and B both occur twice, so an index that kept the last occurrence would give 3 and 4 instead
  // of 1 and 0.
  std::vector<std::string> names = {"B", "A", "C", "A", "B"};
  platform::NameIndex index;
  platform::BuildNameIndex(names, &index);
  EXPECT_EQ(platform::FindInNameIndex(names, index, "A"), 1);
  EXPECT_EQ(platform::FindInNameIndex(names, index, "B"), 0);
  EXPECT_EQ(platform::FindInNameIndex(names, index, "C"), 2);
  EXPECT_EQ(platform::FindInNameIndex(names, index, "D"), -1);
  // An index that does not match the list falls back to a linear search.
  names.push_back("D");
  // The index was built over five names and the list now has six, which is how the mismatch shows.
  EXPECT_EQ(platform::FindInNameIndex(names, index, "D"), 5);
}

// --- LoadCatalogs -------------------------------------------------------------

class LoadCatalogsTest : public ::testing::Test {
 protected:
  // The game folder is process-wide state, so it is set again before each test.
  void SetUp() override {
    dir_ = test::ScratchDir();
    platform::SetGameFolder(dir_);
  }
  void Write(const std::string& name, const Bytes& bytes) { test::WriteFile(dir_ / name, bytes); }
  // Script entries have the 12-byte tail; tests that write picture, sound or music archives call
  // MakeArchive themselves with 8.
  void WriteScripts(const std::string& file, const std::string& header,
                    const std::vector<FixtureEntry>& entries) {
    Write(file, MakeArchive(header, entries, 12));
  }
  std::filesystem::path dir_;
};

// A script with one byte of code and a single string. The string tells a test which of several
// entries was loaded.
Bytes Script(const std::string& text, uint16_t lines = 3) {
  return test::MakeScriptImage({0}, {text}, lines);
}

// The second archive alone is not enough, while a first archive without entries is.
TEST_F(LoadCatalogsTest, FailsWithoutTheFirstScriptArchive) {
  EXPECT_FALSE(LoadCatalogs());
  Write("ov_scr2.ovd", MakeArchive("OVN0", {}, 12));
  EXPECT_FALSE(LoadCatalogs());
  Write("ov_scr.ovd", MakeArchive("OVN0", {}, 12));
  EXPECT_TRUE(LoadCatalogs());
}

TEST_F(LoadCatalogsTest, FindsArchivesWhateverTheirLetterCase) {
  Write("OV_SCR.OVD", MakeArchive("OVN0", {{"start", Script("x")}}, 12));
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_TRUE(Archives.scripts[0].present);
  // fileName keeps the lower-case standard name even though the file on disk is in capitals. The
  // array index is one less than the number in the name, and the first archive has no number:
  // images[9] is ov_gra10.ovd.
  EXPECT_EQ(Archives.scripts[0].fileName, "ov_scr.ovd");
  EXPECT_EQ(Archives.scripts[2].fileName, "ov_scr3.ovd");
  EXPECT_EQ(Archives.images[9].fileName, "ov_gra10.ovd");
}

TEST_F(LoadCatalogsTest, NamesAreUpperCasedAndLookupIgnoresCase) {
  WriteScripts("ov_scr.ovd", "OVN0", {{"Prologue", Script("hello")}, {"\x83\x61x", Script("k")}});
  ASSERT_TRUE(LoadCatalogs());
  const Catalog& c = Archives.scripts[0];
  ASSERT_EQ(c.names.size(), 2u);
  EXPECT_EQ(c.names[0], "PROLOGUE");
  EXPECT_EQ(c.names[1], "\x83\x61X");
  EXPECT_EQ(c.Find("PROLOGUE"), 0);
  // Find compares exactly and leaves the upper-casing to its caller; LoadScript does it, which is
  // why "prologue" loads below.
  EXPECT_EQ(c.Find("prologue"), -1) << "Find takes an upper-cased name";
  AllocateScriptSlots();
  EXPECT_TRUE(LoadScript("prologue", 0));
  EXPECT_EQ(ScriptSlots[0].strings, std::vector<std::string>{"hello"});
  EXPECT_TRUE(LoadScript("\x83\x61X", 1));
  // Had the trail byte 61 been upper-cased to 41 when the catalog was read, this name would have
  // matched the second entry.
  EXPECT_FALSE(LoadScript("\x83\x41X", 1)) << "a trail byte is not a letter";
  EXPECT_FALSE(LoadScript("missing", 1));
}

TEST_F(LoadCatalogsTest, DuplicateNamesInOneArchiveFirstWins) {
  // "A" and "a" differ in the file and become the same name once upper-cased, so the order in the
  // file decides.
  WriteScripts("ov_scr.ovd", "OVN0", {{"A", Script("first")}, {"a", Script("second")}});
  ASSERT_TRUE(LoadCatalogs());
  AllocateScriptSlots();
  ASSERT_TRUE(LoadScript("A", 0));
  EXPECT_EQ(ScriptSlots[0].strings[0], "first");
}

TEST_F(LoadCatalogsTest, WrongScriptHeadersLeaveTheArchiveEmpty) {
  // One wrong part at a time: the mode letter, the kind digit, the first letter, and a lower-case
  // letter where a capital belongs.
  for (const char* header : {"OVX0", "OVN1", "XVN0", "OvN0"}) {
    WriteScripts("ov_scr.ovd", header, {{"A", Script("a")}});
    ASSERT_TRUE(LoadCatalogs()) << header << ": the file still opens";
    EXPECT_TRUE(Archives.scripts[0].names.empty()) << header;
  }
  // Both modes are accepted, and the third character decides whether entries are descrambled on
  // loading.
  for (const char* header : {"OVN0", "OVE0"}) {
    WriteScripts("ov_scr.ovd", header, {{"A", Script("a")}});
    ASSERT_TRUE(LoadCatalogs());
    EXPECT_EQ(Archives.scripts[0].names.size(), 1u) << header;
    EXPECT_EQ(Archives.scripts[0].scrambled, header[2] == 'E');
  }
}

TEST_F(LoadCatalogsTest, TruncatedHeaderGivesAnEmptyCatalog) {
  // Both files are shorter than the 16-byte header. Loading still succeeds and they count as
  // present, only without names.
  Write("ov_scr.ovd", Bytes{'O', 'V', 'N', '0', 1});
  Write("ov_gra.ovd", Bytes{'O', 'V'});
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_TRUE(Archives.scripts[0].names.empty());
  EXPECT_TRUE(Archives.images[0].present);
  EXPECT_TRUE(Archives.images[0].names.empty());
}

TEST_F(LoadCatalogsTest, ImagePresenceIsSetEvenWhenTheHeaderIsRejected) {
  WriteScripts("ov_scr.ovd", "OVN0", {});
  const Bytes entry = test::MakePackedEntry(0, 1, 1, {0x00, 1, 2, 3, 4});
  Write("ov_gra2.ovd", MakeArchive("OVN0", {{"BG", entry}}, 8));  // kind 0, not 1
  Write("ov_gra3.ovd", MakeArchive("OVE1", {{"BG", entry}}, 8));  // any mode byte
  ASSERT_TRUE(LoadCatalogs());
  // ov_gra.ovd was not written, so it is absent; ov_gra2.ovd exists and counts as present although
  // its header gives it no names.
  EXPECT_FALSE(Archives.images[0].present);
  EXPECT_TRUE(Archives.images[1].present);
  EXPECT_TRUE(Archives.images[1].names.empty());
  EXPECT_TRUE(Archives.images[2].present);
  EXPECT_EQ(Archives.images[2].names.size(), 1u);
}

TEST_F(LoadCatalogsTest, EntryPassingTheFileEndIsSkippedOthersKept) {
  // B claims bytes far past the end of this small file. It leaves no gap in the list, so C moves
  // up to index 1.
  WriteScripts("ov_scr.ovd", "OVN0",
               {{"A", Script("a")}, {"B", Script("b"), 0, 100000, 10}, {"C", Script("c")}});
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_EQ(Archives.scripts[0].names, (std::vector<std::string>{"A", "C"}));
}

TEST_F(LoadCatalogsTest, HigherScriptIndexWinsAndSetsTheReadFlagBase) {
  // Archives are searched from the highest index down: A comes from ov_scr3.ovd with base 500, and
  // B, which only the first archive holds, is still found there with base 20.
  WriteScripts("ov_scr.ovd", "OVN0", {{"A", Script("zero"), 10}, {"B", Script("b0"), 20}});
  WriteScripts("ov_scr3.ovd", "OVN0", {{"A", Script("two"), 500}});
  ASSERT_TRUE(LoadCatalogs());
  AllocateScriptSlots();
  // A value that no entry here carries, so any write to the base would show.
  ReadFlagBase = -7;
  ASSERT_TRUE(LoadScript("A", 1));
  EXPECT_EQ(ScriptSlots[1].strings[0], "two");
  EXPECT_EQ(ReadFlagBase, -7) << "only slot 0 sets the read-flag base";
  ASSERT_TRUE(LoadScript("A", 0));
  EXPECT_EQ(ReadFlagBase, 500);
  ASSERT_TRUE(LoadScript("B", 0));
  EXPECT_EQ(ScriptSlots[0].strings[0], "b0");
  EXPECT_EQ(ReadFlagBase, 20);
}

TEST_F(LoadCatalogsTest, RefusedScriptImageLeavesTheSlotAlone) {
  Bytes bad = Script("bad");
  // Offset 4 of a script image holds the code size.
  test::PutLe32(bad, 4, 60001);  // code larger than a slot
  Bytes cut = Script("cut");
  cut.resize(cut.size() - 2);  // the last string loses its NUL
  WriteScripts("ov_scr.ovd", "OVN0", {{"GOOD", Script("good"), 3}, {"BAD", bad, 9}, {"CUT", cut}});
  ASSERT_TRUE(LoadCatalogs());
  AllocateScriptSlots();
  ASSERT_TRUE(LoadScript("GOOD", 0));
  // Captures the refusal messages, which have to name both the archive and the script.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadScript("BAD", 0));
  EXPECT_FALSE(LoadScript("CUT", 0));
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("ov_scr.ovd: script BAD refused"), std::string::npos) << messages;
  EXPECT_NE(messages.find("ov_scr.ovd: script CUT refused"), std::string::npos) << messages;
  // Text and read-flag base are still those of GOOD (3, not BAD's 9), so an image has to be
  // checked in full before the slot or the base is written.
  EXPECT_EQ(ScriptSlots[0].strings[0], "good");
  EXPECT_EQ(ReadFlagBase, 3);
  // The slots are numbered 0 to 3.
  EXPECT_FALSE(LoadScript("GOOD", 4)) << "no slot 4";
}

// Settings read from a file of the test's own, so a developer's settings do
// not leak in.
class ScopedSettingsFile {
 public:
  explicit ScopedSettingsFile(const std::filesystem::path& file) {
    platform::ResetSettingsStore();
    platform::SetSettingsFile(file);
  }
  // The settings path is process-wide, so it is taken out again here. A destructor does this even
  // when a failed ASSERT leaves the test body early.
  ~ScopedSettingsFile() {
    platform::SetSettingsFile({});
    platform::ResetSettingsStore();
  }
};

TEST_F(LoadCatalogsTest, ScrambleKeyComesFromTheSettings) {
  ScopedSettingsFile settings(dir_ / "settings.ini");
  // The key is a byte array; as a string it can be compared with the literals.
  auto text = [](const ScrambleKey& k) { return std::string(k.begin(), k.end()); };
  EXPECT_EQ(text(ReadScrambleKey()), kDefaultScrambleKey);
  ASSERT_TRUE(platform::WriteSettingString("Software\\Dovrasoft", "ORVO", "ARCHIVE_KEY",
                                           "0123456789abcdef"));
  EXPECT_EQ(text(ReadScrambleKey()), "0123456789abcdef");
  // Only exactly 16 bytes make a key.
  ASSERT_TRUE(platform::WriteSettingString("Software\\Dovrasoft", "ORVO", "ARCHIVE_KEY",
                                           "0123456789abcde"));
  // The 15-byte value is not padded: the default key is used in its place.
  EXPECT_EQ(text(ReadScrambleKey()), kDefaultScrambleKey);

  // LoadCatalogs takes the key once; LoadScript descrambles with it.
  ASSERT_TRUE(platform::WriteSettingString("Software\\Dovrasoft", "ORVO", "ARCHIVE_KEY",
                                           "Another-Key-0016"));
  Bytes image = test::MakeScriptImage({0}, {"keyed"}, 1);
  // Scrambled with the key that is set at this moment, so the setting has to be written before
  // this call and before LoadCatalogs.
  ScrambleEntry(image, ReadScrambleKey());
  WriteScripts("ov_scr.ovd", "OVE0", {{"K", image}});
  ASSERT_TRUE(LoadCatalogs());
  AllocateScriptSlots();
  ASSERT_TRUE(LoadScript("K", 0));
  EXPECT_EQ(ScriptSlots[0].strings[0], "keyed");
}

TEST_F(LoadCatalogsTest, ScrambledEntriesAreDescrambled) {
  ScopedSettingsFile settings(dir_ / "settings.ini");
  const ScrambleKey key = ReadScrambleKey();
  EXPECT_EQ(std::string(key.begin(), key.end()), kDefaultScrambleKey);
  // Two strings and a label make the image longer than the 16 plain bytes, so there is something
  // left to scramble.
  const Bytes plain =
      test::MakeScriptImage({1, 0, 5, 1, 0, 0, 0}, {"first text", "second"}, 4, {"LABEL"});
  Bytes scrambled = plain;
  ScrambleEntry(scrambled, key);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 16, scrambled.begin()))
      << "the first 16 bytes are stored plain";
  EXPECT_NE(plain, scrambled);
  Bytes back = scrambled;
  DescrambleEntry(back, key);
  EXPECT_EQ(back, plain);
  // Byte p >= 16 is stored as plain - key[p % 16].
  EXPECT_EQ(static_cast<uint8_t>(scrambled[17] + key[1]), plain[17]);

  WriteScripts("ov_scr.ovd", "OVE0", {{"S", scrambled}});
  ASSERT_TRUE(LoadCatalogs());
  AllocateScriptSlots();
  // Loads by a lower-case name into slot 2, and the strings, the label and the 7 bytes of code
  // must all come out as they were before scrambling.
  ASSERT_TRUE(LoadScript("s", 2));
  EXPECT_EQ(ScriptSlots[2].strings, (std::vector<std::string>{"first text", "second"}));
  EXPECT_EQ(ScriptSlots[2].labelNames, std::vector<std::string>{"LABEL"});
  EXPECT_EQ(ScriptSlots[2].codeSize, 7u);
}

TEST_F(LoadCatalogsTest, MusicMarksAndStreamedMusicLookup) {
  WriteScripts("ov_scr.ovd", "OVN0", {});
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_FALSE(Archives.streamedMusicInUse);
  // No header check for music and movies: any 4 bytes.
  Write("ov_bgm.ovd", MakeArchive("????", {{"M01", {'W', 'A', 'D', 'Y'}}, {"m12", {1}}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_TRUE(Archives.streamedMusicInUse);
  std::string path;
  uint32_t offset = 0;
  // Track 1 is looked up as "M01", with two digits, and track 12 finds "m12" because catalog names
  // are upper-cased.
  EXPECT_TRUE(FindStreamedMusic(1, &path, &offset));
  EXPECT_EQ(std::filesystem::path(path), dir_ / "ov_bgm.ovd");
  // The offset counts from the start of the archive: an entry is 3 + 1 + 8 = 12 bytes, so the data
  // starts at 16 + 24 = 40, and the second track follows four bytes later at 44.
  EXPECT_EQ(offset, 16u + 2 * (3 + 1 + 8));
  EXPECT_TRUE(FindStreamedMusic(12, &path, &offset));
  EXPECT_EQ(offset, 16u + 2 * (3 + 1 + 8) + 4);
  EXPECT_FALSE(FindStreamedMusic(2, &path, &offset));
  // ov_bgm.ovd is still in the folder; the presence of ov_ogm.ovd alone turns streaming off.
  Write("ov_ogm.ovd", MakeArchive("\0\0\0\0", {{"M01", {1}}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_FALSE(Archives.streamedMusicInUse) << "extracted music takes precedence";
  EXPECT_EQ(Archives.extractedMusic.names.size(), 1u);
}

TEST_F(LoadCatalogsTest, PlatformArchivePresenceAndPrefixes) {
  WriteScripts("ov_scr.ovd", "OVN0", {});
  // A folder counts as present just as an .ovd file does, again whatever its letter case.
  std::filesystem::create_directories(dir_ / "OV_CV");
  Write("ov_cv3.ovd", MakeArchive("OVN2", {}, 8));
  Write("ov_se.ovd", MakeArchive("OVN2", {}, 8));
  std::filesystem::create_directories(dir_ / "ov_pg10");
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_TRUE(Archives.voices[0].present);
  EXPECT_FALSE(Archives.voices[1].present);
  EXPECT_TRUE(Archives.voices[2].present);
  EXPECT_TRUE(Archives.effects[0].present);
  EXPECT_TRUE(Archives.loosePictures[9].present);
  EXPECT_FALSE(Archives.loosePictures[0].present);
  EXPECT_EQ(Archives.voices[0].prefix, "ov_cv\\");
  // Prefixes are filled in for absent sets too. The first set has no number, so index 1 gives
  // "ov_cv2\\" and index 9 gives "ov_se10\\".
  EXPECT_EQ(Archives.voices[1].prefix, "ov_cv2\\");
  EXPECT_EQ(Archives.effects[9].prefix, "ov_se10\\");
  EXPECT_EQ(Archives.loosePictures[4].prefix, "ov_pg5\\");
}

// --- Pictures --------------------------------------------------------------------

Bytes PngOf(const platform::SoftImage& image) {
  // EXPECT does not return, so a failed encoding is reported in the calling test and the bytes go
  // on as they are.
  Bytes png;
  EXPECT_TRUE(platform::EncodePng(image, &png));
  return png;
}

Bytes PackedOf(const platform::SoftImage& image) {
  Bytes entry;
  std::string error;
  EXPECT_TRUE(EncodePackedImage(image, &entry, &error)) << error;
  return entry;
}

// A picture in one colour, so that a single pixel tells which file it was loaded from.
platform::SoftImage Flat(uint32_t colour, int w = 3, int h = 2) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, colour);
  return image;
}

// Gives 0 for a missing or empty picture. None of the colours compared with it is 0, so a failed
// load fails the comparison instead of crashing the test.
uint32_t FirstPixel(int handle) {
  const platform::SoftImage* image = platform::GetSoftImage(handle);
  return image && !image->pixels.empty() ? image->pixels[0] : 0;
}

TEST_F(LoadCatalogsTest, HigherImageIndexWinsAndLoosePngWinsOverBoth) {
  WriteScripts("ov_scr.ovd", "OVN0", {});
  Write(
      "ov_gra.ovd",
      MakeArchive("OVN1",
                  {{"BG", PackedOf(Flat(0xFF000001))}, {"ONLY0", PackedOf(Flat(0xFF000010))}}, 8));
  Write("ov_gra3.ovd", MakeArchive("OVN1", {{"bg", PackedOf(Flat(0xFF000003))}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  // The entry is stored as "bg" in one archive and "BG" in the other, and the lookup treats them
  // as one name.
  int h = LoadImage("bg");
  EXPECT_EQ(FirstPixel(h), 0xFF000003u) << "archive 2 (ov_gra3.ovd) wins over archive 0";
  platform::DeleteSoftImage(h);
  h = LoadImage("only0");
  // ONLY0 is missing from the higher archive, so the search goes on to archive 0.
  EXPECT_EQ(FirstPixel(h), 0xFF000010u);
  platform::DeleteSoftImage(h);
  EXPECT_EQ(LoadImage("none"), -1);
  EXPECT_EQ(LoadImage(""), -1);

  // Loose pictures: the highest enabled set first, in a folder or an archive.
  test::WriteFile(dir_ / "ov_pg" / "Bg.PNG", PngOf(Flat(0xFF000100)));
  Write("ov_pg2.ovd", MakeArchive("OVN2", {{"BG.png", PngOf(Flat(0xFF000200))}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  h = LoadImage("BG");
  EXPECT_EQ(FirstPixel(h), 0xFF000200u) << "loose set 1 (ov_pg2) first";
  platform::DeleteSoftImage(h);
  std::filesystem::remove(dir_ / "ov_pg2.ovd");
  // The catalogs are read again after each change to the folder, since they describe the files
  // found at loading time. With ov_pg2.ovd gone, the ov_pg folder is next in line.
  ASSERT_TRUE(LoadCatalogs());
  h = LoadImage("bg");
  EXPECT_EQ(FirstPixel(h), 0xFF000100u);
  const platform::SoftImage* image = platform::GetSoftImage(h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 3);
  EXPECT_TRUE(image->hasAlpha);
  platform::DeleteSoftImage(h);
  // A file that does not decode is skipped.
  test::WriteFile(dir_ / "ov_pg" / "BG.png", Bytes{'n', 'o', 't'});
  ASSERT_TRUE(LoadCatalogs());
  h = LoadImage("BG");
  // The search leaves the loose pictures and ends at the highest picture archive, the colour seen
  // at the start of the test.
  EXPECT_EQ(FirstPixel(h), 0xFF000003u);
  platform::DeleteSoftImage(h);
}

TEST_F(LoadCatalogsTest, BrokenPackedEntryFallsBackToALowerArchive) {
  WriteScripts("ov_scr.ovd", "OVN0", {});
  // The good picture is in the lower archive, so it can only be reached after the broken one in
  // ov_gra2.ovd has been tried and reported.
  Write("ov_gra.ovd", MakeArchive("OVN1", {{"BG", PackedOf(Flat(0xFF0000AA))}}, 8));
  Write("ov_gra2.ovd",
        MakeArchive("OVN1", {{"BG", test::MakePackedEntry(0, 4, 4, {0x80, 0x0E})}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  testing::internal::CaptureStderr();
  const int h = LoadImage("BG");
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(FirstPixel(h), 0xFF0000AAu);
  EXPECT_NE(messages.find("ov_gra2.ovd: picture BG"), std::string::npos) << messages;
  platform::DeleteSoftImage(h);
}

TEST_F(LoadCatalogsTest, ImageExistsOrder) {
  WriteScripts("ov_scr.ovd", "OVN0", {});
  Write("ov_gra5.ovd", MakeArchive("OVN1", {{"ARCH", PackedOf(Flat(1))}}, 8));
  test::WriteFile(dir_ / "ov_pg" / "LOOSE.png", PngOf(Flat(2)));
  // Three bytes that are no PNG, in a file whose name alone would match.
  test::WriteFile(dir_ / "ov_pg" / "BROKEN.png", Bytes{1, 2, 3});
  ASSERT_TRUE(LoadCatalogs());
  // SetNameExists is a global hook that answers for set names, here with one known name.
  SetNameExists = [](std::string_view name) { return name == "#SET"; };
  EXPECT_EQ(ImageExists(""), 0);
  EXPECT_EQ(ImageExists("#SET"), 1);
  EXPECT_EQ(ImageExists("#OTHER"), 0);
  EXPECT_EQ(ImageExists("S000"), 1) << "built-in screens";
  EXPECT_EQ(ImageExists("s123"), 1);
  // A built-in screen is an S in either case with exactly three digits; two or four digits make it
  // an ordinary name, which no archive or folder here holds.
  EXPECT_EQ(ImageExists("S00"), 0);
  EXPECT_EQ(ImageExists("S0000"), 0);
  EXPECT_EQ(ImageExists("arch"), 1);
  EXPECT_EQ(ImageExists("loose"), 1);
  EXPECT_EQ(ImageExists("BROKEN"), 0) << "a loose file must load to count";
  EXPECT_EQ(ImageExists("MISSING"), 0);
  // Takes the hook out so that it does not reach later tests; without one, a set name counts as
  // missing. The checks since it was set are EXPECTs, so a failure among them still reaches this
  // line.
  SetNameExists = nullptr;
  EXPECT_EQ(ImageExists("#SET"), 0);
}

}  // namespace
}  // namespace orvo
