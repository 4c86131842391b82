// Packing folders into archives, listing and unpacking them.
#include "archive/packer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "archive/file.h"
#include "archive/fixtures.h"
#include "platform/files/byte_order.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "script/image/image.h"
#include "sound/wady/looped_sound.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "support/test_support.h"

namespace orvo {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// tail is the number of bytes that follow the name in each catalog entry: 12 for script archives,
// whose entries also carry a line base, and 8 for the other kinds used here. A failed read is
// recorded and the test goes on with whatever the catalog holds.
platform::OvCatalog CatalogOf(const fs::path& file, size_t tail) {
  platform::OvCatalog catalog;
  std::string error;
  EXPECT_TRUE(platform::ReadOvCatalogFile(file, tail, &catalog, &error)) << error;
  return catalog;
}

std::vector<std::string> Names(const platform::OvCatalog& c) {
  std::vector<std::string> names;
  for (const auto& e : c.entries) names.push_back(e.name);
  return names;
}

// Reads the raw range that the catalog points at, so the tests see the bytes as stored in the
// archive, before any decoding.
Bytes EntryBytes(const fs::path& file, const platform::OvEntry& e) {
  Bytes data;
  EXPECT_TRUE(platform::ReadFileRange(file, e.offset, e.length, &data));
  return data;
}

// ASSERT_TRUE needs a void function and leaves only this helper when it fails; the calling test
// then goes on without the file.
void WritePng(const fs::path& path, const platform::SoftImage& image) {
  Bytes png;
  ASSERT_TRUE(platform::EncodePng(image, &png));
  test::WriteFile(path, png);
}

platform::SoftImage ReadPng(const fs::path& path) {
  platform::SoftImage image;
  EXPECT_TRUE(platform::DecodeImageFile(test::ReadFile(path), &image)) << path;
  return image;
}

class PackerTest : public ::testing::Test {
 protected:
  // Archives that the engine itself must find go into "game" under the scratch folder. Tests that
  // only read an archive back by its path can write it anywhere in dir_.
  void SetUp() override {
    dir_ = test::ScratchDir();
    platform::SetGameFolder(dir_ / "game");
    fs::create_directories(dir_ / "game");
  }
  fs::path dir_;
};

TEST_F(PackerTest, ScriptArchiveFollowsTheBuilderRules) {
  const fs::path src = dir_ / "scripts";
  test::WriteFile(src / "_start.CMP", test::MakeScriptImage({0}, {"s"}, 10));
  test::WriteFile(src / "Chapter1.cmp", test::MakeScriptImage({0}, {"c1"}, 250));
  test::WriteFile(src / "b.CMP", test::MakeScriptImage({0}, {"b"}, 7));
  test::WriteFile(src / "notes.txt", Bytes{1, 2});
  const fs::path out = dir_ / "game" / "ov_scr.ovd";
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Scripts, src, out, &error)) << error;

  const Bytes file = test::ReadFile(out);
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OVN0");
  EXPECT_TRUE(std::all_of(file.begin() + 8, file.begin() + 16, [](uint8_t b) { return b == 0; }));
  const auto c = CatalogOf(out, 12);
  // Sorted by upper-cased name ('_' sorts after letters); names keep their spelling.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"b", "Chapter1", "_start"}));
  // The name field is as wide as the longest name, so the entry size varies by archive: 8 bytes
  // for "Chapter1", one byte more, then the tail of 12, which gives 21.
  EXPECT_EQ(c.header.entrySize, 8 + 13);
  // Line bases: the running sum of the source line counts before each entry.
  EXPECT_EQ(c.entries[0].readFlagBase, 0);
  // In archive order "b" comes first with 7 lines, so Chapter1 starts at 7 and _start at 7 + 250 =
  // 257. The 10 lines of _start add to no base, since it is the last entry.
  EXPECT_EQ(c.entries[1].readFlagBase, 7);
  EXPECT_EQ(c.entries[2].readFlagBase, 257);
  // Offsets run consecutively from the end of the catalog.
  EXPECT_EQ(c.entries[0].offset, 16u + 3 * 21);
  for (size_t i = 1; i < 3; ++i)
    EXPECT_EQ(c.entries[i].offset, c.entries[i - 1].offset + c.entries[i - 1].length);
  // In an "OVN0" archive the script is stored unchanged, so the entry equals its source file byte
  // for byte.
  EXPECT_EQ(EntryBytes(out, c.entries[1]), test::ReadFile(src / "Chapter1.cmp"));

  // The slots must be allocated before LoadScript fills slot 0. Asking for "CHAPTER1" finds the
  // entry spelled "Chapter1", and loading it sets ReadFlagBase to that entry's line base.
  ASSERT_TRUE(LoadCatalogs());
  AllocateScriptSlots();
  ASSERT_TRUE(LoadScript("CHAPTER1", 0));
  EXPECT_EQ(ScriptSlots[0].strings[0], "c1");
  EXPECT_EQ(ReadFlagBase, 7);
}

