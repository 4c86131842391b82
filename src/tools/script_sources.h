#pragma once
// Script sources as the tools find, read and compile them: the .S files of a
// folder, their encoding, the global definitions of _DEF.S, and one compile
// with its messages reported under the author's own file name.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "script/compile.h"
#include "tools/report.h"

namespace orvo {

namespace SourceEncoding {
enum : int {
  Cp932 = 0,  // Shift-JIS (CP932), as the engine's scripts are written
  Utf8 = 1,
  // Each file by what it holds: valid UTF-8 with non-ASCII text is UTF-8,
  // anything else CP932 (CP932 text is practically never valid UTF-8). A
  // file with lines of both is refused, naming the first line that differs.
  Auto = 2,
};
}

// Every tool reads scripts by the same rule: Auto unless --encoding says.
struct SourceReading {
  int encoding = SourceEncoding::Auto;
};

// "cp932", "utf-8", "auto" (and "sjis", "shift-jis", "utf8"); false for an
// unknown word.
[[nodiscard]] bool ParseSourceEncoding(const std::string& word, SourceReading* out);

struct ScriptSource {
  std::string name;  // the script name: file name without ".S", upper-cased, CP932
  std::filesystem::path path;
  std::string label;  // the path as messages show it
};

// The .S files (any letter case of the extension) of each folder that exists,
// ordered by script name as the archive packer orders them. Names without a
// CP932 form and two files naming one script are reported; false then.
bool GatherScriptSources(const std::vector<std::filesystem::path>& folders,
                         std::vector<ScriptSource>* out, ToolReport& report);

const ScriptSource* FindScript(const std::vector<ScriptSource>& sources, std::string_view name);

// The file as CP932 text, converted from UTF-8 when it is read as UTF-8
// (characters without a CP932 form are reported and become "?").
std::optional<std::string> ReadScriptSource(const ScriptSource& source,
                                            const SourceReading& reading, ToolReport& report);

// The first 1-based line holding non-ASCII text when the whole text is
// valid UTF-8; 0 otherwise.
int FirstUtf8Line(std::string_view text);

// How Auto reads a text: `mixedLine` (1-based) is set when the text holds
// both a line of UTF-8 Japanese (a character of three bytes or more) and a
// line that is not UTF-8; it names the first line whose kind differs from
// the first non-ASCII line's, and `firstLine` that line.
struct EncodingGuess {
  bool utf8 = false;
  int mixedLine = 0;
  int firstLine = 0;
};
EncodingGuess GuessEncoding(std::string_view text);

// Reads and compiles one source, reporting its messages; nullopt when it
// cannot be read.
std::optional<CompileResult> CompileSource(const ScriptSource& source, const SourceReading& reading,
                                           const CompileOptions& options, const MacroTable& globals,
                                           ToolReport& report);

}  // namespace orvo
