/*
 * Appends a session's input changes to a text file through one recorder shared by the whole
 * process. StartInputRecording comes first: before it opens the file, and again after
 * FinishInputRecording, the record functions write nothing. They all go through WriteLine, which
 * only notes a failed write, so the caller learns of it from FinishInputRecording. RecordedSeed
 * uses none of this state and reads the seed back from the text of such a file.
 */
#include "platform/backends/input_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/backends/input_file.h"
#include "platform/backends/key_codes.h"

namespace orvo::platform {
namespace {

struct InputRecorder {
  std::FILE* file = nullptr;
  std::string path;
  bool failed = false;
  // Frame of the latest line, the lowest frame the closing quit line may carry.
  int lastFrame = 0;
};

InputRecorder recorder;

void WriteLine(int frame, const std::string& action) {
  if (!recorder.file) return;
  recorder.lastFrame = frame;
  const std::string line = std::to_string(frame) + " " + action + "\n";
  // A failure stays set for the rest of the recording, even if later lines get through.
  if (std::fwrite(line.data(), 1, line.size(), recorder.file) != line.size() ||
      std::fflush(recorder.file) != 0)
    recorder.failed = true;
}

const char* ButtonName(int bit) {
  switch (bit) {
    case kButtonLeft:
      return "left";
    case kButtonRight:
      return "right";
    default:
      return "middle";
  }
}

}  // namespace

bool StartInputRecording(const std::string& path, uint32_t seed, std::string_view gameName,
                         std::string* error) {
  if (recorder.file) std::fclose(recorder.file);
  // A fresh recorder also clears the failure flag and last frame of an earlier recording, which
  // was closed without a quit line.
  recorder = InputRecorder();
  recorder.file = std::fopen(path.c_str(), "wb");
  if (!recorder.file) {
    if (error) *error = path + ": cannot write the recording";
    return false;
  }
  recorder.path = path;
  const std::string header = "# orvo input file recorded from a window session of " +
                             std::string(gameName) + "\n# seed " + std::to_string(seed) + "\n";
  if (std::fputs(header.c_str(), recorder.file) < 0 || std::fflush(recorder.file) != 0) {
    if (error) *error = path + ": cannot write the recording";
    std::fclose(recorder.file);
    recorder = InputRecorder();
    return false;
  }
  return true;
}

bool InputRecordingActive() { return recorder.file != nullptr; }

void RecordMove(int frame, int x, int y) {
  WriteLine(frame, "move " + std::to_string(x) + " " + std::to_string(y));
}

void RecordButton(int frame, bool down, int buttonBit) {
  WriteLine(frame, std::string(down ? "down " : "up ") + ButtonName(buttonBit));
}

void RecordWheel(int frame, int notches) {
  // Downward turns keep their sign: -2 notches at frame 40 give "40 wheel -2".
  if (notches != 0) WriteLine(frame, "wheel " + std::to_string(notches));
}

void RecordKey(int frame, bool down, int keyCode) {
  WriteLine(frame, std::string(down ? "keydown " : "keyup ") + KeyNameOfCode(keyCode));
}

// A path the line format cannot carry (a line break inside) is left out.
void RecordDrop(int frame, std::string_view utf8Path) {
  if (utf8Path.empty() || utf8Path.find_first_of("\r\n") != std::string_view::npos) return;
  WriteLine(frame, "drop " + std::string(utf8Path));
}

bool FinishInputRecording(int frame) {
  if (!recorder.file) return true;
  // With the last line at frame 120, a call with frame 0 writes "120 quit", so frames do not run
  // backwards here.
  WriteLine(std::max(frame, recorder.lastFrame), "quit");
  // The close stands first so that it happens even after a failed write.
  const bool ok = std::fclose(recorder.file) == 0 && !recorder.failed;
  if (!ok)
    std::fprintf(stderr, "orvo: %s: the recording could not be written whole\n",
                 recorder.path.c_str());
  recorder = InputRecorder();
  return ok;
}

std::optional<uint32_t> RecordedSeed(std::string_view text) {
  constexpr std::string_view kSeed = "# seed ";
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line break leaves the text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() != '#') return std::nullopt;  // the events began
    if (line.substr(0, kSeed.size()) != kSeed) continue;
    const std::string_view digits = line.substr(kSeed.size());
    uint32_t seed = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    // The number must fill the line and fit 32 bits: "# seed 42" gives 42, while "# seed 42x" and
    // "# seed 4294967296" give nullopt.
    if (ec == std::errc() && ptr == digits.data() + digits.size()) return seed;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvo::platform
