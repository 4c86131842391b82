#include "platform/os/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace orvo::platform {

void KeepBusFromAutolaunching() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && address[0] != '\0') return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] != '\0') {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return;
  }
  // An address type the bus library does not know: connecting fails without
  // starting anything.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace orvo::platform
