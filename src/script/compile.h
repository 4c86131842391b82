#pragma once
// The script compiler: CP932 script source -> compiled script image (layout in
// script/image.h). A pure library: sources come in as bytes, images and
// messages go out as values; the `orvo compile` tool does the files.
//
// Messages are collected, never printed here. Their texts are the compiler's
// own (Japanese, CP932); FormatCompileMessage gives "NAME(LINE):(COMPILE) TEXT".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// Inputs that come from the game's configuration file (bytes 524 and 526).
struct CompileOptions {
  // 0: a page wait after every message line that is not continued;
  // 1, 2: no automatic wait; 2 also turns an empty line after a message line
  // into a page wait.
  uint8_t textWaitMode = 0;
  // 0: nothing; 1: "【name】text" becomes the name line ">name";
  // 2: a line beginning with "【" gets ">" in front.
  uint8_t nameBracketMode = 0;
  // Tools that check sources (orvo lint) ask for the "#NAME" words that
  // are left in code lines after the macros were applied.
  bool collectNameUses = false;
  // ... and every command line as the table matched it.
  bool collectCommands = false;
};

// Macro definitions in the order they were read. A name includes its leading
// "#"; only the first occurrence of a name in a line is replaced.
struct MacroTable {
  std::vector<std::string> names;
  std::vector<std::string> values;
};

struct CompileMessage {
  int line = 0;      // 0-based index of the source line
  std::string text;  // CP932
};

// A "#NAME" word still in a code line after macro substitution: a set name,
// or a macro that was never defined. `form` is the line's first character
// after preprocessing ('!', '@', '<', '>', ...; 'T' for a message line).
struct NameUse {
  int line = 0;  // 0-based source line
  char form = 'T';
  std::string name;  // CP932, with its "#"
  // A macro of that name exists: only the first occurrence of a name in a
  // line is replaced, and this is a later one.
  bool defined = false;
};

// A command line (a "@" or "*" line, or the command an IF line chains) as
// the compiler read it.
struct CommandUse {
  int line = 0;           // 0-based source line
  int entry = -1;         // its place in CommandEntries(); -1: a block command, or no entry matched
  uint8_t opcode = 0;     // the opcode written (14 when no entry matched)
  std::string text;       // CP932: the line after its prefix, tabs removed, comments cut
  std::string arguments;  // the argument text, blanks removed
};

struct CompileResult {
  std::vector<uint8_t> image;  // header + payload, ready to write as NAME.CMP
  std::vector<CompileMessage> messages;
  uint16_t sourceLineCount = 0;  // lines of the source as read
  bool definitionFile = false;   // the first line began with "#RULE"
  // The 0-based source line that added each string of the image's string
  // table (for definition files: the line each stored definition came from).
  std::vector<int> stringLines;
  std::vector<NameUse> nameUses;     // with CompileOptions::collectNameUses
  std::vector<CommandUse> commands;  // with CompileOptions::collectCommands
};

// The global definitions of "_DEF": from the second line on, every line that
// begins with "#" and holds a space or a tab defines the text before the first
// such blank as a name and the text after it as the value.
MacroTable ReadGlobalDefinitions(std::string_view defSourceCp932);

// Compiles one script or definition file. Errors never stop a compilation:
// they are reported in `messages` and the image is still complete and
// decodable. `name` is used only in messages by callers; it does not change
// the image.
[[nodiscard]] CompileResult CompileScript(std::string_view name, std::string_view sourceCp932,
                                          const CompileOptions& options,
                                          const MacroTable& globalDefs);

// The expression compiler alone (conditions written as text at run time):
// the token stream, ending with token 255. Range messages are appended to
// `messages` when given.
std::vector<uint8_t> CompileExpression(std::string_view text,
                                       std::vector<std::string>* messages = nullptr);

// Source lines as the compiler reads them: split at CR, LF or CR LF, the text
// ending at a NUL byte; a final line break adds no empty line.
std::vector<std::string> SplitSourceLines(std::string_view text);

// The command table in matching order: each entry's word (with the trailing
// blank an entry needs) and the opcode it writes. The block commands SELECT,
// CLICKMAP, SWITCH and CJMP are recognised before the table.
struct CommandEntry {
  std::string_view word;
  uint8_t opcode = 0;
  // For the commands that read one operand a field: the kind of each field
  // from field 0 on (b, s, w, l numbers, t a name), by the opcode's layout.
  // Empty for the others, whose fields the command reads its own way.
  std::string_view fields;
};
std::vector<CommandEntry> CommandEntries();

// "NAME(LINE):(COMPILE) TEXT" with the 1-based line, for people.
std::string FormatCompileMessage(std::string_view name, const CompileMessage& message);

// The English meaning of a compile message (its CP932 text), for authors who
// do not read Japanese: "変数範囲外 V10000" -> "variable out of range (V takes
// 0..9999)". Empty for a text the compiler does not write.
std::string CompileMessageMeaning(std::string_view textCp932);

}  // namespace orvo