// A script whose size disagrees with its own header must stop the whole packing. The error starts
// with the file name, which rfind(..., 0) == 0 checks as a prefix test, and no output file may be
// left behind.
TEST_F(PackerTest, ScriptArchiveRefusesBrokenImages) {
  const fs::path src = dir_ / "scripts";
  Bytes image = test::MakeScriptImage({0}, {"s"}, 1);
  image.push_back(0);  // one byte more than the payload size says
  test::WriteFile(src / "A.CMP", image);
  std::string error;
  EXPECT_FALSE(PackFolder(ArchiveKind::Scripts, src, dir_ / "out.ovd", &error));
  EXPECT_EQ(error.rfind("A.CMP: ", 0), 0u) << error;
  EXPECT_FALSE(fs::exists(dir_ / "out.ovd"));
  // Overwrites the same source file, so the second failure comes from the ten zero bytes alone.
  test::WriteFile(src / "A.CMP", Bytes(10, 0));
  EXPECT_FALSE(PackFolder(ArchiveKind::Scripts, src, dir_ / "out.ovd", &error));
  EXPECT_EQ(error.rfind("A.CMP: ", 0), 0u) << error;
}

// A folder without scripts is valid input and still yields a readable header. With no names the
// name width is 0, so the entry size falls to its minimum of 0 + 13. A folder that does not exist
// is an error instead.
TEST_F(PackerTest, EmptyFolderGivesAnEmptyArchive) {
  fs::create_directories(dir_ / "empty");
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Scripts, dir_ / "empty", dir_ / "s.ovd", &error)) << error;
  const auto c = CatalogOf(dir_ / "s.ovd", 12);
  EXPECT_EQ(c.header.entryCount, 0);
  EXPECT_EQ(c.header.entrySize, 13);
  EXPECT_FALSE(PackFolder(ArchiveKind::Images, dir_ / "missing", dir_ / "g.ovd", &error));
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST_F(PackerTest, PicturesRoundTripThroughPackAndUnpack) {
  const fs::path src = dir_ / "pictures";
  struct Pic {
    const char* file;
    test::Picture kind;
    int w, h;
  };
  // The sizes include odd dimensions and a single pixel, and the kinds range from one flat colour
  // to noise, so that the coder meets very different data. "bg02.PNG" also shows that the
  // extension is matched in any letter case.
  const Pic pics[] = {{"BG01.png", test::Picture::Mixed, 320, 180},
                      {"bg02.PNG", test::Picture::Gradient, 64, 48},
                      {"ST_A.png", test::Picture::AlphaEdges, 50, 70},
                      {"NOISE.png", test::Picture::Noise, 33, 17},
                      {"DOT.png", test::Picture::Solid, 1, 1}};
  for (const Pic& p : pics) WritePng(src / p.file, test::MakePicture(p.kind, p.w, p.h));
  const fs::path out = dir_ / "game" / "ov_gra.ovd";
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Images, src, out, &error)) << error;
  const auto c = CatalogOf(out, 8);
  // Entries lose their extension and are ordered without regard to case, which puts "bg02" between
  // "BG01" and "DOT".
  EXPECT_EQ(Names(c), (std::vector<std::string>{"BG01", "bg02", "DOT", "NOISE", "ST_A"}));
  const Bytes packed = test::ReadFile(out);
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "OVN1");

  std::vector<std::string> messages;
  ASSERT_TRUE(UnpackArchive(out, dir_ / "unpacked", &messages));
  EXPECT_TRUE(messages.empty());
  for (const Pic& p : pics) {
    // Unpacked pictures get the entry name plus a lower-case ".png", however the source extension
    // was spelled.
    const fs::path stem = fs::path(p.file).stem();
    // The source is read back from its PNG and not taken from MakePicture, so both sides of the
    // comparison have passed through the same decoder.
    const platform::SoftImage original = ReadPng(src / p.file);
    const platform::SoftImage back = ReadPng(dir_ / "unpacked" / (stem.string() + ".png"));
    EXPECT_EQ(back.width, original.width) << p.file;
    EXPECT_EQ(back.height, original.height) << p.file;
    EXPECT_TRUE(back.pixels == original.pixels) << p.file;
  }
  // The engine loads the same pixels.
  test::WriteFile(dir_ / "game" / "ov_scr.ovd", test::MakeArchive("OVN0", {}, 12));
  ASSERT_TRUE(LoadCatalogs());
  // Picture lookup ignores case, so "st_a" finds "ST_A". The handle is negative on failure, and
  // the pixels must be compared before DeleteSoftImage gives the picture up.
  const int h = LoadImage("st_a");
  ASSERT_GE(h, 0);
  EXPECT_TRUE(platform::GetSoftImage(h)->pixels == ReadPng(src / "ST_A.png").pixels);
  platform::DeleteSoftImage(h);

  // Packing the unpacked folder again gives the same archive, byte for byte
  // (the letter case of "bg02.PNG" became "bg02.png", which packs the same).
  ASSERT_TRUE(PackFolder(ArchiveKind::Images, dir_ / "unpacked", dir_ / "again.ovd", &error));
  // Equality of whole files means that the output depends only on entry names and pixels, not on
  // the folder, the order of the directory listing or the time.
  EXPECT_TRUE(test::ReadFile(dir_ / "again.ovd") == test::ReadFile(out));
}

