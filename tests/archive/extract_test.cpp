// Movie and music extraction into the private temporary folder, and the
// platform's own archives read through game paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/file.h"
#include "archive/fixtures.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "support/test_support.h"

namespace orvo {
namespace {

using Bytes = std::vector<uint8_t>;
using test::MakeArchive;
namespace fs = std::filesystem;

// Returns 0 when lstat fails, so a missing file does not look like a real one. lstat does not
// follow a symbolic link: a link reports its own inode, not that of its target.
ino_t Inode(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
mode_t Mode(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::ScratchDir();
    platform::SetGameFolder(dir_);
    test::WriteFile(dir_ / "ov_scr.ovd", MakeArchive("OVN0", {}, 12));
  }
  // Drops the extracted file between tests; a leftover OP.mpg of matching size could otherwise
  // pass for a new extraction.
  void TearDown() override { DeleteTempFile(); }
  fs::path dir_;
};

const Bytes kMovie = {0, 0, 1, 0xBA, 'm', 'o', 'v', 'i', 'e'};
const Bytes kOther = {0, 0, 1, 0xBA, 'o', 't', 'h', 'e', 'r'};

TEST_F(ExtractTest, MovieGoesToThePrivateFolderAndIsReused) {
  test::WriteFile(dir_ / "ov_anim.ovd", MakeArchive("OVN5", {{"OP", kMovie}, {"ED", kOther}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  // The request differs from the catalog name in case and carries an extension; the file written
  // takes the catalog's spelling, OP.mpg.
  const std::string path = ExtractMovie("op.mpg");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fs::path(path).parent_path(), platform::TempFolder());
  EXPECT_EQ(fs::path(path).filename(), "OP.mpg");
  EXPECT_EQ(test::ReadFile(path), kMovie);
  EXPECT_EQ(Mode(path) & 0777, 0600u);
  EXPECT_EQ(Mode(platform::TempFolder()) & 0777, 0700u);
  // The second request reuses the file (same size as the entry).
  const ino_t first = Inode(path);
  EXPECT_EQ(ExtractMovie("OP"), path);
  // An unchanged inode shows that no new file was renamed into place, which a comparison of
  // contents could not tell.
  EXPECT_EQ(Inode(path), first);
  EXPECT_EQ(ExtractMovie("none"), "");
  // Nothing but the file itself is left in the folder.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(platform::TempFolder())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  DeleteTempFile();
  EXPECT_FALSE(fs::exists(path));
  DeleteTempFile();  // nothing remembered: no effect
}

TEST_F(ExtractTest, StaleOrPlantedFilesAreReplacedNotFollowed) {
  test::WriteFile(dir_ / "ov_anim.ovd", MakeArchive("OVN5", {{"OP", kMovie}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  const fs::path target = platform::TempFolder() / "OP.mpg";
  // A partial copy of the wrong size is rewritten.
  test::WriteFile(target, Bytes{1, 2, 3});
  ASSERT_EQ(ExtractMovie("OP"), target.string());
  EXPECT_EQ(test::ReadFile(target), kMovie);
  // A symbolic link in its place is replaced; what it pointed at is untouched.
  fs::remove(target);
  const fs::path victim = dir_ / "victim.bin";
  // The victim has the movie's own length of 9 bytes. A size check that followed the link would
  // take it for a finished copy, and a write through the link would overwrite it; the checks below
  // catch both.
  test::WriteFile(victim, Bytes(kMovie.size(), 'v'));
  fs::create_symlink(victim, target);
  ASSERT_EQ(ExtractMovie("OP"), target.string());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(test::ReadFile(target), kMovie);
  EXPECT_EQ(test::ReadFile(victim), Bytes(kMovie.size(), 'v'));
}

TEST_F(ExtractTest, MusicIsAlwaysRewritten) {
  test::WriteFile(dir_ / "ov_ogm.ovd", MakeArchive("OVN4", {{"BGM01", {'O', 'g', 'g', 'S'}}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  const std::string path = ExtractMusic("bgm01.ogg");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fs::path(path).filename(), "BGM01.ogg");
  EXPECT_EQ(test::ReadFile(path), (Bytes{'O', 'g', 'g', 'S'}));
  const ino_t first = Inode(path);
  EXPECT_EQ(ExtractMusic("BGM01"), path);
  // The old file still exists while its replacement is written, so the two cannot share an inode.
  // If it were deleted first, the file system could hand out the same number again.
  EXPECT_NE(Inode(path), first) << "a new file renamed over the old one";
  EXPECT_EQ(ExtractMusic("BGM02"), "");
}

TEST_F(ExtractTest, EntryNamesCannotLeaveTheFolder) {
  test::WriteFile(
      dir_ / "ov_anim.ovd",
      MakeArchive("OVN5", {{"..\\..\\x", kMovie}, {"../../x", kOther}, {"..", kOther}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  for (const char* name : {"..\\..\\x", "../../x", ".."}) {
    const std::string path = ExtractMovie(name);
    ASSERT_FALSE(path.empty()) << name;
    EXPECT_EQ(fs::path(path).parent_path(), platform::TempFolder()) << path;
    EXPECT_NE(fs::path(path).filename().string()[0], '.') << path;
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
  }
  // This is where ../../x.mpg would land if it were joined to the folder unchanged.
  EXPECT_FALSE(fs::exists(platform::TempFolder().parent_path().parent_path() / "x.mpg"));
  // If every separator were only swapped for the same filler character, both names would give one
  // file and the second movie would take the place of the first.
  EXPECT_NE(ExtractMovie("..\\..\\x"), ExtractMovie("../../x")) << "changed names never collide";
}

TEST_F(ExtractTest, LargeEntriesCopyInChunks) {
  Bytes big((uint64_t{16} << 20) + 12345);
  // i * 7 alone repeats every 256 bytes. Adding i >> 12 shifts the pattern by one at each
  // 4096-byte step, so neighbouring blocks of that size differ and a repeated one shows.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
  test::WriteFile(dir_ / "ov_anim.ovd", MakeArchive("OVN5", {{"BIG", big}}, 8));
  ASSERT_TRUE(LoadCatalogs());
  const std::string path = ExtractMovie("BIG");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(test::ReadFile(path) == big);
}

// --- Platform archives ---------------------------------------------------------

class GameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::ScratchDir();
    platform::SetGameFolder(dir_);
    // The tests below reuse names such as ov_cv.ovd, so an archive remembered from an earlier test
    // must not answer for this one.
    platform::ForgetGameArchives();
  }
  fs::path dir_;
};

TEST_F(GameFileTest, ReadsFromAFolderOrAnArchiveOfTheSameName) {
  // Folder, archive and request spell the name in different case, and the two copies hold
  // different bytes, 1 and 9, so the result tells which one was read.
  test::WriteFile(dir_ / "OV_CV" / "a001.OGG", Bytes{1});
  test::WriteFile(dir_ / "ov_cv.ovd",
                  MakeArchive("OVN2", {{"A001.ogg", {9}}, {"B002.ogg", {2, 2}}}, 8));
  test::WriteFile(dir_ / "ov_se2.ovd", MakeArchive("OVN2", {{"Hit.OGG", {3, 3, 3}}}, 8));
  Bytes data;
  ASSERT_TRUE(platform::LoadGameFile("ov_cv\\A001.ogg", &data));
  EXPECT_EQ(data, Bytes{1}) << "the folder is looked at first";
  ASSERT_TRUE(platform::LoadGameFile("ov_cv\\b002.ogg", &data));
  EXPECT_EQ(data, (Bytes{2, 2})) << "then the archive";
  ASSERT_TRUE(platform::LoadGameFile("OV_SE2\\hit.ogg", &data));
  EXPECT_EQ(data, (Bytes{3, 3, 3}));
  EXPECT_TRUE(platform::GameFileExists("ov_se2\\HIT.OGG"));
  // The extension is part of the name here, unlike in ExtractMovie, which accepts both OP and
  // op.mpg.
  EXPECT_FALSE(platform::GameFileExists("ov_se2\\HIT"));
  EXPECT_FALSE(platform::GameFileExists("ov_se\\HIT.OGG"));
  platform::GameFileLocation where;
  ASSERT_TRUE(platform::LocateGameFile("ov_se2\\hit.ogg", &where));
  EXPECT_EQ(where.file, dir_ / "ov_se2.ovd");
  EXPECT_EQ(where.length, 3u);
  EXPECT_TRUE(platform::GameArchivePresent("ov_cv"));
  EXPECT_TRUE(platform::GameArchivePresent("OV_SE2"));
  EXPECT_FALSE(platform::GameArchivePresent("ov_pg"));
}

TEST_F(GameFileTest, RefusesUnsafePathsAndForeignArchives) {
  test::WriteFile(dir_ / "secret.txt", Bytes{1});
  // The entry name matches the rest of the path ov_cv\..\secret.txt, and secret.txt also exists on
  // disk. The path must therefore be refused for its form, since either lookup could find
  // something.
  test::WriteFile(dir_ / "ov_cv.ovd", MakeArchive("OVN2", {{"..\\secret.txt", {5}}}, 8));
  test::WriteFile(dir_ / "ov_gra.ovd", MakeArchive("OVN1", {{"X.png", {5}}}, 8));
  test::WriteFile(dir_ / "ov_se.ovd", MakeArchive("OVE2", {{"X.ogg", {5}}}, 8));
  Bytes data;
  for (const char* path : {"ov_cv\\..\\secret.txt", "..\\secret.txt", "/etc/passwd", "ov_cv\\",
                           "\\secret.txt", "ov_cv/../secret.txt", ""})
    EXPECT_FALSE(platform::LoadGameFile(path, &data)) << path;
  EXPECT_FALSE(platform::LoadGameFile("ov_gra\\X.png", &data))
      << "kind 1 is not a platform archive";
  EXPECT_FALSE(platform::LoadGameFile("ov_se\\X.ogg", &data)) << "platform archives are plain";
  // Shows that the refusals above are not caused by a missing or unreadable file.
  EXPECT_TRUE(platform::LoadGameFile("secret.txt", &data)) << "plain game files read as they are";
}

TEST_F(GameFileTest, NoticesWhenAnArchiveChanges) {
  test::WriteFile(dir_ / "ov_cv.ovd", MakeArchive("OVN2", {{"A.ogg", {1}}}, 8));
  Bytes data;
  ASSERT_TRUE(platform::LoadGameFile("ov_cv\\A.ogg", &data));
  // A second catalog entry moves the data of A.ogg from offset 16 + 14 = 30 to 16 + 28 = 44 and
  // its length grows from 1 to 2, so a catalog kept from the first read would return the wrong
  // bytes.
  test::WriteFile(dir_ / "ov_cv.ovd", MakeArchive("OVN2", {{"A.ogg", {7, 7}}, {"B.ogg", {1}}}, 8));
  ASSERT_TRUE(platform::LoadGameFile("ov_cv\\A.ogg", &data));
  EXPECT_EQ(data, (Bytes{7, 7}));
}

}  // namespace
}  // namespace orvo
