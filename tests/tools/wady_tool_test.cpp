// `orvo wady encode|decode` through the binary: files, loop points, exit
// statuses and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/files/byte_order.h"
#include "sound/wady/looped_sound.h"
#include "sound/wady/wady.h"
#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Runs the wady commands on files in a scratch folder and checks the exit status, the printed text
// and the files left behind. Inputs are built in memory, as WAV bytes through WriteLoopedWav or as
// WADY headers filled in by hand, and the fixture supplies the folder they are written to. One
// test follows a sound through encode, decode and encode again. A table of cases then pins the
// first output line of each failure, and a last test checks a header whose data size is false.
std::vector<uint8_t> ToneFile(int channels, size_t frames,
                              std::vector<int16_t>* samples = nullptr) {
  LoopedSound s{.sound = {.rateHz = 22050, .channels = channels}};
  // The samples are interleaved, and the integer division i / channels gives the frame number, so
  // both channels of a stereo tone hold the same value in a frame: samples 6 and 7 both belong to
  // frame 3.
  for (size_t i = 0; i < frames * channels; ++i)
    s.sound.samples.push_back(
        static_cast<int16_t>(16384 * std::sin(2 * M_PI * 440 * (i / channels) / 22050.0)));
  std::vector<uint8_t> file;
  // EXPECT rather than ASSERT, because a fatal gtest assertion returns from a void function only
  // and this helper returns the bytes.
  EXPECT_TRUE(WriteLoopedWav(s, &file));
  if (samples) *samples = s.sound.samples;
  return file;
}

// Parses a decoded WAV through the same reader the encoder tests' inputs must satisfy, and prints
// the reader's own message on failure. The test goes on after a failure here, with whatever the
// reader left in the result.
LoopedSound ReadBack(const fs::path& path) {
  LoopedSound s;
  std::string error;
  EXPECT_TRUE(ReadLoopedSound(test::ReadFile(path), &s, &error)) << error;
  return s;
}

