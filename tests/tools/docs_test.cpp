// The author's pages stay true: the script-language reference lists exactly
// the commands the compiler knows, with their opcodes, and calls built only
// what the engine runs.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "choice_view.h"
#include "engine/game_commands.h"
#include "engine/lifecycle.h"
#include "game_fixture.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "script/commands.h"
#include "script/compile.h"
#include "script/image/opcodes.h"
#include "support/test_support.h"
#include "text/message.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> PageLines(const std::string& page) {
  const std::vector<uint8_t> bytes = test::ReadFile(fs::path(ORVO_SOURCE_DIR) / "docs" / page);
  std::vector<std::string> lines;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the section "## TITLE", up to the next "## " heading.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& title) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind("## ", 0) == 0) inside = line == "## " + title;
    if (inside) out.push_back(line);
  }
  return out;
}

// The cells of a table row "| a | b |", trimmed.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] != '|') {
      cell += row[i];
      continue;
    }
    const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
    cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    cell.clear();
  }
  return cells;
}

struct DocumentedCommand {
  std::string usage;  // the summary line
  int opcode = -1;
  bool built = false;
  bool inPart = false;  // **built** (in part)
};

std::map<std::string, DocumentedCommand> DocumentedCommands() {
  const std::vector<std::string> lines = Section(PageLines("script-language.md"), "Commands");
  std::map<std::string, DocumentedCommand> commands;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("### ", 0) != 0) continue;
    const std::string word = lines[i].substr(4);
    EXPECT_FALSE(commands.count(word)) << word << " is documented twice";
    DocumentedCommand& c = commands[word];
    if (i + 1 >= lines.size()) continue;
    c.usage = lines[i + 1];
    const size_t op = c.usage.find("opcode ");
    if (op != std::string::npos) c.opcode = std::stoi(c.usage.substr(op + 7));
    const bool built = c.usage.find("**built**") != std::string::npos;
    const bool notYet = c.usage.find("**not yet built**") != std::string::npos;
    EXPECT_NE(built, notYet) << word << ": the summary line says exactly one of **built** and "
                             << "**not yet built**: " << c.usage;
    c.built = built;
    c.inPart = c.usage.find("**built** (in part)") != std::string::npos;
  }
  return commands;
}

// Every command-table word (a trailing blank it needs removed) and the block
// commands the compiler knows before the table.
std::map<std::string, CommandEntry> CompilerCommands() {
  std::map<std::string, CommandEntry> words;
  for (const CommandEntry& e : CommandEntries()) {
    std::string word(e.word);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    words[word] = e;
  }
  words["SELECT"] = {"SELECT", Opcode::Select};
  words["CLICKMAP"] = {"CLICKMAP", Opcode::ClickMap};
  words["SWITCH"] = {"SWITCH", Opcode::Switch};
  return words;
}

TEST(ScriptLanguagePage, ListsExactlyTheCompilersCommands) {
  const auto documented = DocumentedCommands();
  const auto compiler = CompilerCommands();
  for (const auto& [word, entry] : compiler) {
    const auto it = documented.find(word);
    if (it == documented.end()) {
      ADD_FAILURE() << word << " (opcode " << int{entry.opcode}
                    << ") is missing from docs/script-language.md";
      continue;
    }
    SCOPED_TRACE(word + ": " + it->second.usage);
    EXPECT_EQ(it->second.opcode, entry.opcode);
    EXPECT_EQ(OpcodeTable[entry.opcode].name.empty(), false);
    const std::string written = "`@" + word;
    EXPECT_EQ(it->second.usage.rfind(written, 0), 0u) << "the usage begins with " << written;
    if (entry.word.size() > word.size()) {
      EXPECT_EQ(it->second.usage.substr(written.size(), 1), " ")
          << "the word needs a blank after it, and the usage shows one";
    }
  }
  for (const auto& [word, c] : documented) {
    EXPECT_TRUE(compiler.count(word)) << word << " is documented but the compiler has no such word";
  }
}

// Commands whose whole behaviour is the default step of the command table.
constexpr uint8_t kCompleteByDefault[] = {Opcode::XFade, Opcode::Game, Opcode::Vsync,
                                          Opcode::Special, Opcode::Dict};

TEST(ScriptLanguagePage, CallsBuiltOnlyWhatTheEngineRuns) {
  ResetAtStartup();
  for (const auto& [word, c] : DocumentedCommands()) {
    if (!c.built || c.opcode < 0 || c.opcode > 255) continue;
    const auto op = static_cast<uint8_t>(c.opcode);
    EXPECT_FALSE(ScreenNotBuilt(op) && !BuiltInPart(op))
        << word << " is marked built, but its screen is not and nothing else of it runs";
    const bool handled = CommandTable[op] != &SkipCommand || IsCoreOpcode(op) ||
                         std::find(std::begin(kCompleteByDefault), std::end(kCompleteByDefault),
                                   op) != std::end(kCompleteByDefault);
    EXPECT_TRUE(handled) << word << " is marked built, but no subsystem installs its handler";
  }
}

