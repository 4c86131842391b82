/*
 * Checks the rules for files on a POSIX system: which game paths are accepted and how they are
 * found on disk, how reads treat ranges and limits, how files are replaced and mapped, and how a
 * second process is kept out. Tests that write files do so in a folder of their own. SetGameFolder
 * sets the root for ResolveGamePath, so it comes first.
 */
#include "platform/files/files.h"
#include "platform/files/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace orvo::platform {
namespace {

// Backslash is the separator. A component may be neither empty nor exactly one or two dots, so a
// leading, doubled or trailing backslash fails while "..hidden" passes. In "a\x01z" the hex escape
// ends at z, so the name holds a control character.
TEST(GamePaths, SafetyRules) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"ov_cv\\A001.ogg", true}, {"BG01.png", true}, {"", false},
      {"\\etc\\passwd", false},  {"..\\x", false},   {"ov_cv\\..\\..\\x", false},
      {"a\\.\\b", false},        {"a/b", false},     {"c:x", false},
      {"a\\\\b", false},         {"a\\", false},     {"a\x01z", false},
      {"..hidden", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeGamePath(c.name), c.safe) << c.name;
}

// The names are asked for in lower case but the result carries the spelling found on disk. The
// last path would lead back to an existing file and is still refused, because its form alone
// breaks the rules.
TEST(GamePaths, ResolvesComponentsIgnoringCase) {
  auto dir = test::ScratchDir();
  test::WriteText(dir / "Ov_Cv" / "A001.OGG", "x");
  SetGameFolder(dir);
  auto found = ResolveGamePath("ov_cv\\a001.ogg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->filename(), "A001.OGG");
  EXPECT_FALSE(ResolveGamePath("ov_cv\\missing.ogg"));
  EXPECT_FALSE(ResolveGamePath("ov_cv\\..\\ov_cv\\A001.OGG"));
}

// This name has no dots to object to, so a check of the text alone would let it through; the
// refusal has to come from where the link leads.
TEST(GamePaths, SymlinkOutOfTheFolderIsRefused) {
  auto dir = test::ScratchDir();
  test::WriteText(dir / "outside" / "secret.txt", "x");
  std::filesystem::create_directories(dir / "game");
  std::filesystem::create_symlink(dir / "outside", dir / "game" / "link");
  SetGameFolder(dir / "game");
  EXPECT_FALSE(ResolveGamePath("link\\secret.txt"));
}

TEST(Files, RangeReadsStopAtTheEnd) {
  auto dir = test::ScratchDir();
  test::WriteFile(dir / "f", {1, 2, 3, 4});
  std::vector<uint8_t> out;
  EXPECT_TRUE(ReadFileRange(dir / "f", 1, 3, &out));
  EXPECT_EQ(out, (std::vector<uint8_t>{2, 3, 4}));
  // Offset 4 is the end of the four bytes, where an empty range is still valid; offset 5 is past
  // it and fails even for no bytes.
  EXPECT_TRUE(ReadFileRange(dir / "f", 4, 0, &out));
  EXPECT_FALSE(ReadFileRange(dir / "f", 2, 3, &out));
  EXPECT_FALSE(ReadFileRange(dir / "f", 5, 0, &out));
  // The offset plus 2 wraps round to 1 in 64 bits, so a check on the plain sum would take this
  // range for one inside the file.
  EXPECT_FALSE(ReadFileRange(dir / "f", ~uint64_t{0}, 2, &out));
  // The last argument is an inclusive limit: four bytes are refused at 3, not cut short, and read
  // at 4.
  EXPECT_FALSE(ReadWholeFile(dir / "f", &out, 3));
  EXPECT_TRUE(ReadWholeFile(dir / "f", &out, 4));
}

class AtomicWrite : public ::testing::TestWithParam<uint8_t> {};

TEST_P(AtomicWrite, ReplacesWholeAndLeavesNoTemporary) {
  auto dir = test::ScratchDir();
  test::WriteText(dir / "save", "old");
  const char text[] = "new!";
  ASSERT_TRUE(WriteFileAtomic(dir / "save", text, 4, GetParam()));
  EXPECT_EQ(test::ReadFile(dir / "save"), (std::vector<uint8_t>{'n', 'e', 'w', '!'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  EXPECT_FALSE(WriteFileAtomic(dir / "no_such_folder" / "x", text, 4, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Files, AtomicWrite,
                         ::testing::Values(Durability::Synced, Durability::Rebuildable));

// Pieces land only on commit; a writer dropped before it leaves the old file
// and no temporary behind.
TEST(Files, WriterInPiecesCommitsOrLeavesNothing) {
  auto dir = test::ScratchDir();
  test::WriteText(dir / "atlas", "old");
  {
    // The block ends the writer's life without a commit, before the folder is checked.
    AtomicFileWriter writer(dir / "atlas");
    ASSERT_TRUE(writer.Write("ab", 2));
    ASSERT_TRUE(writer.Write("cd", 2));
  }
  EXPECT_EQ(test::ReadFile(dir / "atlas"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  {
    AtomicFileWriter writer(dir / "atlas");
    ASSERT_TRUE(writer.Write("ab", 2) && writer.Write("cd", 2));
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(writer.Commit());
  }
  EXPECT_EQ(test::ReadFile(dir / "atlas"), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
  AtomicFileWriter nowhere(dir / "no_such_folder" / "x");
  EXPECT_FALSE(nowhere.ok());
  EXPECT_FALSE(nowhere.Write("ab", 2));
  EXPECT_FALSE(nowhere.Commit());
}

TEST(Files, MappingShowsTheBytesItWasMadeFrom) {
  auto dir = test::ScratchDir();
  test::WriteText(dir / "cells", "glyphs");
  MappedFile file;
  ASSERT_TRUE(MapFileReadOnly(dir / "cells", &file));
  ASSERT_EQ(file.bytes().size(), 6u);
  // A file replaced through a rename leaves the mapping as it was.
  ASSERT_TRUE(WriteFileAtomic(dir / "cells", "other!!", 7));
  EXPECT_EQ(std::string(file.bytes().begin(), file.bytes().end()), "glyphs");
  MappedFile moved = std::move(file);
  EXPECT_FALSE(file.mapped());
  EXPECT_EQ(moved.bytes().size(), 6u);

  // moved still holds the six bytes here, so these checks also show that a failed call drops the
  // earlier mapping. An empty file counts as a failure; mmap refuses a length of zero.
  test::WriteText(dir / "empty", "");
  EXPECT_FALSE(MapFileReadOnly(dir / "empty", &moved));
  EXPECT_FALSE(moved.mapped());
  EXPECT_FALSE(MapFileReadOnly(dir / "missing", &moved));
  EXPECT_FALSE(MapFileReadOnly(dir, &moved));
}

TEST(Files, SafeFileComponentStaysOneComponent) {
  // Replacement is one for one: the two leading dots and both backslashes become underscores,
  // seven characters in and seven out, while the inner dots stay.
  EXPECT_EQ(SafeFileComponent("..\\..\\x"), "___.._x");
  EXPECT_EQ(SafeFileComponent("../x"), "___x");
  EXPECT_EQ(SafeFileComponent(""), "_");
  EXPECT_EQ(SafeFileComponent("OP.mpg"), "OP.mpg");
  EXPECT_EQ(SafeFileComponent(".."), "__");
}

TEST(Files, TempFolderIsPrivate) {
  const auto& folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  auto perms = std::filesystem::status(folder).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::group_all, std::filesystem::perms::none);
  EXPECT_EQ(perms & std::filesystem::perms::others_all, std::filesystem::perms::none);
}

// Each case: the game the first holder runs, the one a second process
// starts, and whether the second may start.
struct GuardCase {
  const char* held;
  const char* started;
  bool startsToo;
};

class InstanceGuardCases : public ::testing::TestWithParam<GuardCase> {};

TEST_P(InstanceGuardCases, OnlyTheSameGameIsRefusedAndAsksForTheFirstWindow) {
  const GuardCase& c = GetParam();
  // The guard's files in a folder of this test's own: ctest runs the cases
  // (and other checkouts their suites) side by side. A short path, for the
  // raise socket's address.
  char folder[] = "/tmp/orvo_guard_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string runtime = folder;
  const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer from getenv; afterwards oldRuntime only tells
  // whether the variable was set.
  const std::string restore = oldRuntime ? oldRuntime : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string guard = "ORVO_TEST_GUARD";
  ASSERT_TRUE(AcquireInstanceGuard(guard, c.held));
  EXPECT_FALSE(TakeRaiseRequest());
  // flock is per open file: a second open in this process conflicts too.
  const int pid = fork();
  // The child reports through its exit code, 1 for started. _exit skips the exit handlers
  // inherited from the test process.
  if (pid == 0) {
    const bool started = AcquireInstanceGuard(guard, c.started);
    _exit(started ? 1 : 0);
  }
  int status = 0;
  // Waiting for the child first means that its raise request, if it made one, was sent before it
  // is looked for.
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), c.startsToo ? 1 : 0);
  EXPECT_EQ(TakeRaiseRequest(), !c.startsToo);
  EXPECT_FALSE(TakeRaiseRequest()) << "a request is taken once";
  ReleaseInstanceGuard();
  // Released, the same game starts again.
  ASSERT_TRUE(AcquireInstanceGuard(guard, c.held));
  ReleaseInstanceGuard();
  if (oldRuntime)
    setenv("XDG_RUNTIME_DIR", restore.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(runtime);
}

INSTANTIATE_TEST_SUITE_P(Games, InstanceGuardCases,
                         ::testing::Values(GuardCase{"GameA", "GameA", false},
                                           GuardCase{"GameA", "GameB", true},
                                           GuardCase{"夏の日", "夏の日", false}));

}  // namespace
}  // namespace orvo::platform
