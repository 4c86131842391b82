// `orvo compile`: a source folder in, images beside the sources and the
// script archive out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "script/compile.h"
#include "support/test_support.h"
#include "tools/compile_tool.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

// Runs the compile command inside the test process and checks its status, its messages and the
// files it writes. Expected images are not stored: Image compiles the same text in memory with the
// same definitions and options, and the bytes on disk must equal that result. The little-endian
// readers serve the one test that walks the script archive entry by entry. The other tests cover
// option sources, UTF-8 conversion, unchanged outputs and refused input.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  // Copying bytes avoids an unaligned read: with 18-byte entries after a 16-byte header, the first
  // number lies at offset 22.
  std::memcpy(&v, &b[at], 4);
  return v;
}
// Low byte first, so 12 00 in hex gives 18. Neither reader checks bounds; the caller must have
// checked the size.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// GoogleTest allows one stderr capture at a time, so the captured text is fetched on every call,
// even when the caller passes no string for it.
int Compile(const std::vector<std::string>& args, std::string* errors = nullptr) {
  testing::internal::CaptureStderr();
  const int status = RunCompileCommand(args);
  const std::string text = testing::internal::GetCapturedStderr();
  if (errors) *errors = text;
  return status;
}

// Takes the text in CP932, as the compiler sees it after any conversion, and returns the image
// alone; messages from this compile are dropped.
std::vector<uint8_t> Image(const std::string& source, const std::string& def,
                           CompileOptions options = {}) {
  return CompileScript("", source, options, ReadGlobalDefinitions(def)).image;
}

TEST(CompileTool, WritesImagesBesideSourcesAndTheArchive) {
  const fs::path dir = ScratchDir();
  const std::string def = "_DEF\r\n#WHO Alice\r\n";
  const std::string start = "Hello #WHO\r\n@CALL sub\r\n";
  const std::string sub = ":Top\r\n@RETURN\r\n\r\n";
  // Mixed case in names and extensions is deliberate input: images keep the source's spelling,
  // while archive entries are upper-cased. The text file must not become a fourth entry.
  WriteText(dir / "_DEF.S", def);
  WriteText(dir / "start.s", start);
  WriteText(dir / "Sub.S", sub);
  WriteText(dir / "notes.txt", "not a script");

  std::string errors;
  ASSERT_EQ(Compile({dir.string()}, &errors), 0) << errors;
  EXPECT_EQ(ReadFile(dir / "start.CMP"), Image(start, def));
  EXPECT_EQ(ReadFile(dir / "Sub.CMP"), Image(sub, def));
  EXPECT_EQ(ReadFile(dir / "_DEF.CMP"), Image(def, def));

  // Entries by upper-cased name; line bases run over the source line counts.
  const std::vector<uint8_t> archive = ReadFile(dir / "ov_scr.ovd");
  // Guards the fixed 16-byte header before any field in it is read.
  ASSERT_GE(archive.size(), 16u);
  EXPECT_EQ(std::string(archive.begin(), archive.begin() + 4), "OVN0");
  const size_t entry = Le16(archive, 4);
  // The longest name, START, takes 5 bytes; the other 13 are its closing NUL and three 4-byte
  // numbers: line base, length and offset.
  ASSERT_EQ(entry, 5u + 13u);
  ASSERT_EQ(Le16(archive, 6), 3);
  EXPECT_EQ(std::vector<uint8_t>(archive.begin() + 8, archive.begin() + 16),
            std::vector<uint8_t>(8, 0));
  // start.s has 2 lines and Sub.S has 3, counting the blank one, so the bases run 0, 2, 5. The
  // underscore sorts after the capital letters, which puts _DEF last.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"START", 0}, {"SUB", 2}, {"_DEF", 5}};
  // Image data begins right after the table: 16 + 18 * 3 = 70.
  uint32_t offset = static_cast<uint32_t>(16 + entry * 3);
  for (size_t i = 0; i < expected.size(); ++i) {
    const size_t at = 16 + entry * i;
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&archive[at])), expected[i].first);
    EXPECT_EQ(static_cast<int32_t>(Le32(archive, at + entry - 12)), expected[i].second);
    const uint32_t length = Le32(archive, at + entry - 8);
    EXPECT_EQ(Le32(archive, at + entry - 4), offset);
    // Widened to 64 bits so that a huge length cannot wrap round and pass; the iterators built
    // below rely on this bound.
    ASSERT_LE(uint64_t{offset} + length, archive.size());
    const fs::path image = i == 0 ? "start.CMP" : i == 1 ? "Sub.CMP" : "_DEF.CMP";
    EXPECT_EQ(std::vector<uint8_t>(archive.begin() + offset, archive.begin() + offset + length),
              ReadFile(dir / image));
    offset += length;
  }
  // Each offset equalled the end of the previous image, so ending exactly at the file size shows
  // there are no gaps and no trailing bytes.
  EXPECT_EQ(offset, archive.size());
}