// A command the engine runs, even in part, is marked built; what it does not
// do yet is said in its text. A command that only reports that its screen
// is not built yet stays not yet built.
TEST(ScriptLanguagePage, MarksBuiltWhatTheEngineRuns) {
  ResetAtStartup();
  for (const auto& [word, c] : DocumentedCommands()) {
    if (c.built || c.opcode < 0 || c.opcode > 255) continue;
    const auto op = static_cast<uint8_t>(c.opcode);
    if (ScreenNotBuilt(op)) continue;
    EXPECT_EQ(CommandTable[op], &SkipCommand)
        << word << " is marked not yet built, but a subsystem installs its handler";
  }
}

// "(in part)" marks exactly the commands that run but lack a part not built
// yet, by the handlers' own list: a screen command whose other work runs
// (ANIM stops the voice), or a built command that leaves out one part
// (SYNC's manpu form).
TEST(ScriptLanguagePage, MarksInPartWhatLacksAPart) {
  ResetAtStartup();
  for (const auto& [word, c] : DocumentedCommands()) {
    if (c.opcode < 0 || c.opcode > 255) continue;
    EXPECT_EQ(c.inPart, BuiltInPart(static_cast<uint8_t>(c.opcode)))
        << word
        << (c.inPart ? " is marked built (in part), but the list of BuiltInPart does not name it"
                     : " runs but lacks a part (the list of BuiltInPart), yet is not marked built "
                       "(in part)");
  }
}

TEST(ScriptLanguagePage, BankRangesAreTheCompilers) {
  int banks = 0;
  for (const std::string& row :
       Section(PageLines("script-language.md"), "Expressions and variables")) {
    const std::vector<std::string> cells = Cells(row);
    if (row.empty() || row[0] != '|' || cells.size() < 2 || cells[0].size() != 1) continue;
    ++banks;
    const std::string meaning =
        CompileMessageMeaning(platform::Utf8ToCp932("変数範囲外 ").value() + cells[0] + "0");
    EXPECT_NE(meaning.find(cells[0] + " takes " + cells[1]), std::string::npos)
        << row << "\nthe compiler says: " << meaning;
  }
  EXPECT_EQ(banks, 10);
}

TEST(ScriptLanguagePage, CompilerMessagesHaveTheirMeaning) {
  int messages = 0;
  for (const std::string& row : Section(PageLines("script-language.md"), "Compiler messages")) {
    const std::vector<std::string> cells = Cells(row);
    if (row.empty() || row[0] != '|' || cells.size() < 2 || cells[0] == "message" ||
        cells[0].find("---") != std::string::npos)
      continue;
    ++messages;
    const std::optional<std::string> text = platform::Utf8ToCp932(cells[0]);
    ASSERT_TRUE(text) << row;
    EXPECT_NE(CompileMessageMeaning(*text), "") << row;
  }
  EXPECT_EQ(messages, 12);
}

