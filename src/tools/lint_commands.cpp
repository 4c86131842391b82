// orvo lint: every command line's word and arguments, by the compiler's
// command table and the operand layouts of the opcode table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "fields/line_fields.h"
#include "platform/files/ov_archive.h"
#include "platform/files/text_convert.h"
#include "script/image/opcodes.h"
#include "tools/lint_project.h"

namespace orvo::lint {

namespace {

// Goes through the commands of each script that is not a definition file and reports wrong words,
// argument counts and argument values as errors or warnings. Control runs from
// CheckCommandArguments through a short-lived CommandChecker: Run first builds the list of known
// words, then hands each command to Check. Check settles whether the word itself is right, and
// only then passes the arguments on, to ByLayout when the table entry has operand letters and to
// ByForm when it has none. Script text stays in code page 932 while it is compared and cut, and is
// turned into UTF-8 only for messages. Spelling suggestions come from an edit distance against the
// word list, so they depend on that list being filled first.
std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }
std::string Upper(std::string_view text) { return platform::UpperCaseCp932(text); }

// Counts bytes, so a double-byte character can cost two edits. A swap of neighbours costs one: for
// "SRP" against "SPR" the last cell takes twoBefore[1] + 1 = 1, where plain replacement would give
// 2.
int Distance(std::string_view a, std::string_view b) {
  // Edits with adjacent swaps; rows of the shorter word.
  std::vector<int> before(b.size() + 1), row(b.size() + 1), twoBefore(b.size() + 1);
  // The row for no letters of a: reaching j letters of b takes j insertions. With a empty this row
  // is already the answer.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    // The two swaps rotate the three rows without copying. What lands in row is stale, which does
    // no harm because each cell is written below before it is read. The order matters: swapping
    // before with row first would lose the row two steps back.
    twoBefore.swap(before);
    before.swap(row);
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({before[j] + 1, row[j - 1] + 1, before[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], twoBefore[j - 2] + 1);
    }
  }
  return row[b.size()];
}

