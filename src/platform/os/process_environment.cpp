#include "platform/os/process_environment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"

namespace orvo::platform {
namespace {

bool SessionBusReachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && address[0] != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] == '\0') return false;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The folder libX11 keeps compiled compose tables in, unless the user chose
// one (XCOMPOSECACHE) or keeps ~/.compose-cache, which it finds itself.
void UseComposeCache() {
  namespace fs = std::filesystem;
  if (std::getenv("XCOMPOSECACHE")) return;
  std::error_code ec;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    if (fs::is_directory(fs::path(home) / ".compose-cache", ec)) return;
  }
  const fs::path cache = CacheFolder();
  if (cache.empty()) return;
  const fs::path folder = cache / "x11-compose";
  fs::create_directories(folder, ec);
  if (ec) return;
  // Its tables are the user's own: nobody else writes there.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return;
  setenv("XCOMPOSECACHE", folder.c_str(), 1);
}

}  // namespace

void PrepareProcessEnvironment() {
  // An address type the bus library does not know: connecting fails without
  // starting anything.
  if (!SessionBusReachable()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  UseComposeCache();
}

}  // namespace orvo::platform