// Lookup ignores case, so two such entries could not be told apart and the packer must refuse
// them. The test needs a file system that keeps bg.png and BG.png as two files.
TEST_F(PackerTest, NamesDifferingOnlyInCaseAreRefused) {
  const fs::path src = dir_ / "pictures";
  WritePng(src / "bg.png", test::MakePicture(test::Picture::Solid, 2, 2));
  WritePng(src / "BG.png", test::MakePicture(test::Picture::Solid, 2, 2));
  std::string error;
  EXPECT_FALSE(PackFolder(ArchiveKind::Images, src, dir_ / "g.ovd", &error));
  EXPECT_NE(error.find("names the same entry"), std::string::npos) << error;
  // The clash has to go first, so that the next failure can only come from broken.png.
  fs::remove(src / "BG.png");
  test::WriteFile(src / "broken.png", Bytes{1, 2, 3});
  EXPECT_FALSE(PackFolder(ArchiveKind::Images, src, dir_ / "g.ovd", &error));
  EXPECT_EQ(error, "broken.png: not a PNG, JPG or BMP picture");
}

// One source folder is packed as three archive kinds, which treat the same files differently:
// streamed music encodes the WAV, while the movie archive stores it as it is.
TEST_F(PackerTest, MusicAndMovieEntriesLoseTheirExtension) {
  const fs::path src = dir_ / "music";
  Bytes wav;
  ASSERT_TRUE(
      WriteLoopedWav({.sound = {.rateHz = 8000, .channels = 1, .samples = {1, 2, 3}}}, &wav));
  test::WriteFile(src / "M01.wav", wav);
  test::WriteFile(src / "M02.ogg", Bytes{'O', 'g', 'g', 'S', 2});
  test::WriteFile(src / "OP.mpg", Bytes{0, 0, 1, 0xBA, 3});
  std::string error;
  const fs::path game = dir_ / "game";
  ASSERT_TRUE(PackFolder(ArchiveKind::StreamedMusic, src, game / "ov_bgm.ovd", &error)) << error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Movies, src, game / "ov_anim.ovd", &error)) << error;
  ASSERT_TRUE(PackFolder(ArchiveKind::ExtractedMusic, src, dir_ / "ogm.ovd", &error)) << error;
  const auto c = CatalogOf(game / "ov_bgm.ovd", 8);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"M01", "M02", "OP"}));
  // A file that is already Ogg goes into the streamed music archive unchanged; only the WAV is
  // converted. The stored size checked below is 48 bytes of header plus one byte for each of the
  // three mono samples.
  EXPECT_EQ(EntryBytes(game / "ov_bgm.ovd", c.entries[1]), (Bytes{'O', 'g', 'g', 'S', 2}));
  // Streamed music is WADY: the WAV source was encoded.
  EXPECT_EQ(EntryBytes(game / "ov_bgm.ovd", c.entries[0]).size(), 48u + 3);
  // The fourth byte of the archive is a digit that tells the kind, '4' for extracted music.
  EXPECT_EQ(test::ReadFile(dir_ / "ogm.ovd")[3], '4');

  test::WriteFile(game / "ov_scr.ovd", test::MakeArchive("OVN0", {}, 12));
  // Loading the catalogs finds ov_bgm.ovd in the game folder and switches streamed music on. The
  // script archive written just before has no entries and is there only to let LoadCatalogs
  // succeed.
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_TRUE(Archives.streamedMusicInUse);
  EXPECT_TRUE(FindStreamedMusic(2, nullptr, nullptr));
  // The movie is asked for with its extension and in capitals although the entry is plain "OP".
  // The result is the path of a temporary copy, empty on failure, so it must be read before
  // DeleteTempFile.
  const std::string movie = ExtractMovie("OP.MPG");
  ASSERT_FALSE(movie.empty());
  EXPECT_EQ(test::ReadFile(movie), (Bytes{0, 0, 1, 0xBA, 3}));
  DeleteTempFile();

  // Unpacking guesses the extensions back from the data.
  std::vector<std::string> messages;
  ASSERT_TRUE(UnpackArchive(game / "ov_anim.ovd", dir_ / "out", &messages));
  EXPECT_EQ(test::ReadFile(dir_ / "out" / "M01.wav"), wav);
  // The original extension is not stored, so it can change on the way: M02 went in as .ogg and
  // comes out of a movie archive as .ogv.
  EXPECT_EQ(test::ReadFile(dir_ / "out" / "M02.ogv"), (Bytes{'O', 'g', 'g', 'S', 2}));
  EXPECT_EQ(test::ReadFile(dir_ / "out" / "OP.mpg"), (Bytes{0, 0, 1, 0xBA, 3}));
}

