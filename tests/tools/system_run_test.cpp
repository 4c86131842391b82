// End to end: how a game starts, or says why it cannot, as a user or a CI
// job sees it: the exit status, the reason on standard error, the start-up
// log and the developer logs; and the system commands as the state file
// shows them: the game reset, flag ranges, the SYNC queue, MAINTENANCE.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/test_support.h"
#include "tools/game_fixture.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

using test::BuildGame;
using test::ExpectHas;
using test::Game;
using test::RunHeadless;

const char kMissingFiles[] = "起動に必要なファイルがみつかりません。";

std::string FileText(const fs::path& path) {
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// A settings file for the run: the title's key is "Test/Test".
std::vector<std::string> Settings(const Game& game, const std::string& text) {
  const fs::path file = game.folder.parent_path() / "settings.ini";
  test::WriteText(file, text);
  return {"--settings", file.string()};
}

struct FailureCase {
  const char* name;
  std::function<void(const fs::path& folder)> damage;
  const char* reason;
};

class StartupFailure : public ::testing::TestWithParam<FailureCase> {};

// A game that cannot start ends with status 1 and says why; it never writes
// a state file, since no pass ran.
TEST_P(StartupFailure, ExitsNonZeroWithTheReason) {
  const FailureCase& c = GetParam();
  Game game = BuildGame({{"_start", "; start\n!V1=1\n=\n"}, {"OTHER", "; other\n=\n"}});
  c.damage(game.folder);
  const test::RunResult r = RunHeadless(game, 3);
  EXPECT_EQ(r.status, 1) << r.output;
  ExpectHas(r.output, kMissingFiles);
  ExpectHas(r.output, c.reason);
  EXPECT_TRUE(r.state.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, StartupFailure,
    ::testing::Values(
        FailureCase{"MissingScriptArchive", [](const fs::path& f) { fs::remove(f / "ov_scr.ovd"); },
                    "ov_scr.ovd cannot be opened"},
        FailureCase{"UnreadableScriptArchive",
                    [](const fs::path& f) {
                      fs::remove(f / "ov_scr.ovd");
                      fs::create_directory(f / "ov_scr.ovd");
                    },
                    "ov_scr.ovd cannot be opened"},
        FailureCase{"CorruptScriptArchive",
                    [](const fs::path& f) { test::WriteText(f / "ov_scr.ovd", "garbage"); },
                    "no script archive holds the script _start (ov_scr.ovd: shorter than"},
        FailureCase{"EmptyScriptArchive",
                    [](const fs::path& f) { test::WriteText(f / "ov_scr.ovd", ""); },
                    "no script archive holds the script _start"},
        FailureCase{"ScriptArchiveOfAnotherKind",
                    [](const fs::path& f) {
                      test::WriteText(f / "ov_scr.ovd", "OV1N" + std::string(12, '\0'));
                    },
                    "(ov_scr.ovd: not a script archive"},
        // The report names the archive, not a script that never ran.
        FailureCase{"MissingStartReportNamesTheArchive",
                    [](const fs::path& f) {
                      test::WriteText(f / "ov_scr.ovd", "OV1N" + std::string(12, '\0'));
                    },
                    "ov_scr.ovd: \u30b9\u30af\u30ea\u30d7\u30c8(_start)\u304c\u306a\u3044"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Startup, MissingStartScriptEndsTheRun) {
  Game game = BuildGame({{"FIRST", "; first\n=\n"}});
  const test::RunResult r = RunHeadless(game, 3);
  EXPECT_EQ(r.status, 1);
  ExpectHas(r.output, kMissingFiles);
  ExpectHas(r.output, "no script archive holds the script _start");
}

// A folder without _CONFIG.OVD is not a game: the run ends at once, saying so.
TEST(Startup, NoConfigurationEndsTheRunWithItsName) {
  Game game = BuildGame({{"_start", "; start\n=\n"}});
  fs::remove(game.folder / "_CONFIG.OVD");
  const test::RunResult r = RunHeadless(game, 3);
  EXPECT_EQ(r.status, 1);
  ExpectHas(r.output, "_CONFIG.OVD: not found");
}

// Script trouble is reported and the game goes on (or idles): never a crash.
TEST(Startup, ScriptTroubleIsReported) {
  Game game = BuildGame({{"_start", ""}});
  test::RunResult r = RunHeadless(game, 3);
  EXPECT_EQ(r.status, 0) << r.output;
  ExpectHas(r.state, "\"gameMode\": 0");
  ExpectHas(r.state, "ネストエラーでリターンできない");

  game = BuildGame({{"_start", "; start\n@GO nowhere\n@CALL OTHER:missing\n@JMP NOWHERE\n=\n"},
                    {"OTHER", "; other\n!V1=1\n@RETURN\n"}});
  r = RunHeadless(game, 3);
  EXPECT_EQ(r.status, 0) << r.output;
  ExpectHas(r.state, "_START.S(1): ラベル:NOWHERE");
  ExpectHas(r.state, "ラベル:MISSING");
  ExpectHas(r.state, "スクリプト(NOWHERE)がない");
  ExpectHas(r.state, "\"waitState\": 2");
  ExpectHas(r.state, "\"V1\": 1");
}

// A broken picture archive is not fatal: the pictures are missing and say so.
TEST(Startup, BrokenPictureArchiveStillStarts) {
  Game game = BuildGame({{"_start", "; start\n@BG CG01,0\n=\n"}});
  test::WriteText(game.folder / "ov_gra.ovd", "garbage");
  const test::RunResult r = RunHeadless(game, 3);
  EXPECT_EQ(r.status, 0) << r.output;
  ExpectHas(r.state, "CG01");
  ExpectHas(r.state, "\"waitState\": 2");
}

TEST(StartupLog, TracesEveryStepWhenSwitchedOn) {
  Game game = BuildGame({{"_start", "; start\n=\n"}});
  const fs::path log = game.folder / "起動ログ.txt";
  test::RunResult r = RunHeadless(game, 2);
  EXPECT_FALSE(fs::exists(log));

  r = RunHeadless(game, 2, "", Settings(game, "[Test/Test]\nINIT_LOG=1\n"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(FileText(log),
            "初期化開始\nDXLIB初期化成功\n共通データ読み込み開始\nスクリーンモード変更\n"
            "DXサウンド初期化開始\nFAT読み込み開始\nFAT読み込み終了\nバッファ作成開始\n"
            "初期スクリプト\nフォント1\nウィンドウ関係\nフォント2\n鑑賞データ\nフォント3\n"
            "タイトル初期化\n _SPRSET\n _BGSET\n初期化完了\n");

  // Stopping at the catalogs, the log ends there.
  fs::remove(log);
  fs::remove(game.folder / "ov_scr.ovd");
  r = RunHeadless(game, 2, "", Settings(game, "[Dovrasoft/ORVO]\nOV_LOG_INIT=1\n"));
  EXPECT_EQ(r.status, 1);
  const std::string text = FileText(log);
  EXPECT_EQ(text.substr(text.size() - std::string("FAT読み込み開始\n").size()),
            "FAT読み込み開始\n");
}

TEST(DeveloperLogs, SequenceAndErrorsAtExit) {
  Game game = BuildGame(
      {{"_start", "; start\n@CALL SUB\n@GO nowhere\n=\n"}, {"SUB", "; sub\n!V1=1\n@RETURN\n"}});
  const test::RunResult r =
      RunHeadless(game, 3, "", Settings(game, "[Dovrasoft/ORVO]\nOV_LOG_SEQ=1\nOV_LOG_ERR=1\n"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(FileText(game.folder / "_LOG_SEQ.TXT"), "_START\n_START→SUB\n_START\n");
  EXPECT_EQ(FileText(game.folder / "_LOG_ERR.TXT"), "_START.S(2): ラベル:NOWHERE\n");
}

// Holding Shift at start resets the screen mode to a window and ends the
// run, as asked: status 0, no pass run.
TEST(Startup, ShiftHeldResetsTheScreenMode) {
  Game game = BuildGame({{"_start", "; start\n=\n"}});
  const std::vector<std::string> settings = Settings(game, "[Test/Test]\nCFG_SCR=1\n");
  const test::RunResult r = RunHeadless(game, 3, "0 keydown LSHIFT\n", settings);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.state.empty());
  ExpectHas(FileText(game.folder.parent_path() / "settings.ini"), "CFG_SCR=0");
}

// The movie type is the setting's: the global save, read after the setting
// put it in G52, holds the type of the last run and does not replace it.
TEST(Startup, TheMovieTypeIsTheSettingsWhateverTheGlobalSaveHolds) {
  Game game = BuildGame({{"_start", "; start\n=\n"}});
  test::RunResult r = RunHeadless(game, 3, "", Settings(game, "[Test/Test]\nMOVIE_TYPE=2\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  ExpectHas(r.state, "\"G52\": 2");
  ASSERT_TRUE(fs::exists(game.folder / "save" / "save00.sav"));  // written at the exit
  r = RunHeadless(game, 3, "", Settings(game, "[Test/Test]\nMOVIE_TYPE=0\n"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.state.find("\"G52\""), std::string::npos) << r.state;
}

// A game whose window menu gives way to its side menu still offers
// ゲーム終了 on the strip while the side menu is not built: a click on it
// quits (no panel yet), so no pass writes the state.
struct QuitCase {
  const char* name;
  const char* system;    // the system settings script, "" for none
  const char* settings;  // the title's settings
};

class QuitFromTheStrip : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitFromTheStrip, AClickOnGameExitQuits) {
  std::map<std::string, std::string> scripts = {{"_start", "; start\n@SAVECTRL 0\n=\n=\n"}};
  if (*GetParam().system) scripts["_system"] = GetParam().system;
  Game game = BuildGame(scripts);
  const std::vector<std::string> settings = Settings(game, GetParam().settings);
  test::RunResult r = RunHeadless(game, 8, "", settings);
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_FALSE(r.state.empty()) << "the game ran on without a click";
  r = RunHeadless(game, 8, "2 click 50 -10\n", settings);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.state.empty()) << r.state;
}

INSTANTIATE_TEST_SUITE_P(Menus, QuitFromTheStrip,
                         ::testing::Values(QuitCase{"Plain", "", "[Test/Test]\n"},
                                           QuitCase{"SideMenuNotBuilt", "SIDE_MENU:1,0,0,40\n",
                                                    "[Test/Test]\n"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The game reset of TITLEMODE and GAMEINIT as the state file shows it.
TEST(GameReset, TitleModeAndGameInit) {
  Game game = BuildGame({{"_start",
                          "; title\n!V1=5\n!E3=1\n@TITLEMODE 1\n!V2=V1+3\n=\n"
                          "@TITLEMODE 0\n@SAVECTRL 2\n!V4=1\n=\n@GAMEINIT\n=\n"}});
  std::string state = test::RunAndState(game, 2);
  ExpectHas(state, "\"V2\": 3");    // V1 was cleared by the reset
  ExpectHas(state, "\"E3\": 1");    // E belongs to the global data
  ExpectHas(state, "\"S0\": 1");    // the title screen refuses saving
  ExpectHas(state, "\"S24\": 1");   // no save exists
  ExpectHas(state, "\"S30\": -1");  // opaque white

  state = test::RunAndState(game, 4, "1 click 10 10\n");
  ExpectHas(state, "\"S1\": 1");
  ExpectHas(state, "\"S0\": 2");
  ExpectHas(state, "\"V4\": 1");
  EXPECT_EQ(state.find("\"V2\""), std::string::npos) << state;

  state = test::RunAndState(game, 6, "1 click 10 10\n3 click 10 10\n");
  EXPECT_EQ(state.find("\"V4\""), std::string::npos) << state;
  EXPECT_EQ(state.find("\"S1\""), std::string::npos) << state;
  ExpectHas(state, "\"E3\": 1");
}

// SYNC entries act when their time has come, counted from the last voice
// (none here: the start of the clock).
TEST(SyncQueue, EntriesActOnTime) {
  Game game = BuildGame({{"_start", "; sync\n@SYNC 100,F,SMILE\n@SYNC 40,B,S00F,0\n=\n"}});
  std::string state = test::RunAndState(game, 2);
  ExpectHas(state, "\"background\": \"\"");
  state = test::RunAndState(game, 4);  // 48 ms: the background
  ExpectHas(state, "\"background\": \"S00F\"");
  ExpectHas(state, "\"face\": \"\"");
  state = test::RunAndState(game, 8);  // 112 ms: the face
  ExpectHas(state, "\"face\": \"SMILE\"");
}

TEST(FlagCommands, RangesAsTheScriptSees) {
  Game game = BuildGame({{"_start",
                          "; flags\n!V10=9\n!V20=7\n@FLAGSET2 V,10,0,5\n@FLAGSET V,20,22,0\n"
                          "@FLAGSET E,5,6,1\n@FLAGSET2 E,6,0\n=\n"}});
  const std::string state = test::RunAndState(game, 2);
  EXPECT_EQ(state.find("\"V10\""), std::string::npos) << state;  // FLAGSET2 V,10,0,5: V10 = 0
  ExpectHas(state, "\"V11\": 5");
  ExpectHas(state, "\"V20\": 7");  // FLAGSET V,20,22,0 writes nothing
  ExpectHas(state, "\"E5\": 1");
  EXPECT_EQ(state.find("\"E6\""), std::string::npos) << state;
  ExpectHas(state, "\"errors\": []");
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// MAINTENANCE 3 builds the game's script sources again; the scripts loaded
// after it come from the new archive.
TEST(Maintenance, RebuildsTheScriptsOfTheGameFolder) {
  const std::string start = "; start\n!V1=1\n@MAINTENANCE 3\n@JMP NEXT\n";
  Game game = BuildGame({{"_start", start}});
  test::WriteText(game.folder / "scripts" / "_DEF.S", "; definitions\n");
  test::WriteText(game.folder / "scripts" / "_start.S", start);
  test::WriteText(game.folder / "scripts" / "NEXT.S", "; next\n!V2=2\n=\n");
  std::string state = test::RunAndState(game, 3);
  ExpectHas(state, "\"script\": \"NEXT\"");
  ExpectHas(state, "\"V2\": 2");
  ExpectHas(state, "\"errors\": []");

  // Without sources the command says so and the script goes on.
  fs::remove_all(game.folder / "scripts");
  Game plain = BuildGame({{"_start", "; start\n@MAINTENANCE 2\n!V3=3\n=\n"}});
  state = test::RunAndState(plain, 3);
  ExpectHas(state, "MAINTENANCE: no script sources (_DEF.S)");
  ExpectHas(state, "\"V3\": 3");
}

}  // namespace
}  // namespace orvo
