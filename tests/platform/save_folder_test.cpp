// Where the save files go: the game folder's "save" when it can be used,
// else the user's data folder under the game's key.
#include "platform/files/save_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/files.h"
#include "support/test_support.h"

namespace orvo::platform {
namespace {

namespace fs = std::filesystem;

class SaveFolderTest : public ::testing::Test {
 protected:
  fs::path dir;
  std::string savedDataHome;
  void SetUp() override {
    dir = test::ScratchDir();
    fs::create_directories(dir / "game");
    SetGameFolder(dir / "game");
    if (const char* d = std::getenv("XDG_DATA_HOME")) savedDataHome = d;
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  void TearDown() override {
    if (savedDataHome.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
    }
  }
};

TEST_F(SaveFolderTest, InsideTheGameFolder) {
  EXPECT_EQ(PrepareSaveFolder("My Game"), GameFolder() / "save");
  EXPECT_TRUE(fs::is_directory(GameFolder() / "save"));
  EXPECT_EQ(SaveFolder(), GameFolder() / "save");
}

// A game folder that cannot hold the folder (here a file is in the way)
// sends the saves to the data folder, the key made one file-name component.
TEST_F(SaveFolderTest, ElseInTheUsersDataFolder) {
  test::WriteText(GameFolder() / "save", "not a folder");
  const fs::path expected = dir / "data" / "orvo" / SafeFileComponent("../evil/key");
  EXPECT_EQ(PrepareSaveFolder("../evil/key"), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(expected.parent_path(), dir / "data" / "orvo");
}

}  // namespace
}  // namespace orvo::platform