TEST_F(PackerTest, StreamedMusicEncodesWavAndChecksWady) {
  const fs::path src = dir_ / "bgm";
  // The tone has 5000 stereo frames, that is 10000 interleaved samples, and a loop strictly inside
  // them, so the loop points cannot be confused with the defaults for a whole file.
  LoopedSound tone{.sound = {.rateHz = 22050, .channels = 2},
                   .hasLoop = true,
                   .loopStartFrame = 1000,
                   .loopEndFrame = 4000};
  for (int i = 0; i < 2 * 5000; ++i)
    tone.sound.samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.05)));
  Bytes wav;
  ASSERT_TRUE(WriteLoopedWav(tone, &wav));
  test::WriteFile(src / "M01.wav", wav);
  std::vector<uint8_t> wady;
  // This WADY is made directly, without passing a loop. The packer must check such a file but
  // store it untouched, as the comparison with entry 1 shows.
  ASSERT_TRUE(EncodeWady(tone.sound.samples, 2, 22050, {}, &wady, nullptr));
  test::WriteFile(src / "m02.WADY", wady);
  std::string error;
  const fs::path out = dir_ / "game" / "ov_bgm.ovd";
  ASSERT_TRUE(PackFolder(ArchiveKind::StreamedMusic, src, out, &error)) << error;
  const auto c = CatalogOf(out, 8);
  ASSERT_EQ(Names(c), (std::vector<std::string>{"M01", "m02"}));
  const Bytes m01 = EntryBytes(out, c.entries[0]);
  WadyHeader h;
  std::span<const uint8_t> coded;
  ASSERT_TRUE(ParseWady(m01, &h, &coded, &error)) << error;
  EXPECT_EQ(h.frames, 5000u);
  EXPECT_EQ(h.loopStartFrame, 1000u);  // from the "smpl" chunk
  EXPECT_EQ(h.loopEndFrame, 4000u);
  EXPECT_EQ(EntryBytes(out, c.entries[1]), wady);

  // Music n is found as "M%02d", whatever the case of the file name.
  test::WriteFile(dir_ / "game" / "ov_scr.ovd", test::MakeArchive("OVN0", {}, 12));
  ASSERT_TRUE(LoadCatalogs());
  EXPECT_TRUE(FindStreamedMusic(1, nullptr, nullptr));
  EXPECT_TRUE(FindStreamedMusic(2, nullptr, nullptr));

  // The loop start is a little-endian 32-bit value at byte 24 of the header. 0xFFFF is 65535, well
  // past the loop end of 10000 that the message reports, which equals 5000 frames times 2
  // channels.
  PutLe32(&wady[24], 0xFFFF);  // loop start past the data
  test::WriteFile(src / "m02.WADY", wady);
  EXPECT_FALSE(PackFolder(ArchiveKind::StreamedMusic, src, out, &error));
  EXPECT_EQ(error, "m02.WADY: loop start 65535 is not before the loop end 10000");
  // Both sources are damaged now. M01 sorts before m02, and its error is the one reported.
  test::WriteFile(src / "m02.WADY", Bytes{'W', 'A', 'D', 'Y'});
  test::WriteFile(src / "M01.wav", Bytes{'R', 'I', 'F', 'F', 1});
  EXPECT_FALSE(PackFolder(ArchiveKind::StreamedMusic, src, out, &error));
  EXPECT_EQ(error, "M01.wav: not a RIFF WAVE file");
}

