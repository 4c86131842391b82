#pragma once
// The settings store that stands in for the registry: a key path ("Software\X")
// and a section name select one INI section; values are strings or integers.
//
// Files. Each key path is one INI file under $XDG_CONFIG_HOME/orvo/ (default
// ~/.config/orvo/): the leading "Software\" is dropped and the rest reduced to
// one safe file-name component, so "Software\Dovrasoft" is "Dovrasoft.ini" and
// a key such as "..\..\x" stays inside the folder. `--settings FILE` puts every
// key in that one file instead, with sections named "KEY/SECTION" (for example
// "[Dovrasoft/ORVO]").
//
// Text. Files are UTF-8 on disk; key, section, name and value are CP932 in
// memory. A section line is "[name]", a value line "name=value"; blanks around
// names and values are ignored, and a value written with blanks at either end
// is put in double quotes. Lines starting with ';' or '#' are comments and are
// kept when the file is rewritten. Names compare ignoring ASCII letter case.
//
// Integers are decimal; a stored value that is not a decimal 32-bit number
// reads as the fallback, and so does a value that has no CP932 form.
//
// Loaded files are kept in memory; every write rewrites its whole file through
// a temporary file and a rename. A file that exists but cannot be read is never
// overwritten: writes to it fail.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvo::platform {

// The --settings override; an empty path goes back to one file per key.
void SetSettingsFile(const std::filesystem::path& file);
void ResetSettingsStore();  // forget loaded files (tests); keeps the override

// The file and the section name in it that a key and section map to.
struct SettingsLocation {
  std::filesystem::path file;  // empty when no settings folder can be found
  std::string section;         // UTF-8, as written between the brackets
};
SettingsLocation LocateSettings(std::string_view key, std::string_view section);

// The file-name component of a key path: "Software\\Dovrasoft" is "Dovrasoft";
// never empty, never a separator or a leading dot.
std::string SettingsKeyComponent(std::string_view key);

std::string ReadSettingString(std::string_view key, std::string_view section, std::string_view name,
                              std::string_view fallback);
int32_t ReadSettingInt(std::string_view key, std::string_view section, std::string_view name,
                       int32_t fallback);
// False when the file cannot be written, or the value holds a line break.
[[nodiscard]] bool WriteSettingString(std::string_view key, std::string_view section,
                                      std::string_view name, std::string_view value);
[[nodiscard]] bool WriteSettingInt(std::string_view key, std::string_view section,
                                   std::string_view name, int32_t value);

}  // namespace orvo::platform
