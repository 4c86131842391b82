#pragma once
// Small helpers shared by the test binaries: scratch folders and file bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/soft_image.h"

namespace orvo::test {

// A fresh folder under the build's test_output/, named for the running test.
// It is left on disk so that a failed run can be inspected.
std::filesystem::path ScratchDir();

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// Runs the orvo binary with the given arguments; returns its exit status and
// fills `output` with its standard output and error.
int RunOrvo(const std::vector<std::string>& args, std::string* output = nullptr);

// A picture of width x height pixels of one colour (0xAARRGGBB).
platform::SoftImage SolidImage(int width, int height, uint32_t colour);

}  // namespace orvo::test