// Here the extension is part of the entry name, so A001.ogg and A001.txt can live side by side.
// The file whose name starts with a dot is left out.
TEST_F(PackerTest, DataArchivesKeepExtensionsAndServeGamePaths) {
  const fs::path src = dir_ / "ov_cv";
  test::WriteFile(src / "A001.ogg", Bytes{'O', 'g', 'g', 'S', 1});
  test::WriteFile(src / "A001.txt", Bytes{'t'});
  test::WriteFile(src / ".hidden", Bytes{'h'});
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Platform, src, dir_ / "game" / "ov_cv.ovd", &error)) << error;
  const auto c = CatalogOf(dir_ / "game" / "ov_cv.ovd", 8);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"A001.ogg", "A001.txt"}));
  EXPECT_EQ(c.header.kind, '2');
  // The platform layer keeps its game archives between calls, so they are dropped first to make it
  // look at the archive just written.
  platform::ForgetGameArchives();
  Bytes data;
  // The folder part of a game path selects the archive, ov_cv.ovd, and the rest names the entry.
  // Backslashes and any letter case must work.
  ASSERT_TRUE(platform::LoadGameFile("ov_cv\\a001.OGG", &data));
  EXPECT_EQ(data, (Bytes{'O', 'g', 'g', 'S', 1}));

  std::vector<std::string> messages;
  ASSERT_TRUE(UnpackArchive(dir_ / "game" / "ov_cv.ovd", dir_ / "back", &messages));
  EXPECT_EQ(test::ReadFile(dir_ / "back" / "A001.txt"), Bytes{'t'});
}

// The first run creates ov_se.ovd inside the source folder, so the second run meets its own
// earlier output there. It must skip that file; otherwise the archive would gain an entry and grow
// with each run.
TEST_F(PackerTest, OutputInsideTheSourceFolderIsNotPackedIntoItself) {
  const fs::path src = dir_ / "ov_se";
  test::WriteFile(src / "HIT.ogg", Bytes{1});
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Platform, src, src / "ov_se.ovd", &error)) << error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Platform, src, src / "ov_se.ovd", &error)) << error;
  EXPECT_EQ(Names(CatalogOf(src / "ov_se.ovd", 8)), std::vector<std::string>{"HIT.ogg"});
}

