/*
 * Converts sound files to WADY and WADY back to WAV from the command line. RunWadyCommand picks
 * the direction by the first argument and passes the whole list on, so that word is still at index
 * 0 in Encode and Decode. Both read the input whole, convert in memory and write the output last,
 * so a failed conversion leaves no output file. Wrong arguments end in Usage with status 2, and
 * trouble with a file ends in Failure with status 1.
 */
#include "tools/wady_tool.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/files/files.h"
#include "sound/wady/looped_sound.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "tools/options.h"

namespace orvo {

namespace {

constexpr const char kUsage[] =
    "usage: orvo wady encode IN.wav|IN.ogg OUT.wady [--loop-start S] [--loop-end S]\n"
    "       orvo wady decode IN.wady OUT.wav\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "orvo wady: %s\n%s", message.c_str(), kUsage);
  return 2;
}

int Failure(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "orvo wady: %s: %s\n", file.c_str(), message.c_str());
  return 1;
}

// The whole text must be one decimal number that fits 32 bits: "", "-1", "12x" and "4294967296"
// all give nullopt.
std::optional<uint32_t> ParseFrame(const std::string& text) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

bool WriteOut(const std::string& path, const std::vector<uint8_t>& bytes) {
  return platform::WriteFileAtomic(path, bytes.data(), bytes.size());
}

int Encode(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  // A loop point not given on the command line stays empty, which leaves the choice to the
  // encoder.
  WadyLoopChoice loop;
  constexpr std::string_view kStart = "--loop-start needs a sample number 0..4294967295";
  constexpr std::string_view kEnd = "--loop-end needs a sample number 0..4294967295";
  // Each handler returns an empty string to accept its value, or the message to show.
  const ToolOption options[] = {
      {"--loop-start", true,
       [&](const std::string& v) {
         loop.startFrame = ParseFrame(v);
         return loop.startFrame ? std::string() : std::string(kStart);
       },
       kStart},
      {"--loop-end", true,
       [&](const std::string& v) {
         loop.endFrame = ParseFrame(v);
         if (!loop.endFrame) return std::string(kEnd);
         // The end is the first frame not played, so 0 could not leave a single frame in the loop.
         return *loop.endFrame == 0 ? std::string("--loop-end must be above 0") : std::string();
       },
       kEnd},
  };
  // Skips the command word; what is not an option lands in files. RunWadyCommand has already ruled
  // out an empty list.
  if (const std::string problem = ReadToolOptions(std::span(args).subspan(1), options, &files);
      !problem.empty())
    return Usage(problem);
  if (files.size() != 2) return Usage("encode takes IN.wav (or .ogg) and OUT.wady");
  const std::string& in = files[0];
  std::vector<uint8_t> bytes, wady;
  std::string error;
  if (!platform::ReadWholeFile(in, &bytes)) return Failure(in, "cannot read the file");
  if (!EncodeSoundFileAsWady(bytes, loop, &wady, &error)) return Failure(in, error);
  if (!WriteOut(files[1], wady)) return Failure(files[1], "cannot write the file");
  return 0;
}

int Decode(const std::vector<std::string>& args) {
  // The count includes "decode" itself, so 3 means two files.
  if (args.size() != 3) return Usage("decode takes IN.wady and OUT.wav");
  const std::string& in = args[1];
  std::vector<uint8_t> bytes;
  if (!platform::ReadWholeFile(in, &bytes)) return Failure(in, "cannot read the file");
  WadyHeader header;
  // A span owns no data, so bytes has to stay alive until the decoding below is done.
  std::span<const uint8_t> coded;
  std::string error;
  if (!ParseWady(bytes, &header, &coded, &error)) return Failure(in, error);
  LoopedSound out;
  out.sound.channels = header.channels;
  out.sound.rateHz = static_cast<int>(header.rate);
  // Widened before multiplying, because frames times channels can pass 32 bits: 3,000,000,000
  // stereo frames are 6,000,000,000 samples.
  out.sound.samples.resize(size_t{header.frames} * static_cast<size_t>(header.channels));
  if (!DecodeWadyRange(header, coded, 0, header.frames, out.sound.samples))
    return Failure(in, "cannot be decoded");
  // A loop over the whole sound is not written out. With 1000 frames, 0..1000 counts as no loop,
  // while 200..1000 and 0..900 do count.
  out.hasLoop = header.loopStartFrame != 0 || header.loopEndFrame != header.frames;
  out.loopStartFrame = header.loopStartFrame;
  out.loopEndFrame = header.loopEndFrame;
  std::vector<uint8_t> wav;
  if (!WriteLoopedWav(out, &wav))
    return Failure(in, "a WAV file cannot hold a sound at " + std::to_string(header.rate) +
                           " Hz (" + std::to_string(platform::kMinSoundRateHz) + ".." +
                           std::to_string(platform::kMaxSoundRateHz) + ")");
  if (!WriteOut(args[2], wav)) return Failure(args[2], "cannot write the file");
  return 0;
}

}  // namespace

int RunWadyCommand(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("encode or decode?");
  if (args[0] == "encode") return Encode(args);
  if (args[0] == "decode") return Decode(args);
  return Usage("unknown command \"" + args[0] + "\"");
}

}  // namespace orvo