// The tags of the message-text table, by the name in each row's first cell
// "`[NAME ...]`" ("~" for the ruby, a markdown "\\|" read as "|"), in upper
// case.
std::set<std::string> DocumentedTags() {
  std::set<std::string> tags;
  for (std::string row : Section(PageLines("script-language.md"), "Message text")) {
    for (size_t at = row.find("\\|"); at != std::string::npos; at = row.find("\\|", at))
      row.replace(at, 2, "\x01");
    const std::vector<std::string> cells = Cells(row);
    if (row.empty() || row[0] != '|' || cells.empty() || cells[0].rfind("`[", 0) != 0) continue;
    const std::string cell = cells[0].substr(2);
    std::string name = cell.substr(0, 1) == "~" ? "~" : cell.substr(0, cell.find_first_of(" ]"));
    for (char& c : name) {
      if (c == '\x01') c = '|';
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    tags.insert(name);  // [U], [U CV] and [U SE] are rows of one tag
  }
  return tags;
}

TEST(ScriptLanguagePage, ListsExactlyTheTagsTheLayoutKnows) {
  const std::set<std::string> documented = DocumentedTags();
  std::set<std::string> known;
  for (std::string_view name : MessageTagNames()) known.emplace(name);
  for (const std::string& name : known)
    EXPECT_TRUE(documented.count(name))
        << "the tag [" << name << "] has no entry in the message text of docs/script-language.md";
  for (const std::string& name : documented)
    EXPECT_TRUE(known.count(name))
        << "[" << name << "] is documented but the layout knows no such tag";
  EXPECT_GE(known.size(), 20u);
}

// The tutorial starts from `orvo new`: its blocks marked file=PATH are the
// first version of those files (the configuration and the definitions are
// the starter's own), later=PATH the same file in the dialogue and the
// choice sections, mistakes=PATH a script with slips and lint=FOLDER what
// orvo lint says of it.
struct Tutorial {
  std::map<std::string, std::string> files;
  std::vector<std::map<std::string, std::string>> later;  // each a whole version
  std::map<std::string, std::string> mistakes;
  std::string lintOutput;
};

Tutorial ReadTutorial() {
  Tutorial t;
  const std::vector<std::string> lines = PageLines("first-game.md");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) != 0 || line.size() <= 3) continue;
    const size_t mark = line.find_first_of("=", 3);
    const size_t key = line.rfind(' ', mark);
    if (mark == std::string::npos || key == std::string::npos) continue;
    const std::string kind = line.substr(key + 1, mark - key - 1);
    const std::string path = line.substr(mark + 1);
    std::string text;
    for (++i; i < lines.size() && lines[i] != "```"; ++i) text += lines[i] + "\n";
    if (kind == "file") {
      t.files[path] = text;
    } else if (kind == "later") {
      t.later.push_back(t.later.empty() ? t.files : t.later.back());
      t.later.back()[path] = text;
    } else if (kind == "mistakes") {
      t.mistakes = t.files;
      t.mistakes[path] = text;
    } else if (kind == "lint") {
      t.lintOutput = text;
    }
  }
  return t;
}

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// `orvo new FOLDER/mygame`, then the tutorial's files over it.
fs::path MakeTutorialGame(const fs::path& dir, const std::map<std::string, std::string>& files) {
  const fs::path game = dir / "mygame";
  std::string out;
  EXPECT_EQ(test::RunOrvo({"new", game.string()}, &out), 0) << out;
  for (const auto& [path, text] : files) test::WriteText(game / path, text);
  return game;
}

void ExpectLintsClean(const fs::path& game) {
  std::string out;
  EXPECT_EQ(test::RunOrvo({"lint", game.string()}, &out), 0) << out;
  EXPECT_NE(out.find("orvo lint: 0 errors, 0 warnings"), std::string::npos) << out;
}

test::Game BuildTutorialGame(const fs::path& game) {
  std::string out;
  EXPECT_EQ(
      test::RunOrvo({"build-game", game.string(), (game.parent_path() / "game").string()}, &out), 0)
      << out;
  return test::Game{game, game.parent_path() / "game"};
}

// The page shows the configuration and the definitions orvo new writes.
TEST(FirstGamePage, StartsFromTheStarterGame) {
  const Tutorial t = ReadTutorial();
  ASSERT_TRUE(t.files.count("config.ini"));
  ASSERT_TRUE(t.files.count("scripts/_DEF.S"));
  const fs::path game = MakeTutorialGame(test::ScratchDir(), {});
  EXPECT_EQ(ReadText(game / "config.ini"), t.files.at("config.ini"));
  EXPECT_EQ(ReadText(game / "scripts" / "_DEF.S"), t.files.at("scripts/_DEF.S"));
}

TEST(FirstGamePage, BuildsAndPlaysAsThePageSays) {
  const Tutorial t = ReadTutorial();
  ASSERT_TRUE(t.files.count("scripts/_start.S"));
  const fs::path dir = test::ScratchDir();
  const fs::path source = MakeTutorialGame(dir, t.files);
  ExpectLintsClean(source);
  const test::Game game = BuildTutorialGame(source);

  // Three clicks: Hana comes in, the park opens round her, the end waits.
  test::WriteText(dir / "clicks.txt", "5 click 320 240\n40 click 320 240\n80 click 320 240\n");
  std::vector<std::string> args = {"run",
                                   game.folder.string(),
                                   "--headless",
                                   "--frames",
                                   "120",
                                   "--input",
                                   (dir / "clicks.txt").string(),
                                   "--shot",
                                   "119:" + (dir / "end.png").string()};
  for (int frame : {4, 35, 119})
    args.insert(args.end(), {"--state", std::to_string(frame) + ":" +
                                            (dir / (std::to_string(frame) + ".json")).string()});
  std::string out;
  ASSERT_EQ(test::RunOrvo(args, &out), 0) << out;
  const std::string room = ReadText(dir / "4.json"), hana = ReadText(dir / "35.json"),
                    end = ReadText(dir / "119.json");
  EXPECT_NE(room.find("\"background\": \"BG_ROOM\""), std::string::npos) << room;
  EXPECT_EQ(room.find("CH_HANA"), std::string::npos) << room;
  EXPECT_NE(hana.find("CH_HANA"), std::string::npos) << hana;
  EXPECT_NE(end.find("\"background\": \"BG_PARK\""), std::string::npos) << end;
  EXPECT_NE(end.find("CH_HANA"), std::string::npos) << end;
  EXPECT_NE(end.find("\"transition\": 0"), std::string::npos) << end;
  EXPECT_NE(end.find("\"errors\": []"), std::string::npos) << end;
  EXPECT_NE(end.find("\"script\": \"_START\""), std::string::npos) << end;

  platform::SoftImage shot, park;
  ASSERT_TRUE(platform::DecodeImageFile(test::ReadFile(dir / "end.png"), &shot));
  ASSERT_TRUE(platform::DecodeImageFile(test::ReadFile(source / "gra" / "BG_PARK.png"), &park));
  EXPECT_EQ(shot.at(5, 5), park.at(5, 5));
  EXPECT_NE(shot.at(320, 300), park.at(320, 300));  // Hana, centred, standing on the bottom
}

