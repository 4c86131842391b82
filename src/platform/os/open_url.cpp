/*
 * Checks a web address and hands it to xdg-open in a child process, without waiting for that
 * process to end. OpenWebAddress refuses what IsWebAddress rejects, collects earlier openers that
 * have ended, then spawns the new one and adds its pid to a list shared between calls. The list
 * has no lock, so calls must not overlap.
 */
#include "platform/os/open_url.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace orvo::platform {

namespace {

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool SafeAddressByte(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case '"':
    case '\'':
    case '\\':
    case '<':
    case '>':
    case '`':
      return false;
    default:
      return true;
  }
}

// Openers started earlier that have ended; collected so none stays behind
// as a zombie.
std::vector<pid_t> running;

void CollectEnded() {
  std::vector<pid_t> still;
  for (const pid_t pid : running) {
    int status = 0;
    // With WNOHANG, 0 means the child is still running. An ended child gives its pid and an error
    // gives -1; both leave the list.
    if (waitpid(pid, &status, WNOHANG) == 0) still.push_back(pid);
  }
  running.swap(still);
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  if (address.size() > kMaxWebAddressBytes) return false;
  size_t hostStart = 0;
  if (StartsWithIgnoringCase(address, "http://")) {
    hostStart = 7;
  } else if (StartsWithIgnoringCase(address, "https://")) {
    hostStart = 8;
  } else {
    return false;
  }
  if (hostStart >= address.size() || address[hostStart] == '/') return false;
  for (const char c : address)
    if (!SafeAddressByte(static_cast<unsigned char>(c))) return false;
  return true;
}

bool OpenWebAddress(std::string_view address) {
  if (!IsWebAddress(address)) return false;
  CollectEnded();
  std::string program = "xdg-open";
  // A string_view need not end in a zero byte and argv takes mutable pointers, so the address is
  // copied into a string that outlives the spawn call.
  std::string argument(address);
  std::vector<char*> argv = {program.data(), argument.data(), nullptr};

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // The opener reads nothing from the game and inherits none of its files.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  pid_t pid = -1;
  // Searches PATH for the program and returns an error number directly, 0 meaning success.
  const int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  running.push_back(pid);
  return true;
}

}  // namespace orvo::platform