TEST(CompileTool, MessagesGoToStandardErrorAndImagesAreStillWritten) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "_DEF.S", "_DEF\n");
  WriteText(dir / "BAD.S", "Hi\n!V10000=1\n@NOPE\n");
  std::string errors;
  // The --out folder receives the archive only; the image still lands beside its source.
  EXPECT_EQ(Compile({dir.string(), "--out", (dir / "out").string()}, &errors), 1);
  const std::string label = (dir / "BAD.S").string();
  // The system's texts, each with its English meaning.
  EXPECT_NE(errors.find(label + "(2):(COMPILE) 変数範囲外 V10000 — variable out of range (V takes "
                                "0..9999)\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find(label + "(3):(COMPILE) Syntax: NOPE — unknown command or malformed command "
                                "line\n"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(fs::exists(dir / "BAD.CMP"));
  EXPECT_TRUE(fs::exists(dir / "out" / "ov_scr.ovd"));
  EXPECT_FALSE(fs::exists(dir / "ov_scr.ovd"));
}

TEST(CompileTool, ModesComeFromTheConfigurationFileUnlessGiven) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "_DEF.S", "_DEF\n");
  WriteText(dir / "A.S", "Hi\n");
  std::vector<uint8_t> config(4096, 0);
  // With this byte set to 1 the image must equal one made with the first option at 1; the
  // command-line switch then has to override the file.
  config[524] = 1;
  WriteFile(dir / "_config.ovd", config);
  ASSERT_EQ(Compile({dir.string()}), 0);
  EXPECT_EQ(ReadFile(dir / "A.CMP"), Image("Hi\n", "", {1, 0}));
  ASSERT_EQ(Compile({dir.string(), "--text-wait-mode", "0"}), 0);
  EXPECT_EQ(ReadFile(dir / "A.CMP"), Image("Hi\n", "", {0, 0}));
}

// A game source folder is compiled from its scripts/ with the modes of its
// config.ini; the images and the archive go beside the scripts.
TEST(CompileTool, TakesTheGameSourceFolder) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "config.ini", "gameTitle = \"T\"\ntextWaitMode = 1\n");
  WriteText(dir / "scripts" / "_DEF.S", "_DEF\n");
  WriteText(dir / "scripts" / "A.S", "Hi\n");
  std::string errors;
  ASSERT_EQ(Compile({dir.string()}, &errors), 0) << errors;
  EXPECT_EQ(ReadFile(dir / "scripts" / "A.CMP"), Image("Hi\n", "", {1, 0}));
  EXPECT_TRUE(fs::exists(dir / "scripts" / "ov_scr.ovd"));
  // The bad value is now on the first line, which the message must name after the file's path.
  WriteText(dir / "config.ini", "textWaitMode = x\n");
  EXPECT_EQ(Compile({dir.string()}, &errors), 1);
  EXPECT_NE(errors.find((dir / "config.ini").string() + ":1:"), std::string::npos) << errors;
}

