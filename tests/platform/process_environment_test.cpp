// What the process sets in its environment before the libraries start.
#include "platform/os/process_environment.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace orvo::platform {
namespace {

namespace fs = std::filesystem;

// SetUp saves and clears exactly these names and TearDown restores them by index, so a variable
// that a test sets must be listed here or its value leaks into later tests.
constexpr std::array<const char*, 6> kVariables = {
    "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XCOMPOSECACHE", "HOME",
    "XDG_CACHE_HOME",           "ALSOFT_LOGLEVEL"};

// Returns a copy, because a later setenv or unsetenv can invalidate the pointer getenv gave. An
// unset variable is nullopt, which stays distinct from one set to empty text.
std::optional<std::string> Get(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Takes what Get returned, so a variable that was absent before the test is removed again, not
// left behind as empty text.
void Set(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

// Each test starts from a home, a cache folder and a runtime folder of its
// own, with none of the variables the start-up looks at set.
class ProcessEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < kVariables.size(); ++i) saved_[i] = Get(kVariables[i]);
    for (const char* name : kVariables) unsetenv(name);
    root_ = test::ScratchDir();
    fs::create_directories(root_ / "home");
    // A socket's path must be short: the runtime folder lives in /tmp.
    char runtime[] = "/tmp/orvo-runtime-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why the template is a writable array.
    // If it fails, runtime_ stays empty and TearDown removes nothing.
    ASSERT_NE(mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    setenv("HOME", (root_ / "home").c_str(), 1);
    // Only the home folder exists at this point; the cache folder is named but not made, so a test
    // that finds it has seen the start-up create it.
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    for (size_t i = 0; i < kVariables.size(); ++i) Set(kVariables[i], saved_[i]);
    std::error_code ec;
    if (!runtime_.empty()) fs::remove_all(runtime_, ec);
  }
  fs::path root_;
  fs::path runtime_;

 private:
  std::array<std::optional<std::string>, kVariables.size()> saved_;
};

TEST_F(ProcessEnvironment, WithoutABusTheBusLibraryIsKeptFromStartingOne) {
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
}

TEST_F(ProcessEnvironment, AReachableBusIsLeftAlone) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");

  // The user bus socket in the runtime folder is found without the variable.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (runtime_ / "bus").string();
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::copy(path.begin(), path.end(), address.sun_path);
  // bind is what makes the socket file appear. Nothing listens on it, so the start-up has to be
  // content with finding the socket in the runtime folder.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);
  close(s);
}

TEST_F(ProcessEnvironment, TheComposeTableIsKeptInAPrivateCacheFolder) {
  PrepareProcessEnvironment();
  const fs::path folder = root_ / "cache" / "orvo" / "x11-compose";
  EXPECT_EQ(Get("XCOMPOSECACHE"), folder.string());
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file-type bits and leaves the permissions: 0700 means the owner alone can
  // enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ProcessEnvironment, TheUsersOwnComposeCacheWins) {
  setenv("XCOMPOSECACHE", "/somewhere/else", 1);
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("XCOMPOSECACHE"), "/somewhere/else");

  unsetenv("XCOMPOSECACHE");
  fs::create_directories(root_ / "home" / ".compose-cache");
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("XCOMPOSECACHE"), std::nullopt);  // libX11 finds ~/.compose-cache itself
  // Covers both calls above: neither the preset variable nor the folder in the home may lead to an
  // unused cache folder.
  EXPECT_FALSE(fs::exists(root_ / "cache" / "orvo" / "x11-compose"));
}

TEST_F(ProcessEnvironment, TheSoundLogIsQuietUnlessTheUserAskedForIt) {
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("ALSOFT_LOGLEVEL"), "0");
  setenv("ALSOFT_LOGLEVEL", "3", 1);
  PrepareProcessEnvironment();
  EXPECT_EQ(Get("ALSOFT_LOGLEVEL"), "3");
}

}  // namespace
}  // namespace orvo::platform
