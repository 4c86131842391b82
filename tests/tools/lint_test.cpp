// orvo lint: each check on a small game source, the output formats and the
// exit status, and a built game folder.
#include "tools/lint.h"

#include <gtest/gtest.h>

#include <map>

#include "support/test_support.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// One finding that a case expects. File, line and severity must match exactly, while the text only
// has to occur somewhere in the message.
struct Expected {
  std::string file;  // inside the source folder: "scripts/_start.S"
  // Script lines count from 1. A 0 stands for a finding about a file or folder as a whole, such as
  // a setting missing from config.ini or a source without a _start script.
  int line;
  // True is printed as "error" and false as "warning", as the exact output in
  // ReportsAndExitsLikeACompiler shows for a missing picture and an unused label.
  bool error;
  std::string text;  // a part of the message
};

// One row of the table below: WriteSource puts the files on disk, Lint checks them, and the result
// must equal the findings. An empty list of findings means lint must report nothing at all, as in
// Clean and LocalDefinitionsCount.
struct LintCase {
  // Also becomes the GoogleTest name of the case, so it must be unique, not empty, and made of
  // letters and digits.
  std::string name;
  std::map<std::string, std::string> files;  // path in the source folder -> UTF-8 text
  // The order is the one Lint sorts into: by path, then by line. Paths compare byte by byte and a
  // capital S comes before an underscore, so a finding in scripts/SUB.S is listed before one in
  // scripts/_start.S.
  std::vector<Expected> findings;            // all of them, in output order
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct. It must stay in the namespace of LintCase so that argument-dependent lookup
// finds it.
std::ostream& operator<<(std::ostream& os, const LintCase& c) { return os << c.name; }

// A game source: config.ini, a _DEF.S and a picture BG unless the case
// gives its own; files ending in .png or .ogg are written empty (lint only
// looks at names).
fs::path WriteSource(const fs::path& dir, const std::map<std::string, std::string>& files) {
  const fs::path src = dir / "src";
  // The defaults must draw no findings of their own, or every case would have to list them. So
  // config.ini sets a message window and a quick save page, which lint warns about when they are
  // missing, and _DEF.S opens with a comment line because a definition on its first line is never
  // read.
  std::map<std::string, std::string> all = {
      {"config.ini",
       "gameTitle = \"Lint\"\nscreenSizeCode = 0\ntextWindow0.charsPerLine = 20\n"
       "textWindow0.rowsPerPage = 3\ntextWindow0.linePitch = 36\n"
       "saveScreen.quickSavePage = 10\n"},
      {"scripts/_DEF.S", "; definitions\n#WHO V1\n"},
      {"gra/BG.png", ""},
  };
  // Assigning by key replaces a default with the same path and adds everything else. A case can
  // overwrite config.ini, as SettingsAGameNeeds does, but it cannot leave a default file out.
  for (const auto& [path, text] : files) all[path] = text;
  for (const auto& [path, text] : all) test::WriteText(src / path, text);
  return src;
}

// Runs the linter in this process, on a source folder or a built game, and returns the findings in
// a fixed order. LintFolder has to return true even for a source full of errors, so its result is
// no verdict on the scripts. Pass a summary only where the counts matter.
std::vector<Diagnostic> Lint(const fs::path& folder, LintSummary* summary = nullptr) {
  std::vector<Diagnostic> findings;
  // The report keeps a pointer to the vector and the diagnostics come back through it, so the
  // vector must outlive the call.
  ToolReport report{"lint", 0, 0, &findings};
  // A local summary gives LintFolder a real object to fill whether or not the caller asked for
  // one.
  LintSummary s;
  EXPECT_TRUE(LintFolder(folder, {SourceEncoding::Auto}, report, &s));
  if (summary) *summary = s;
  std::stable_sort(findings.begin(), findings.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return findings;
}

// Joins the findings, one to a line, in the form FormatDiagnostic gives them, so that a failed
// comparison can show what lint really said.
std::string Describe(const std::vector<Diagnostic>& findings) {
  std::string text;
  for (const Diagnostic& d : findings) text += FormatDiagnostic(d) + "\n";
  return text;
}

class LintChecks : public testing::TestWithParam<LintCase> {};

// Compares the complete list, so a finding too many fails a case just as a missing one does. A new
// check in lint that fires on any of these small scripts therefore shows up here.
TEST_P(LintChecks, FindExactlyWhatIsWrong) {
  const LintCase& c = GetParam();
  const fs::path src = WriteSource(test::ScratchDir(), c.files);
  const std::vector<Diagnostic> findings = Lint(src);
  // The trace is added to each failure below, so a wrong count arrives with the full list instead
  // of two bare numbers.
  SCOPED_TRACE(Describe(findings));
  // Must stop the test on a mismatch, because the loop uses one index for both lists and would run
  // past the end of a shorter expected list.
  ASSERT_EQ(findings.size(), c.findings.size());
  for (size_t i = 0; i < findings.size(); ++i) {
    const Expected& e = c.findings[i];
    // Findings in a source carry the path as lint was given it, scratch folder included, so the
    // short path of the case is joined to the source folder first.
    EXPECT_EQ(findings[i].file, (src / e.file).string());
    EXPECT_EQ(findings[i].line, e.line);
    EXPECT_EQ(findings[i].error, e.error);
    // A case may quote just the part that matters, such as GRA:RCH, the picture name that results
    // when "SPRR CH" is read as SPR with the text "RCH".
    EXPECT_NE(findings[i].message.find(e.text), std::string::npos) << e.text;
  }
}

// Used both as a key of the files and as the place of a finding, so the two spellings cannot drift
// apart.
const std::string kStart = "scripts/_start.S";
// A script that ends as a top-level script must, with normal play and
// saving switched on.
const std::string kEnd = "!S1=1\n@SAVECTRL 0\n:end\n=\n@GO end\n";

INSTANTIATE_TEST_SUITE_P(
    Sources, LintChecks,
    testing::Values(
        LintCase{"Clean", {{kStart, "; start\n@BG BG,0\n!#WHO=1\n" + kEnd}}, {}},
        LintCase{"UnknownCommand",
                 {{kStart, "@NOPE 1\n" + kEnd}},
                 {{kStart, 1, true, "Syntax: NOPE 1 \u2014 unknown command"}}},
        // Each of the classic slips, named with its line and what was meant.
        LintCase{
            "Misspellings",
            {{kStart, "@BG BG_ROMO,0\n@SPRR CH\n@SRP CH\n@GO ende\n@BG #CHRA\n" + kEnd},
             {"gra/BG_ROOM.png", ""},
             {"gra/CH.png", ""},
             {"scripts/_DEF.S", "; definitions\n#CHAR CH\n"}},
            {{kStart, 1, true, "no picture BG_ROMO in gra/ or pg/ (did you mean BG_ROOM?)"},
             {kStart, 2, true, "GRA:RCH"},
             {kStart, 2, true,
              "SPRR is no command: the line is read as SPR with the argument text \"RCH\" "
              "(did you mean SPR with a blank after it?)"},
             {kStart, 3, true, "unknown command SRP (did you mean SPR?)"},
             {kStart, 4, true, "no label ENDE in"},
             {kStart, 5, true, "no set #CHRA in _sprset.S or _bgset.S (did you mean #CHAR?)"}}},
        LintCase{
            "ArgumentCountsAndKinds",
            {{kStart,
              "@OBJ_SET 0,BG\n@SHAKE 1\n@FLAGSET V,1\n@FLAGSET X,1,2,3\n@SELOOP 0,9\n"
              "@SLEEP V1\n@MUSIC 0,2\n@OBJ V1,2,X\n@IN_SPR 0,100,20\n@BG BG,60\n"
              "@END 5\n" +
                  kEnd}},
            {{kStart, 1, true,
              "OBJ_SET takes 5 arguments (number, name, number, number, "
              "number); 2 given"},
             {kStart, 2, true, "SHAKE takes 3 arguments"},
             {kStart, 3, true, "FLAGSET takes 4 arguments (bank letter, first, last, value)"},
             {kStart, 4, true, "\"X\" is no bank letter"},
             {kStart, 5, true, "SELOOP: loop channel 9 is out of range (0..7)"},
             {kStart, 6, true, "SLEEP: argument 1 \"V1\" is not a number"},
             {kStart, 7, true, "MUSIC takes 1 argument (number); 2 given: the rest is ignored"},
             {kStart, 8, true, "OBJ: \"X\" is not a variable"},
             {kStart, 10, false, "BG: transition 60 is no effect"},
             {kStart, 11, false, "END takes no arguments"}}},
        LintCase{
            "FlowMistakes",
            {{kStart,
              "@LOOP\n{\n=\n@BREAK\n}\n@BREAK\n@SELECT\n{\n<a\n@BREAK\n<b\n@IF V1=1\n{\n"
              "@BREAK\n}\n}\n@CALL SUB\n@RETURN\n" +
                  kEnd},
             {"scripts/SUB.S", "@RETURN\n"}},
            {{kStart, 1, false, "this LOOP has no condition and nothing in its block leaves it"},
             {kStart, 4, true, "BREAK inside a LOOP block does not leave the loop"},
             {kStart, 6, true, "BREAK outside a branch block leaves nothing"},
             {kStart, 14, true, "BREAK inside an IF or plain block leaves nothing"},
             {kStart, 18, true, "RETURN in _START, which no CALL or CALL2 names"}}},
        LintCase{
            "UnclosedBlock",
            {{kStart, "@IF V1=1\n{\n=\n" + kEnd}},
            {{kStart, 2, true, "this { is never closed"}, {kStart, 9, true, "unbalanced block"}}},
        LintCase{"SettingsAGameNeeds",
                 {{kStart, "@BG BG,0\n:end\n=\n@GO end\n"},
                  {"config.ini",
                   "gameTitle = \"Lint\"\nvoiceGroupNames = \"HA\", \"MI\"\n"
                   "voiceFilterDefaults = 255, 0\n"}},
                 {{"config.ini", 0, false,
                   "sets no message window (textWindow0.*): the default "
                   "one for 640 x 480 is used"},
                  {"config.ini", 0, false, "saveScreen.quickSavePage is 0"},
                  {"config.ini", 0, false, "voice group 1 (MI) has voiceFilterDefaults 0"},
                  {kStart, 0, false, "no script sets S1"},
                  {kStart, 0, false, "no script runs @SAVECTRL"}}},
        LintCase{"MixedEncodings",
                 {{kStart, "こんにちは\n" + kEnd + "\x82\xb1\x82\xf1\n"}},
                 {{kStart, 7, true,
                   "this file mixes UTF-8 and Shift-JIS (CP932) lines: this line "
                   "is written in another encoding than line 1"}}},
        LintCase{"TagsInMessages",
                 {{kStart,
                   "Hi [CV V1][SE BOOM][BG BG,0][FACE NOFACE][W 100][~ruby]\nOh [FAC BG] no\n"
                   "Half [open\nEmpty [CV]\n" +
                       kEnd},
                  {"cv/V1.ogg", ""}},
                 {{kStart, 1, true, "SE: BOOM がない"},
                  {kStart, 1, true, "GRA:NOFACE がない"},
                  {kStart, 2, true,
                   "[FAC BG]: no tag FAC; it does nothing and is not shown (did "
                   "you mean FACE?)"},
                  {kStart, 3, true, "a [ with no ] after it"},
                  {kStart, 4, true, "[CV]: the tag names nothing"}}},
        LintCase{"VariableOutOfRange",
                 {{kStart, "!V10000=1\n" + kEnd}},
                 {{kStart, 1, true,
                   "変数範囲外 V10000 \u2014 variable out of range (V takes "
                   "0..9999)"}}},
        LintCase{"UndefinedNameInAnExpression",
                 {{kStart, "!V2=0\n@IF #NOPE=1 @GO end\n" + kEnd}},
                 {{kStart, 2, true, "#NOPE is not defined"}}},
        LintCase{"SecondUseOfANameInOneLine",
                 {{kStart, "!#WHO=#WHO+1\n" + kEnd}},
                 {{kStart, 1, true, "#WHO stays as written: only the first #WHO of a line"}}},
        LintCase{"UndefinedNameInTextOrWords",
                 {{kStart, "Hello #GUEST\n@TITLE Part #2\n<(#SEEN=1)Again\n" + kEnd}},
                 {{kStart, 1, false, "#GUEST is not defined"},
                  {kStart, 2, false, "#2 is not defined"},
                  {kStart, 3, true, "#SEEN is not defined"}}},
        LintCase{"LocalDefinitionsCount", {{kStart, "#HERE V7\n!#HERE=1\n" + kEnd}}, {}},
        LintCase{"MissingScript",
                 {{kStart, "@JMP NOWHERE\n" + kEnd}},
                 {{kStart, 1, true, "スクリプト(NOWHERE)がない \u2014 no script NOWHERE"}}},
        LintCase{"MissingLabelInAnotherScript",
                 {{kStart, "@CALL SUB:nolabel\n@CALL SUB:Here\n" + kEnd},
                  {"scripts/SUB.S", ":here\n@RETURN\n:unused\n@RETURN\n"}},
                 {{"scripts/SUB.S", 3, false, "label unused is never reached"},
                  {kStart, 1, true, "ラベル:NOLABEL \u2014 no label NOLABEL in"}}},
        LintCase{"MissingLabelOfGo",
                 {{kStart, "@GO nowhere\n" + kEnd}},
                 {{kStart, 1, true, "ラベル:NOWHERE"}}},
        LintCase{"UnreachedLabel",
                 {{kStart, ":lonely\n" + kEnd}},
                 {{kStart, 1, false, "label lonely is never reached"}}},
        LintCase{"MissingPicture",
                 {{kStart, "@BG NOPIC,0\n@OVR OFF\n@SPR BG,-,#SET\n" + kEnd}},
                 {{kStart, 1, true, "GRA:NOPIC がない \u2014 no picture NOPIC in"},
                  {kStart, 3, true, "GRA:#SET がない \u2014 no set #SET"}}},
        LintCase{"ColourNames",
                 {{kStart, "@BG SF00,0\n@BG SKY1,0\n" + kEnd}},
                 {{kStart, 2, false, "SKY1 is read as a colour"}}},
        LintCase{"GeneratedSetNamingAMissingPicture",
                 {{kStart, "@SPR #AS1\n@SPR #AS2\n" + kEnd},
                  {"gra/CH_BODY.png", ""},
                  {"gra/CH_F1.png", ""},
                  {"scripts/_sprset.S",
                   "#RULE_SPR\n;; one body, two faces\nPREFIX:A:CH_\n{\nBODY:S:BODY\n"
                   "FACE:1:F1,10,20\nFACE:2:F2\n}\n"}},
                 {{"scripts/_sprset.S", 7, true, "GRA:CH_F2 がない \u2014 the set names picture"}}},
        LintCase{"HandWrittenBackgroundSet",
                 {{kStart, "@BG #ROOM,0\n" + kEnd},
                  {"scripts/_bgset.S", "#RULE_BG\n#ROOM\nBG\nLAMP,10,20\n"}},
                 {{"scripts/_bgset.S", 4, true, "GRA:LAMP がない"}}},
        // The gallery's views: an entry beyond the page, the pictures and the
        // replay scripts and labels they name.
        LintCase{
            "GalleryDefinitions",
            {{kStart, "@VIEWER 1\n" + kEnd},
             {"gra/TH.png", ""},
             {"gra/EV1.png", ""},
             {"scripts/SC.S", "; a scene\n=\n"},
             {"scripts/_view.S",
              "#RULE_VIEWER\n:VIEW_0\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\n}\n{\n"
              "0:TH,EV1,EV_NONE\n51:TH\n}\n:VIEW_2\n{\nTYPE:1\nSET:1\n}\n{\n"
              "0:120,SC,First,TH\n0:121,NOSUCH,Second,TH\n0:122,SC.NOLABEL,Third,TH\n}\n"}},
            {{"scripts/_view.S", 10, true, "GRA:EV_NONE がない \u2014 the gallery names picture"},
             {"scripts/_view.S", 11, true, "an entry outside the page's 50"},
             {"scripts/_view.S", 20, true, "names script NOSUCH, which does not exist"},
             {"scripts/_view.S", 21, true, "names label NOLABEL, which SC does not have"}}},
        LintCase{"MissingStart",
                 {{"scripts/OTHER.S", "=\n"}},
                 {{"scripts", 0, true, "no _start script"},
                  {"scripts", 0, false, "no script sets S1"},
                  {"scripts", 0, false, "no script runs @SAVECTRL"}}},
        LintCase{"DefinitionOnTheFirstLineOfDef",
                 {{"scripts/_DEF.S", "#WHO V1\n"}, {kStart, "!#WHO=1\n" + kEnd}},
                 {{"scripts/_DEF.S", 1, false, "this definition is never read"},
                  {kStart, 1, true, "#WHO is not defined"}}},
        LintCase{"SoundsAndMusic",
                 {{kStart, "@CV V001\n@SE BOOM\n@SE BOOM.MP3\n@MUSIC 3\n@MUSIC 0\n" + kEnd},
                  {"cv/V001.ogg", ""},
                  {"se/boom.mp3", ""}},
                 {{kStart, 2, true, "SE: BOOM がない \u2014 no sound effect BOOM.ogg in se/"},
                  {kStart, 4, true, "music 3: no ogm/BGM03 (OGG music)"}}},
        LintCase{
            "StreamedMusicIsAllThatPlays",
            {{kStart, "@MUSIC 1\n@MUSIC 2\n" + kEnd}, {"bgm/M01.wav", ""}, {"ogm/BGM02.ogg", ""}},
            {{kStart, 2, true, "music 2: no bgm/M02 (streamed music)"}}}),
    [](const testing::TestParamInfo<LintCase>& param) { return param.param.name; });

// The command line: findings and a summary on standard output, exit 1 on
// errors, JSON for tools, usage errors 2.
TEST(LintCommand, ReportsAndExitsLikeACompiler) {
  // Goes through the command itself rather than the Lint helper, because the printed text and the
  // exit status are what is tested here.
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteSource(dir, {{kStart, "@BG NOPIC,0\n:unused\n" + kEnd}});
  std::string out;
  EXPECT_EQ(test::RunOrvo({"lint", src.string()}, &out), 1);
  const std::string file = (src / kStart).string();
  // The whole output is compared, so the wording, the order of the findings and the singular in "1
  // error" are all fixed by this test.
  EXPECT_EQ(out, file + ":1: error: GRA:NOPIC がない \u2014 no picture NOPIC in gra/ or pg/\n" +
                     file + ":2: warning: label unused is never reached: no GO, JMP, CHAIN, " +
                     "CALL or CALL2 names it\n" +
                     "orvo lint: 1 error, 1 warning in 2 files (9 lines)\n");
  // The format changes the text only: the status is still 1 and the counts are the same as above.
  EXPECT_EQ(test::RunOrvo({"lint", src.string(), "--format", "json"}, &out), 1);
  EXPECT_NE(out.find("{\"errors\": 1, \"warnings\": 1, \"files\": 2, \"lines\": 9"),
            std::string::npos)
      << out;
  // The path is pasted in without JSON escaping, so this match needs a scratch path with no quotes
  // or backslashes.
  EXPECT_NE(out.find("{\"file\": \"" + file + "\", \"line\": 1, \"severity\": \"error\""),
            std::string::npos)
      << out;

  // The new text drops both the missing picture and the unused label, so status 0 here belongs to
  // a source with no findings.
  test::WriteText(src / kStart, "@BG BG,0\n" + kEnd);
  EXPECT_EQ(test::RunOrvo({"lint", src.string()}, &out), 0) << out;
  // A folder that does not exist gives status 1, like errors in a script. Status 2 is kept for a
  // command line that cannot be used: the unknown format and the missing folder argument below.
  EXPECT_EQ(test::RunOrvo({"lint", (dir / "nothing").string()}, &out), 1);
  EXPECT_NE(out.find("orvo lint: "), std::string::npos);
  EXPECT_EQ(test::RunOrvo({"lint", src.string(), "--format", "xml"}, &out), 2);
  EXPECT_EQ(test::RunOrvo({"lint"}, &out), 2);
}

// A built game has no sources: findings name each script as NAME.S with
// the lines its instructions carry.
TEST(LintCommand, ChecksABuiltGameFolder) {
  const fs::path dir = test::ScratchDir();
  const fs::path src = WriteSource(dir, {{kStart, "; start\n@BG NOPIC,0\n@CALL SUB:gone\n" + kEnd},
                                         {"scripts/SUB.S", "@RETURN\n"},
                                         {"scripts/_bgset.S", "#RULE_BG\n#ROOM\nBG\n"}});
  // build-game packs real pictures only.
  fs::remove(src / "gra" / "BG.png");
  std::string out;
  // The build has to succeed although a picture and a label are missing, since lint is meant to
  // find both in the finished game. The test stops here on failure because nothing would be left
  // to check.
  ASSERT_EQ(test::RunOrvo({"build-game", src.string(), (dir / "game").string()}, &out), 0) << out;
  // Filled by the call below for the file count at the end.
  LintSummary summary;
  const std::vector<Diagnostic> findings = Lint(dir / "game", &summary);
  SCOPED_TRACE(Describe(findings));
  // Guards the fixed indexes that follow. By path _BGSET.S sorts before _START.S, which is why the
  // background set comes first.
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].file, "_BGSET.S");  // its member BG is not in the game either
  // The same check words its message for a built game: the file is the bare script name, and the
  // places searched are the packed archives instead of gra/ and pg/.
  EXPECT_EQ(FormatDiagnostic(findings[1]),
            "_START.S:2: error: GRA:NOPIC がない \u2014 no picture NOPIC in ov_gra.ovd or ov_pg");
  // The @CALL line. Its label was written "gone" in the source and is reported in capitals.
  EXPECT_EQ(findings[2].line, 3);
  EXPECT_NE(findings[2].message.find("ラベル:GONE \u2014 no label GONE in SUB.S"),
            std::string::npos);
  // The case supplies three scripts and WriteSource adds _DEF.S, which makes four.
  EXPECT_EQ(summary.files, 4);
}

}  // namespace
}  // namespace orvo