// The dialogue, played: each click turns the page the section shows, with
// the speaker's name on its plate.
TEST(FirstGamePage, TheDialogueIsPlayed) {
  const Tutorial t = ReadTutorial();
  ASSERT_EQ(t.later.size(), 2u);
  const fs::path source = MakeTutorialGame(test::ScratchDir(), t.later[0]);
  ExpectLintsClean(source);
  const test::Game game = BuildTutorialGame(source);
  struct Page {
    int frames;
    const char* message;
    const char* background;
    bool hana;
  };
  // A click while a page types finishes it; the pages here are typed out
  // within 60 frames.
  const std::string clicks = "60 click 600 20\n130 click 600 20\n";
  for (const Page& p : {Page{59, "Good morning! What a fine day.", "BG_ROOM", false},
                        Page{129, "Shall we go out?", "BG_ROOM", true},
                        Page{220, "The park is lovely in spring.", "BG_PARK", true}}) {
    const std::string state = test::RunAndState(game, p.frames, clicks);
    EXPECT_EQ(test::FlatMessage(state), p.message) << state;
    EXPECT_EQ(test::StringField(state, "speaker"), "Hana") << state;
    EXPECT_EQ(test::StringField(state, "background"), p.background) << state;
    EXPECT_EQ(state.find("CH_HANA") != std::string::npos, p.hana) << state;
    EXPECT_NE(state.find("\"errors\": []"), std::string::npos) << state;
  }
}

// The choice of the last version, played: each button where the state file
// shows it leads to its branch's page.
TEST(FirstGamePage, TheChoiceIsPlayed) {
  const Tutorial t = ReadTutorial();
  ASSERT_EQ(t.later.size(), 2u);
  const fs::path source = MakeTutorialGame(test::ScratchDir(), t.later[1]);
  ExpectLintsClean(source);
  const test::Game game = BuildTutorialGame(source);
  // Two clicks: the greeting, then the question with the choices under it.
  const std::string clicks = "40 click 600 20\n100 click 600 20\n";
  const std::string asked = test::RunAndState(game, 180, clicks);
  EXPECT_EQ(test::FlatMessage(asked), "Shall we go out?") << asked;
  const std::vector<test::ChoiceButton> buttons = test::ChoicesOf(asked);
  ASSERT_EQ(buttons.size(), 2u) << asked;
  struct Pick {
    size_t button;
    const char* background;
    const char* message;
  };
  for (const Pick& p : {Pick{0, "BG_PARK", "The park is lovely in spring."},
                        Pick{1, "BG_ROOM", "Then let's have tea."}}) {
    const test::ChoiceButton& b = buttons[p.button];
    const std::string state =
        test::RunAndState(game, 300,
                          clicks + "180 click " + std::to_string(b.centreX()) + " " +
                              std::to_string(b.centreY()) + "\n");
    EXPECT_EQ(test::StringField(state, "background"), p.background) << state;
    EXPECT_EQ(test::FlatMessage(state), p.message) << state;
    EXPECT_NE(state.find("\"errors\": []"), std::string::npos) << state;
  }
}

// The slips of the last section are named as the page shows.
TEST(FirstGamePage, LintNamesTheMistakesAsShown) {
  const Tutorial t = ReadTutorial();
  ASSERT_FALSE(t.mistakes.empty());
  ASSERT_FALSE(t.lintOutput.empty());
  const fs::path dir = test::ScratchDir();
  const fs::path source = MakeTutorialGame(dir, t.mistakes);
  std::string out;
  EXPECT_EQ(test::RunOrvo({"lint", source.string()}, &out), 1);
  std::string expected;
  std::istringstream in(t.lintOutput);
  for (std::string line; std::getline(in, line);) {
    for (size_t at = line.find("mygame/"); at != std::string::npos;
         at = line.find("mygame/", at + source.string().size()))
      line.replace(at, 6, source.string());
    expected += line + "\n";
  }
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace orvo
