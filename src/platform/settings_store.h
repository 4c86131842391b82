#pragma once
// The settings store that stands in for the registry: a key path ("Software\X")
// and a section name select one INI section; values are strings or integers.
// Each key path is one INI file under $XDG_CONFIG_HOME/orvo/ (key and section
// reduced to safe file-name components); `--settings FILE` puts every key in
// one file instead. Files are UTF-8 on disk; values are CP932 in memory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvo::platform {

void SetSettingsFile(const std::filesystem::path& file);  // the --settings override
void ResetSettingsStore();                                // forget loaded files (tests)

std::string ReadSettingString(std::string_view key, std::string_view section, std::string_view name,
                              std::string_view fallback);
int32_t ReadSettingInt(std::string_view key, std::string_view section, std::string_view name,
                       int32_t fallback);
bool WriteSettingString(std::string_view key, std::string_view section, std::string_view name,
                        std::string_view value);
bool WriteSettingInt(std::string_view key, std::string_view section, std::string_view name,
                     int32_t value);

}  // namespace orvo::platform