TEST_F(PackerTest, JapaneseFileNamesBecomeShiftJisEntryNames) {
  const fs::path src = dir_ / "scripts";
  // "序章" in UTF-8 is 0x8F 0x98 0x8F 0xCD in CP932.
  test::WriteFile(src / "序章.CMP", test::MakeScriptImage({0}, {"j"}, 2));
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Scripts, src, dir_ / "game" / "ov_scr.ovd", &error)) << error;
  EXPECT_EQ(Names(CatalogOf(dir_ / "game" / "ov_scr.ovd", 12)),
            std::vector<std::string>{"\x8F\x98\x8F\xCD"});
  // Listing and unpacking convert the name back from CP932, so both the text and the file on disk
  // show the original characters.
  ArchiveListing listing;
  ASSERT_TRUE(ReadArchiveListing(dir_ / "game" / "ov_scr.ovd", &listing, &error)) << error;
  const std::string text = FormatArchiveListing(dir_ / "game" / "ov_scr.ovd", listing);
  EXPECT_NE(text.find("序章"), std::string::npos) << text;
  std::vector<std::string> messages;
  ASSERT_TRUE(UnpackArchive(dir_ / "game" / "ov_scr.ovd", dir_ / "back", &messages));
  EXPECT_TRUE(fs::exists(dir_ / "back" / "序章.CMP"));
}

