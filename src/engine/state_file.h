#pragma once
// The state file of headless runs: one JSON object (UTF-8) describing the
// engine at the end of a pass. Key names and meanings never change once they
// exist; subsystems add their keys as they land.
#include <cstdint>
#include <string>

namespace orvo {

std::string EngineStateJson(int32_t pass);

// A CP932 text as a JSON string literal (quotes included), UTF-8.
std::string JsonString(const std::string& cp932);

}  // namespace orvo
