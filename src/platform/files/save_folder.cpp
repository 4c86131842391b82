/*
 * Decides where saves go and remembers the choice in one file-wide path that SaveFolder hands out
 * by reference. PrepareSaveFolder tries "save" in the game folder, then the per-user folder, and
 * keeps the first that exists writable or can be made so. It has to run before SaveFolder is of
 * use, and a second run replaces the choice for everyone holding the reference.
 */
#include "platform/files/save_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/files/files.h"

namespace orvo::platform {

namespace fs = std::filesystem;

namespace {

fs::path saveFolder;

bool WritableFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// The folder itself when it exists and is writable, else made inside a
// writable parent.
bool UsableOrMade(const fs::path& folder, bool makeParents) {
  if (WritableFolder(folder)) return true;
  std::error_code ec;
  // Something already there that failed the test above, a plain file or a read-only folder, is
  // left untouched and the place counts as unusable.
  if (fs::exists(folder, ec)) return false;
  if (makeParents) {
    fs::create_directories(folder, ec);
  } else {
    if (!WritableFolder(folder.parent_path())) return false;
    fs::create_directory(folder, ec);
  }
  if (ec) return false;
  // Creation follows the umask, so the mode of a newly made folder is set to owner-only here.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return WritableFolder(folder);
}

}  // namespace

fs::path UserSaveFolder(std::string_view keyNameUtf8) {
  fs::path base;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "orvo" / SafeFileComponent(keyNameUtf8);
}

const fs::path& PrepareSaveFolder(std::string_view keyNameUtf8) {
  saveFolder.clear();
  const fs::path inGame = GameFolder() / "save";
  if (UsableOrMade(inGame, false)) {
    saveFolder = inGame;
    return saveFolder;
  }
  const fs::path user = UserSaveFolder(keyNameUtf8);
  if (!user.empty() && UsableOrMade(user, true)) saveFolder = user;
  return saveFolder;
}

const fs::path& SaveFolder() { return saveFolder; }

}  // namespace orvo::platform