TEST_F(PackerTest, ListShowsEveryEntry) {
  const fs::path src = dir_ / "scripts";
  test::WriteFile(src / "A.CMP", test::MakeScriptImage({0}, {"a"}, 5));
  test::WriteFile(src / "B.CMP", test::MakeScriptImage({0}, {"b"}, 5));
  std::string error;
  ASSERT_TRUE(PackFolder(ArchiveKind::Scripts, src, dir_ / "ov_scr.ovd", &error));
  ArchiveListing listing;
  ASSERT_TRUE(ReadArchiveListing(dir_ / "ov_scr.ovd", &listing, &error)) << error;
  EXPECT_EQ(listing.kind, ArchiveKind::Scripts);
  const std::string text = FormatArchiveListing(dir_ / "ov_scr.ovd", listing);
  EXPECT_NE(text.find("# ov_scr.ovd: scr archive, mode N, 2 entries of 14 bytes"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("line base"), std::string::npos) << text;
  // The data starts after the 16-byte header and two entries of 1 + 13 bytes, at 16 + 28 = 44.
  // Both scripts have the same length, since their strings differ in one letter only, so len
  // serves for both rows.
  const size_t a = 16 + 2 * 14;
  const size_t len = test::ReadFile(src / "A.CMP").size();
  char row[128];
  std::snprintf(row, sizeof row, "A    %10zu %10zu %10d\n", a, len, 0);
  EXPECT_NE(text.find(row), std::string::npos) << text;
  // B follows A directly, and its line base is 5, the line count of A.
  std::snprintf(row, sizeof row, "B    %10zu %10zu %10d\n", a + len, len, 5);
  EXPECT_NE(text.find(row), std::string::npos) << text;

  // Twenty bytes are enough for a header, so this is refused for its unknown signature and not for
  // being short.
  test::WriteFile(dir_ / "junk.ovd", Bytes(20, 'x'));
  EXPECT_FALSE(ReadArchiveListing(dir_ / "junk.ovd", &listing, &error));
  EXPECT_EQ(error, "junk.ovd: not an OV archive of a known kind");
  EXPECT_FALSE(ReadArchiveListing(dir_ / "none.ovd", &listing, &error));
  EXPECT_EQ(error, "none.ovd: cannot be opened");
}

// Entry names come from the archive and may hold path steps with either slash. Unpacking must
// write each entry inside the target folder, whatever its name says.
TEST_F(PackerTest, UnpackDescramblesAndKeepsNamesInsideTheFolder) {
  const ScrambleKey key = ReadScrambleKey();
  Bytes plain = test::MakeScriptImage({0}, {"secret text"}, 3);
  Bytes scrambled = plain;
  // ScrambleEntry works in place, so it gets a copy and the plain bytes stay available for the
  // comparison.
  ScrambleEntry(scrambled, key);
  // The lambda returns a value, so it cannot use ASSERT_TRUE; ADD_FAILURE records the error and
  // lets it return.
  const Bytes picture = [] {
    Bytes e;
    std::string error;
    if (!EncodePackedImage(test::MakePicture(test::Picture::Solid, 2, 2), &e, &error))
      ADD_FAILURE() << error;
    return e;
  }();
  test::WriteFile(
      dir_ / "ov_scr.ovd",
      test::MakeArchive("OVE0", {{"..\\..\\EVIL", scrambled}, {"GOOD", scrambled}}, 12));
  test::WriteFile(
      dir_ / "ov_gra.ovd",
      test::MakeArchive("OVN1", {{"../up", picture}, {"UP", picture}, {"up", picture}}, 8));
  std::vector<std::string> messages;
  // The target lies two levels below dir_, so that "..\..\EVIL" would land in dir_ and a single
  // step up in dir_/out. Both places are checked below.
  const fs::path out = dir_ / "out" / "inner";
  ASSERT_TRUE(UnpackArchive(dir_ / "ov_scr.ovd", out, &messages));
  EXPECT_EQ(test::ReadFile(out / "GOOD.CMP"), plain);
  for (const auto& e : fs::directory_iterator(out))
    EXPECT_EQ(e.path().parent_path(), out) << e.path();
  EXPECT_FALSE(fs::exists(dir_ / "EVIL.CMP"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "EVIL.CMP"));
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(out)) count += e.is_regular_file();
  // The entry with the path steps is not dropped: it is written under a changed name next to
  // GOOD.CMP.
  EXPECT_EQ(count, 2u);

  messages.clear();
  // A repeated name gives a message but does not make unpacking fail. "../up" does not count as
  // "up", so only the third entry clashes, with "UP".
  ASSERT_TRUE(UnpackArchive(dir_ / "ov_gra.ovd", dir_ / "pics", &messages));
  EXPECT_FALSE(fs::exists(dir_ / "up.png"));
  EXPECT_TRUE(fs::exists(dir_ / "pics" / "UP.png"));
  ASSERT_EQ(messages.size(), 1u) << "the second UP repeats a name";
  EXPECT_NE(messages[0].find("repeats an earlier name"), std::string::npos) << messages[0];
}

// The numbers after B's data replace its true catalog values and put it at 5000, far beyond this
// tiny file. Such an entry is skipped and makes the result false, yet A is still unpacked. Entries
// are counted from 0 in the message.
TEST_F(PackerTest, UnpackReportsLyingEntries) {
  test::WriteFile(dir_ / "ov_cv.ovd",
                  test::MakeArchive("OVN2", {{"A.ogg", {1}}, {"B.ogg", {2}, 0, 5000, 1}}, 8));
  std::vector<std::string> messages;
  EXPECT_FALSE(UnpackArchive(dir_ / "ov_cv.ovd", dir_ / "out", &messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "ov_cv.ovd: entry 1 passes the end of the file (skipped)");
  EXPECT_EQ(test::ReadFile(dir_ / "out" / "A.ogg"), Bytes{1});
}

// Each word must convert to a kind and back to itself. The ASSERT comes before the dereference
// because an unknown word yields no kind. Words are matched exactly, so capitals and an empty word
// are refused.
TEST(ArchiveKindWords, MatchTheCommandLine) {
  for (const char* word : {"scr", "gra", "bgm", "ogm", "anim", "data"}) {
    const auto kind = ArchiveKindFromWord(word);
    ASSERT_TRUE(kind) << word;
    EXPECT_EQ(ArchiveKindWord(*kind), word);
  }
  EXPECT_FALSE(ArchiveKindFromWord("SCR"));
  EXPECT_FALSE(ArchiveKindFromWord(""));
}

}  // namespace
}  // namespace orvo