class WadyToolTest : public ::testing::Test {
 protected:
  // Runs before each test body, so Path and dir_ are usable from a test's first line.
  void SetUp() override { dir_ = test::ScratchDir(); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(WadyToolTest, EncodeThenDecodeKeepsTheSoundAndTheLoop) {
  std::vector<int16_t> tone;
  // The tone is kept as well as written, since the decoded samples are compared with it further
  // down.
  test::WriteFile(Path("in.wav"), ToneFile(2, 10000, &tone));
  std::string out;
  ASSERT_EQ(test::RunOrvo({"wady", "encode", Path("in.wav"), Path("m.wady"), "--loop-start", "2500",
                           "--loop-end", "9000"},
                          &out),
            0)
      << out;
  // A successful encode prints nothing.
  EXPECT_EQ(out, "");
  const auto wady = test::ReadFile(Path("m.wady"));
  WadyHeader h;
  std::span<const uint8_t> coded;
  ASSERT_TRUE(ParseWady(wady, &h, &coded, nullptr));
  EXPECT_EQ(h.rate, 22050u);
  // The tool takes loop points in frames, but the header stores them as byte offsets into the
  // coded data. A sample takes one coded byte, so a stereo frame takes two: frame 2500 is stored
  // as 5000, and the end at 9000 as 18000.
  EXPECT_EQ(Le32(&wady[24]), 2500u * 2);
  EXPECT_EQ(Le32(&wady[20]), 9000u * 2);

  ASSERT_EQ(test::RunOrvo({"wady", "decode", Path("m.wady"), Path("out.wav")}, &out), 0) << out;
  LoopedSound back = ReadBack(dir_ / "out.wav");
  EXPECT_EQ(back.sound.channels, 2);
  EXPECT_EQ(back.sound.rateHz, 22050);
  ASSERT_EQ(back.sound.samples.size(), tone.size());
  // The coding is lossy, so samples are held to a largest error instead of equality. 511 is the
  // gap between the highest sample, 32767, and the highest absolute level, 32256.
  for (size_t i = 0; i < tone.size(); ++i)
    ASSERT_LE(std::abs(back.sound.samples[i] - tone[i]), 511) << i;
  EXPECT_TRUE(back.hasLoop);
  // Decoding turns the byte offsets back into frames, 5000 / 2 = 2500, and the loop survives the
  // trip through the WAV file.
  EXPECT_EQ(back.loopStartFrame, 2500u);
  EXPECT_EQ(back.loopEndFrame, 9000u);

  // The decoded file's loop travels into the next encoding; a loop over the
  // whole sound is written as none.
  ASSERT_EQ(test::RunOrvo({"wady", "encode", Path("out.wav"), Path("again.wady")}, &out), 0) << out;
  // No loop options were given for this encode, so the stored start can only have come from the
  // loop in out.wav.
  EXPECT_EQ(Le32(&test::ReadFile(Path("again.wady"))[24]), 2500u * 2);
  ASSERT_EQ(test::RunOrvo({"wady", "encode", Path("in.wav"), Path("whole.wady")}, &out), 0) << out;
  ASSERT_EQ(test::RunOrvo({"wady", "decode", Path("whole.wady"), Path("whole.wav")}, &out), 0);
  EXPECT_FALSE(ReadBack(dir_ / "whole.wav").hasLoop);
}

// One failing command line with the result it must give. The name becomes the gtest case name, so
// it is limited to letters and digits and must be unique in the table.
struct ToolCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the scratch folder
  int status;
  const char* message;  // the first line of the output, "@" again the folder
};

class WadyToolErrors : public WadyToolTest, public ::testing::WithParamInterface<ToolCase> {};

// A well-formed mono entry of 10 coded bytes whose rate, 500 Hz, is accepted by the WADY header
// but lies below the 1000 Hz minimum for a WAV file. Decoding therefore gets past the header and
// fails at the output format. The loop fields stay 0, which means the whole sound.
std::vector<uint8_t> LowRateWady() {
  std::vector<uint8_t> entry(48 + 10, 0);
  std::memcpy(entry.data(), "WADY", 4);
  PutLe16(&entry[6], 1);
  PutLe32(&entry[8], 500);
  PutLe32(&entry[12], 10);
  return entry;
}

// Used on the arguments and on the expected message alike, so the table can name files in a folder
// known only at run time. The text is taken by value, which leaves the shared case unchanged.
std::string Expand(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

TEST_P(WadyToolErrors, ExitStatusAndMessage) {
  const ToolCase& c = GetParam();
  // The three inputs are written for every case, whether it uses them or not. The 100 frames of
  // mono.wav are the length that the loop cases in the table count on.
  test::WriteFile(Path("mono.wav"), ToneFile(1, 100));
  test::WriteFile(Path("low.wady"), LowRateWady());
  test::WriteText(Path("text.wav"), "hello");
  std::vector<std::string> args = {"wady"};
  for (const std::string& a : c.args) args.push_back(Expand(a, dir_.string()));
  std::string out;
  EXPECT_EQ(test::RunOrvo(args, &out), c.status) << out;
  // Only the first line is compared, so longer output such as a usage text may follow it. When
  // there is no newline, find returns npos and substr takes the whole output.
  EXPECT_EQ(out.substr(0, out.find('\n')), Expand(c.message, dir_.string()));
  // No failure may leave an output behind. For OutputFolderMissing the same check shows that the
  // missing folder was not created either.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// Status 2 marks a command line that is wrong in itself, and status 1 a failure over the files or
// the sound in them. The loop cases show the difference: "--loop-end 0" is refused with 2 without
// regard to the sound, while 101 gives 1 because mono.wav has 100 frames. A start of 100 fails as
// well, since the end defaults to frame 100 and a loop needs at least one frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, WadyToolErrors,
    ::testing::Values(
        ToolCase{"NoCommand", {}, 2, "orvo wady: encode or decode?"},
        ToolCase{"UnknownCommand", {"play"}, 2, "orvo wady: unknown command \"play\""},
        ToolCase{"EncodeOneFile",
                 {"encode", "@/mono.wav"},
                 2,
                 "orvo wady: encode takes IN.wav (or .ogg) and OUT.wady"},
        ToolCase{"LoopStartNotANumber",
                 {"encode", "@/mono.wav", "@/out", "--loop-start", "x"},
                 2,
                 "orvo wady: --loop-start needs a sample number 0..4294967295"},
        ToolCase{"LoopEndMissing",
                 {"encode", "@/mono.wav", "@/out", "--loop-end"},
                 2,
                 "orvo wady: --loop-end needs a sample number 0..4294967295"},
        ToolCase{"LoopEndZero",
                 {"encode", "@/mono.wav", "@/out", "--loop-end", "0"},
                 2,
                 "orvo wady: --loop-end must be above 0"},
        ToolCase{"UnknownOption",
                 {"encode", "@/mono.wav", "@/out", "--fast"},
                 2,
                 "orvo wady: unknown option --fast"},
        ToolCase{"DecodeThreeFiles",
                 {"decode", "a", "b", "c"},
                 2,
                 "orvo wady: decode takes IN.wady and OUT.wav"},
        ToolCase{"MissingInput",
                 {"encode", "@/none.wav", "@/out"},
                 1,
                 "orvo wady: @/none.wav: cannot read the file"},
        ToolCase{"NotASoundFile",
                 {"encode", "@/text.wav", "@/out"},
                 1,
                 "orvo wady: @/text.wav: neither an OGG nor a WAV file"},
        ToolCase{"RateTooLowForWav",
                 {"decode", "@/low.wady", "@/out"},
                 1,
                 "orvo wady: @/low.wady: a WAV file cannot hold a sound at 500 Hz (1000..192000)"},
        ToolCase{"LoopPastTheSound",
                 {"encode", "@/mono.wav", "@/out", "--loop-end", "101"},
                 1,
                 "orvo wady: @/mono.wav: loop end 101 passes the 100 frames of the sound"},
        ToolCase{"LoopStartAtTheEnd",
                 {"encode", "@/mono.wav", "@/out", "--loop-start", "100"},
                 1,
                 "orvo wady: @/mono.wav: loop start 100 is not before the loop end 100"},
        ToolCase{"DecodeAWav",
                 {"decode", "@/mono.wav", "@/out"},
                 1,
                 "orvo wady: @/mono.wav: not a WADY sound (no \"WADY\" magic)"},
        ToolCase{"OutputFolderMissing",
                 {"encode", "@/mono.wav", "@/out/x.wady"},
                 1,
                 "orvo wady: @/out/x.wady: cannot write the file"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WadyToolTest, DecodeRefusesALyingHeader) {
  // The filler also lands in the loop fields, which then point far past the data. The message
  // expected below concerns the data size, so that check has to be reported ahead of the loop
  // checks.
  std::vector<uint8_t> entry(48 + 10, 0x40);
  std::memcpy(entry.data(), "WADY", 4);
  PutLe16(&entry[6], 1);
  PutLe32(&entry[8], 22050);
  PutLe32(&entry[12], 11);  // one byte more than the file holds
  test::WriteFile(Path("lie.wady"), entry);
  std::string out;
  EXPECT_EQ(test::RunOrvo({"wady", "decode", Path("lie.wady"), Path("out.wav")}, &out), 1);
  // The whole output is compared here, newline included. The header claims 48 + 11 = 59 bytes, and
  // the file has 58.
  EXPECT_EQ(out, "orvo wady: " + Path("lie.wady") +
                     ": coded data of 11 bytes passes the 58-byte entry\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.wav"));
}

}  // namespace
}  // namespace orvo