TEST(CompileTool, Utf8SourcesAreConvertedAndUnmappableCharactersReported) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "_DEF.S", "\xEF\xBB\xBF_DEF\n#WHO 花子\n");
  // The emoji has no CP932 form, while the defined name directly before a Japanese comma must
  // still be replaced by its text.
  WriteText(dir / "A.S", "#WHO、こんにちは\nsmile 😀 ok\n");
  std::string errors;
  EXPECT_EQ(Compile({dir.string(), "--encoding", "utf-8"}, &errors), 1);
  EXPECT_NE(errors.find((dir / "A.S").string() + ":2: error: U+1F600"), std::string::npos)
      << errors;
  // The second character is 8E 71 in CP932, and 71 is the letter q, which also ends the hex
  // escape.
  const std::string hanako = "\x89\xd4\x8eq";                                    // 花子
  const std::string hello = "\x81\x41\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";  // 、こんにちは
  // The image is written despite status 1, with one question mark for the whole four-byte emoji
  // and no byte-order mark in the definitions.
  EXPECT_EQ(ReadFile(dir / "A.CMP"),
            Image(hanako + hello + "\nsmile ? ok\n", "_DEF\n#WHO " + hanako + "\n"));
}

// A UTF-8 source that converts whole gives the image of its CP932 text,
// whatever its line breaks, a NUL or a byte-order mark.
struct Utf8Case {
  const char* name;
  std::string utf8;
  std::string cp932;
};
// GoogleTest finds this by the type's namespace and shows the case name instead of raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Source : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Source, CompilesAsItsCp932Text) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "_DEF.S", "_DEF\n");
  WriteText(dir / "A.S", GetParam().utf8);
  std::string errors;
  ASSERT_EQ(Compile({dir.string(), "--encoding", "utf-8"}, &errors), 0) << errors;
  EXPECT_EQ(ReadFile(dir / "A.CMP"), Image(GetParam().cp932, "_DEF\n"));
}

const std::string kHello = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";  // こんにちは

// In the NUL case the explicit length of 19 (3 + 15 + 1 bytes) keeps the text behind the NUL in
// the string; the expected image ends before it. A lone CR counts as a line break, and a missing
// final break is not added.
INSTANTIATE_TEST_SUITE_P(
    CompileTool, Utf8Source,
    ::testing::Values(Utf8Case{"CrLf", "こんにちは\r\n@BG room\r\n", kHello + "\n@BG room\n"},
                      Utf8Case{"LoneCrAndNoFinalBreak", "a\rこんにちは\n\nb",
                               "a\n" + kHello + "\n\nb"},
                      Utf8Case{"TextAfterANul", std::string("a\n\0こんにちは\n", 19), "a\n"},
                      Utf8Case{"ByteOrderMark", "\xEF\xBB\xBFこんにちは", kHello}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CompileTool, AnImageOnDiskAsItIsMadeStaysAndAChangedOneIsReplacedWhole) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "_DEF.S", "_DEF\n");
  WriteText(dir / "A.S", "Same\n");
  WriteText(dir / "B.S", "Before\n");
  ASSERT_EQ(Compile({dir.string()}), 0);
  // A file replaced by renaming a new one over it gets another inode, so an equal number shows
  // that the old file is still in place.
  auto inode = [&](const char* name) {
    struct stat st {};
    EXPECT_EQ(stat((dir / name).c_str(), &st), 0);
    return st.st_ino;
  };
  const auto sameBefore = inode("A.CMP");
  WriteText(dir / "B.S", "After, and longer\n");
  ASSERT_EQ(Compile({dir.string()}), 0);
  EXPECT_EQ(inode("A.CMP"), sameBefore);
  EXPECT_EQ(ReadFile(dir / "A.CMP"), Image("Same\n", "_DEF\n"));
  EXPECT_EQ(ReadFile(dir / "B.CMP"), Image("After, and longer\n", "_DEF\n"));
  // Three sources, three images, the archive; no temporary is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 7);
}

TEST(CompileTool, RefusesAFolderWithoutGlobalDefinitions) {
  const fs::path dir = ScratchDir();
  WriteText(dir / "A.S", "Hi\n");
  std::string errors;
  EXPECT_EQ(Compile({dir.string()}, &errors), 1);
  EXPECT_NE(errors.find("_DEF.S"), std::string::npos);
  // The missing definitions must be noticed before any image is written.
  EXPECT_FALSE(fs::exists(dir / "A.CMP"));
  EXPECT_EQ(Compile({}), 2);
  // This folder alone would give status 1, so a 2 shows that the encoding name is checked first.
  EXPECT_EQ(Compile({dir.string(), "--encoding", "latin1"}), 2);
}

}  // namespace
}  // namespace orvo::test
