#include "platform/os/process_environment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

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

}  // namespace

void PrepareProcessEnvironment() {
  // An address type the bus library does not know: connecting fails without
  // starting anything.
  if (!SessionBusReachable()) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 0);
}

}  // namespace orvo::platform