// The fields of an argument text: "," and ":" separate, as the compiler's
// field reader cuts them.
std::vector<std::string_view> Fields(std::string_view text) {
  // The views point into the caller's text, which must outlive them. A plain byte scan is enough,
  // since the second byte of a double-byte character in code page 932 is 0x40 or higher and cannot
  // be "," or ":".
  std::vector<std::string_view> out;
  if (text.empty()) return out;
  size_t start = 0;
  // Runs one step past the end so that the last field is pushed too: "A,5" gives two fields, and
  // "A," gives "A" and an empty one. Empty text has returned before this and gives no field at
  // all.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ':') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// Fields as the command reads them: a trailing separator adds no field.
size_t Written(const std::vector<std::string_view>& f) {
  // Drops one empty field at most: "5," counts as 1, "5,," as 2 and "," as 1. Callers use this
  // count for messages, while the field list itself keeps its empty tail.
  size_t n = f.size();
  if (n > 0 && f.back().empty()) --n;
  return n;
}

// Compares plain ranges, so bytes above 0x7F, which may be negative as char, are simply no digit;
// the same holds for the two tests below.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// A number as the number reader takes it whole: "-", "$" and hexadecimal
// digits, or decimal digits.
bool IsNumber(std::string_view t) {
  // One minus sign is taken before either form, so "-$1F" and "-12" pass, while "-", "$" and "+5"
  // do not. Length is not limited here.
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  if (!t.empty() && t[0] == '$') {
    t.remove_prefix(1);
    return !t.empty() && std::all_of(t.begin(), t.end(), IsHexDigit);
  }
  return !t.empty() && std::all_of(t.begin(), t.end(), IsDigit);
}

// A variable as SELECT, CJMP, WATCH and OBJ take it: a bank letter and
// digits, or digits alone (a plain number).
bool IsVariable(std::string_view t) {
  if (t.empty()) return false;
  if (std::all_of(t.begin(), t.end(), IsDigit)) return true;
  // Clearing bit 0x20 makes a lower-case letter upper case, so "v10" and "V10" are the same. After
  // the letter come one to five digits: "V12345" passes, "V" and "V123456" do not.
  const char bank = static_cast<char>(t[0] & ~0x20);
  return std::string_view("VBFEDRSLGQ").find(bank) != std::string_view::npos && t.size() > 1 &&
         t.size() <= 6 && std::all_of(t.begin() + 1, t.end(), IsDigit);
}

// The fewest fields a command that reads one operand a field needs, where
// the rest may be left out: what is not written reads 0.
std::optional<size_t> FewestFields(uint8_t opcode) {
  switch (opcode) {
    case Opcode::InSpr:
    case Opcode::OutSpr:
    case Opcode::MovSpr:
      return 3;  // y is 0 when missing
    case Opcode::ZoomSpr:
      return 2;  // the third value is not used
    case Opcode::WinOpen:
    case Opcode::WinClose:
    case Opcode::Load:
    case Opcode::Special:
    case Opcode::DbgMode:
      return 0;
    case Opcode::SetName:
      return 1;
    default:
      // No value means that the command has no optional fields, and ByLayout then asks for as many
      // as the layout has letters.
      return std::nullopt;
  }
}

// What a numeric field means and the values it takes, where the command
// gives it a range of its own.
struct FieldRange {
  uint8_t opcode;
  // Counts from 0, as the index given to NumberField does; messages show it one higher.
  size_t field;
  const char* meaning;
  int32_t low, high;
};
// Each pair of opcode and field stands here once. NumberField stops at the first match, so a
// second row for the same pair would have no effect.
constexpr FieldRange kRanges[] = {
    {Opcode::SeLoop, 1, "loop channel", 0, 7},   {Opcode::LpSeFi, 2, "loop channel", 0, 7},
    {Opcode::LpSeFo, 1, "loop channel", 0, 7},   {Opcode::InSpr, 0, "sprite slot", 0, 4},
    {Opcode::OutSpr, 0, "sprite slot", 0, 4},    {Opcode::MovSpr, 0, "sprite slot", 0, 4},
    {Opcode::PosSpr, 0, "sprite slot", 0, 4},    {Opcode::TransSpr, 0, "sprite slot", 0, 4},
    {Opcode::ZoomSpr, 0, "sprite slot", 0, 4},   {Opcode::Shake, 0, "shake kind", 0, 255},
    {Opcode::SaveCtrl, 0, "save control", 0, 2}, {Opcode::Sleep, 0, "milliseconds", 0, 65535},
};

struct CommandChecker {
  // Both references are borrowed, so the project and the report must outlive the checker.
  const Project& project;
  ToolReport& report;
  // CommandUse::entry is used as an index into this list, so its order must be the one the scripts
  // were read with.
  std::vector<CommandEntry> entries = CommandEntries();
  // Known words without trailing blanks, filled by Index and used only for suggestions. While it
  // is empty, mistakes are still reported but no word is proposed.
  std::vector<std::string> words;

  void Error(const Script& s, int line, std::string message) {
    // The stored line counts from 0 and the report's from 1. The third value marks an error;
    // Warning passes false there.
    Report(report, {s.file, line + 1, true, std::move(message)});
  }
  void Warning(const Script& s, int line, std::string message) {
    Report(report, {s.file, line + 1, false, std::move(message)});
  }

  void Index() {
    for (const CommandEntry& e : entries) {
      std::string w(e.word);
      while (!w.empty() && w.back() == ' ') w.pop_back();
      // Several entries may share one word once the blanks are gone; each word is kept once.
      if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
    // Check treats block commands as having no table entry, so their words are added by hand.
    // Without them "SWICH" would find no suggestion; with them it is one edit from SWITCH.
    for (const char* block : {"SELECT", "CLICKMAP", "SWITCH"}) words.emplace_back(block);
  }

  // The word as written: letters, digits and "_" from the start.
  static std::string WrittenWord(std::string_view text) {
    // Stops at the first other byte, so "bg:room" gives "BG". Text that starts with something else
    // gives an empty word, which Check words differently.
    size_t n = 0;
    while (n < text.size() && (IsLetter(text[n]) || IsDigit(text[n]))) ++n;
    return Upper(text.substr(0, n));
  }

  // Transition numbers: 0..24 effects, 25..127 show at once, larger
  // numbers milliseconds of a cross-fade up to 12800.
  void Transition(const Script& s, int line, const std::string& word, std::string_view field) {
    // A field that is not a number passes silently, because some callers hand over fields that may
    // be names.
    if (field.empty() || !IsNumber(field)) return;
    const int32_t n = ParseNumber(field);
    std::string problem;
    // -1 is accepted, so only -2 and lower get this message. As examples of the others, 24 passes,
    // 100 is reported as no effect and 20000 as cut to 12800.
    if (n < -1) {
      problem = "is below 0";
    } else if (n >= 25 && n <= 127) {
      problem = "is no effect: 25..127 show the new picture at once";
    } else if (n > 12800) {
      problem = "passes the longest cross-fade, 12800 ms, and is cut to it";
    }
    if (problem.empty()) return;
    Warning(s, line,
            word + ": transition " + std::to_string(n) + " " + problem +
                " (transitions are -1, 0..24, or the milliseconds of a cross-fade, 200..12800)");
  }

  void Count(const Script& s, int line, const std::string& word, size_t given, size_t fewest,
             size_t most, const std::string& shape) {
    // Only reports; the caller goes on to check the fields that are there, so one command can
    // produce several messages.
    if (given >= fewest && given <= most) return;
    // Gives "3" for an exact count, "3 or more" when most is SIZE_MAX, and otherwise a span such
    // as "0..2".
    const std::string takes = fewest == most ? std::to_string(most)
                              : most == SIZE_MAX
                                  ? std::to_string(fewest) + " or more"
                                  : std::to_string(fewest) + ".." + std::to_string(most);
    Error(s, line,
          word + " takes " + takes + " argument" + (most == 1 && fewest == most ? "" : "s") + " (" +
              shape + "); " + std::to_string(given) + " given" +
              (given > most ? ": the rest is ignored" : ": the missing ones read as 0"));
  }

  // The layout letters as the author reads them.
  static std::string Shape(std::string_view letters) {
    // Only the letter "t" is a name; each other letter shows as "number", whatever its width.
    std::string out;
    for (const char c : letters) {
      if (!out.empty()) out += ", ";
      out += c == 't' ? "name" : "number";
    }
    return out.empty() ? "none" : out;
  }

  void NumberField(const Script& s, int line, const std::string& word, uint8_t opcode, size_t index,
                   char letter, std::string_view field) {
    // An empty field is left to the count check, and one that starts with "#" is not judged here.
    if (field.empty() || field[0] == '#') return;
    if (!IsNumber(field)) {
      Error(s, line,
            word + ": argument " + std::to_string(index + 1) + " \"" + Utf8(field) +
                "\" is not a number (it reads as " + std::to_string(ParseNumber(field)) + ")");
      // Returning here keeps a field that is no number from being reported a second time for its
      // range.
      return;
    }
    const int32_t n = ParseNumber(field);
    for (const FieldRange& r : kRanges) {
      if (r.opcode != opcode || r.field != index) continue;
      if (n < r.low || n > r.high)
        Error(s, line,
              word + ": " + r.meaning + " " + std::to_string(n) + " is out of range (" +
                  std::to_string(r.low) + ".." + std::to_string(r.high) + ")");
      // Leaves even when the value was in range: a range of the command's own replaces the check
      // by operand width below.
      return;
    }
    // The bounds for "b" and "w" cover both the signed and the unsigned reading, so -1 and 255
    // both fit a "b", and -1 and 65535 both fit a "w". For "s" 32768 is already too large. An "l"
    // takes whatever an int32_t holds.
    const int32_t low = letter == 'b' ? -128 : letter == 'l' ? INT32_MIN : -32768;
    const int32_t high = letter == 'b'   ? 255
                         : letter == 's' ? 32767
                         : letter == 'w' ? 65535
                                         : INT32_MAX;
    if (n < low || n > high)
      Error(s, line,
            word + ": argument " + std::to_string(index + 1) + " " + std::to_string(n) +
                " does not fit (" + std::to_string(low) + ".." + std::to_string(high) + ")");
  }

  void ByLayout(const Script& s, const CommandUse& c, const std::string& word,
                std::string_view letters) {
    const std::vector<std::string_view> f = Fields(c.arguments);
    const size_t given = Written(f);
    // Without an entry in FewestFields, each letter of the layout needs a field.
    const size_t fewest = FewestFields(c.opcode).value_or(letters.size());
    Count(s, c.line, word, given, fewest, letters.size(), Shape(letters));
    // Stops at the shorter of layout and fields: surplus fields have been reported by Count, and
    // missing ones have nothing to look at.
    for (size_t k = 0; k < letters.size() && k < f.size(); ++k) {
      if (letters[k] == 't') {
        // The test against given spares the empty field after a trailing separator. With layout
        // "bt" and text "5,", Count reports one argument of two, and this line does not add a
        // second error for the same gap.
        if (f[k].empty() && k < given)
          Error(s, c.line, word + ": argument " + std::to_string(k + 1) + " names nothing");
        continue;
      }
      NumberField(s, c.line, word, c.opcode, k, letters[k], f[k]);
    }
  }

  void FlagBank(const Script& s, int line, const std::string& word, std::string_view bank) {
    // Either case is accepted. An empty bank is reported too, since it matches none of the four
    // letters.
    const std::string u = Upper(bank);
    if (u == "E" || u == "F" || u == "V" || u == "S") return;
    Error(s, line,
          word + ": \"" + Utf8(bank) + "\" is no bank letter (E, F, V or S); it reads as E");
  }

  // The commands that read their fields their own way.
  void ByForm(const Script& s, const CommandUse& c, const std::string& word) {
    const std::vector<std::string_view> f = Fields(c.arguments);
    const size_t given = Written(f);
    // Yields an empty view past the end, so the cases below can ask for a field without checking
    // how many there are.
    auto field = [&](size_t k) { return k < f.size() ? f[k] : std::string_view{}; };
    switch (c.opcode) {
      case Opcode::Bg:
      case Opcode::BgKeep:
      case Opcode::Ovr:
      case Opcode::BgAnim:
      case Opcode::Face:
        Count(s, c.line, word, given, c.opcode == Opcode::Face ? 0 : 1, 2, "name, transition");
        // For Face the second field is looked at only when it starts with a digit; for the other
        // four it is passed on whatever it holds, so "-5" is reported for them.
        if (c.opcode != Opcode::Face || (!field(1).empty() && IsDigit(field(1)[0])))
          Transition(s, c.line, word, field(1));
        break;
      case Opcode::Spr:
        Count(s, c.line, word, given, 0, 6, "up to five names and a transition");
        // Names and the transition may stand in any position, so each field that starts with a
        // digit is tried. A name such as "3rd" is not a number as a whole, and Transition lets it
        // pass.
        for (size_t k = 0; k < f.size(); ++k)
          if (!f[k].empty() && IsDigit(f[k][0])) Transition(s, c.line, word, f[k]);
        break;
      case Opcode::Clrs:
      case Opcode::Update:
        Count(s, c.line, word, given, 0, 1, "transition");
        Transition(s, c.line, word, field(0));
        break;
      case Opcode::SeOff:
        Count(s, c.line, word, given, 0, 1, "loop channel");
        // With no field there is nothing to test, and with too many Count has already spoken. 255
        // lies outside 0..7 but stands for all channels.
        if (given == 1 && IsNumber(field(0))) {
          const int32_t n = ParseNumber(field(0));
          if ((n < 0 || n > 7) && n != 255)
            Error(s, c.line,
                  word + ": loop channel " + std::to_string(n) +
                      " is out of range (0..7, or 255 for all)");
        }
        break;
      case Opcode::ObjDel:
      case Opcode::DelChar:
        Count(s, c.line, word, given, 1, 1, "number");
        // NumberField is called only for what is not a number, so these commands get that message
        // but no check of the value's size.
        if (given >= 1 && !IsNumber(field(0)))
          NumberField(s, c.line, word, c.opcode, 0, 's', field(0));
        break;
      case Opcode::Cv:
      case Opcode::Jmp:
      case Opcode::Call:
      case Opcode::Call2:
      case Opcode::Go:
      case Opcode::Mask:
      case Opcode::BgCv:
      case Opcode::If:
        if (c.arguments.empty())
          Error(s, c.line,
                word + " needs " + (c.opcode == Opcode::If ? "a condition" : "its argument"));
        break;
      case Opcode::Until: {
        // The whole argument text is compared, in either case. No argument at all gives no
        // warning.
        const std::string u = Upper(c.arguments);
        if (!u.empty() && u != "CV" && u != "SE" && u != "BGZ")
          Warning(s, c.line,
                  word + " " + Utf8(c.arguments) +
                      ": UNTIL waits for CV, SE or BGZ; anything else waits for the effect");
        break;
      }
      case Opcode::Bring:
        Count(s, c.line, word, given, 1, 4, "FAST or SLOW and slot numbers");
        for (size_t k = 0; k < given; ++k) {
          const std::string u = Upper(f[k]);
          // FAST and SLOW are accepted in any position, and numbers pass without a range check.
          if (u != "FAST" && u != "SLOW" && !IsNumber(f[k]))
            NumberField(s, c.line, word, c.opcode, k, 'b', f[k]);
        }
        break;
      case Opcode::Watch: {
        const std::string u = Upper(field(0));
        // ON or OFF as the first field ends the check, as neither slot nor variable applies to
        // that form.
        if (u == "ON" || u == "OFF") break;
        Count(s, c.line, word, given, 2, 2, "watch slot, variable (or ON, OFF)");
        NumberField(s, c.line, word, c.opcode, 0, 'b', field(0));
        if (given >= 2 && !IsVariable(field(1)))
          Error(s, c.line, word + ": \"" + Utf8(field(1)) + "\" is not a variable");
        break;
      }
      case Opcode::Obj:
        Count(s, c.line, word, given, 3, 6, "three to six variables");
        // A field left empty between separators is accepted here; it still counts towards the
        // three to six.
        for (size_t k = 0; k < given; ++k)
          if (!f[k].empty() && !IsVariable(f[k]))
            Error(s, c.line, word + ": \"" + Utf8(f[k]) + "\" is not a variable");
        break;
      case Opcode::Scroll:
        Count(s, c.line, word, given, 2, 3, "name, direction, speed");
        break;
      case Opcode::RollMode:
        Count(s, c.line, word, given, 3, 4, "mode, two numbers, line step");
        break;
      case Opcode::FlagSet:
        Count(s, c.line, word, given, 4, 4, "bank letter, first, last, value");
        if (given >= 1) FlagBank(s, c.line, word, field(0));
        // The limit of 4 keeps surplus fields, which Count has reported, from being checked as
        // numbers. FlagSet2 below has no such limit because its list of values is open.
        for (size_t k = 1; k < given && k < 4; ++k)
          NumberField(s, c.line, word, c.opcode, k, 'w', f[k]);
        break;
      case Opcode::FlagSet2:
        Count(s, c.line, word, given, 3, SIZE_MAX, "bank letter, first, values");
        if (given >= 1) FlagBank(s, c.line, word, field(0));
        for (size_t k = 1; k < given; ++k) NumberField(s, c.line, word, c.opcode, k, 'w', f[k]);
        break;
      case Opcode::Sync: {
        const std::string letter = Upper(field(1));
        // The order must match kSyncFormOperands, where the entry for a letter sits one past its
        // place here: T uses entry 1 and W entry 6.
        constexpr std::string_view kLetters = "TBSMFW";
        // With a delay that reads as 0, or without a form letter, nothing further is checked, not
        // even the count.
        if (ParseNumber(field(0)) == 0 || letter.empty()) break;
        // Only a single character can match; without the length test "TX" would be taken for T.
        const size_t at = letter.size() == 1 ? kLetters.find(letter[0]) : std::string_view::npos;
        if (at == std::string_view::npos) {
          Error(s, c.line,
                word + ": \"" + Utf8(field(1)) + "\" is no form letter (T, B, S, M, F or W)");
          break;
        }
        // Each character of the entry is one operand after the delay and the letter. An entry of
        // two characters therefore asks for exactly 4 fields. The operands are counted, but their
        // values are not checked.
        const std::string_view rest = kSyncFormOperands[at + 1];
        Count(s, c.line, word, given, 2 + rest.size(), 2 + rest.size(),
              "delay, form letter" + std::string(rest.empty() ? "" : ", ") +
                  (rest.empty() ? "" : Shape(rest)));
        break;
      }
      case Opcode::Else:
      case Opcode::End:
      case Opcode::Stop:
      case Opcode::XFade:
      case Opcode::GameInit:
      case Opcode::GameClr:
      case Opcode::ExitGame:
      case Opcode::Config:
      case Opcode::Break:
      case Opcode::Vsync:
      case Opcode::Game:
      case Opcode::Click:
      case Opcode::Cls:
      case Opcode::MemClr:
      case Opcode::ExitKaiso:
      case Opcode::FullOpen:
        // Text that starts with a letter or "_" gives no warning; "5" after one of these words
        // does.
        if (!c.arguments.empty() && !IsLetter(c.arguments[0]))
          Warning(s, c.line,
                  word + " takes no arguments; \"" + Utf8(c.arguments) + "\" is ignored");
        break;
      default:
        break;
    }
  }

  void Check(const Script& s, const CommandUse& c) {
    if (c.entry < 0) {
      // A negative entry has two meanings, told apart by the opcode: a word nobody knows, or a
      // block command, which has no table entry and is left alone here.
      if (c.opcode != Opcode::UnknownCommand) return;  // a block command
      const std::string written = WrittenWord(c.text);
      Error(s, c.line,
            "Syntax: " + Utf8(Upper(c.text)) + " \u2014 unknown command" +
                (written.empty() ? " (a command word follows @ or *)"
                                 : " " + Utf8(written) + DidYouMean(written, words)));
      return;
    }
    const CommandEntry& e = entries[static_cast<size_t>(c.entry)];
    std::string word(e.word);
    // Must be read before the blanks are trimmed. An entry that ends in a blank cannot have
    // matched the front of a longer word, so the slip check below does not apply to it.
    const bool needsBlank = !word.empty() && word.back() == ' ';
    while (!word.empty() && word.back() == ' ') word.pop_back();
    // "SPRR" matches SPR: a word longer than the entry's is a slip.
    const std::string written = WrittenWord(c.text);
    // For "SPRR 1" the word is SPR and the next character is the letter R, so it is reported.
    // "SPR1" passes, since a digit may begin the argument. The index is within the text because
    // the written word is longer than the entry's.
    if (!needsBlank && written.size() > word.size() && IsLetter(c.text[word.size()])) {
      std::string nearest = NearestName(written, words);
      // NearestName gives nothing when no word is close enough, or when the written word is itself
      // in the list; the matched word then serves as the suggestion.
      if (nearest.empty()) nearest = word;
      Error(s, c.line,
            Utf8(written) + " is no command: the line is read as " + word +
                " with the argument text \"" + Utf8(c.arguments) + "\" (did you mean " +
                Utf8(nearest) + (nearest == word ? " with a blank after it" : "") + "?)");
      // The arguments were cut at the wrong place, so checking them would only add misleading
      // messages.
      return;
    }
    if (!e.fields.empty()) {
      ByLayout(s, c, word, e.fields);
    } else {
      ByForm(s, c, word);
    }
  }

  void Run() {
    // Must come before the first Check, which looks for suggestions in the list built here.
    Index();
    for (const Script& s : project.scripts) {
      if (s.definitionFile) continue;
      for (const CommandUse& c : s.commands) Check(s, c);
    }
  }
};

}  // namespace

std::string NearestName(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string upper = Upper(word);
  // A quarter of the length, but at least one edit: a word of five letters allows 1, one of eight
  // allows 2. This keeps short words from being matched to quite different ones.
  const int limit = std::max<int>(1, static_cast<int>(upper.size()) / 4);
  std::string best;
  int bestDistance = limit + 1;
  for (const std::string& c : candidates) {
    const std::string u = Upper(c);
    // A word that is itself a candidate gets no suggestion, even if a near one was found earlier
    // in the list.
    if (u == upper) return {};
    // The distance is never smaller than the difference in length, so such a candidate cannot
    // qualify and the costlier comparison is skipped.
    if (std::abs(static_cast<int>(u.size()) - static_cast<int>(upper.size())) > limit) continue;
    const int d = Distance(upper, u);
    // Strictly less, so the earliest candidate wins a tie. The starting value of limit + 1 shuts
    // out anything beyond the limit.
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
  const std::string nearest = NearestName(word, candidates);
  // Starts with a blank and is empty when nothing is near, so callers can append it to a message
  // without a test.
  return nearest.empty() ? std::string() : " (did you mean " + Utf8(nearest) + "?)";
}

void CheckCommandArguments(const Project& project, ToolReport& report) {
  // The entries and the empty word list come from the member defaults, so each call starts afresh.
  CommandChecker checker{project, report};
  checker.Run();
}

}  // namespace orvo::lint
