#pragma once
// The run-time script error report and the engine's fixed report texts.
// Reports are CP932 text "NAME.S(LINE): MESSAGE" with the script of slot 0 and
// the 0-based line of its current instruction. They go to standard error (as
// UTF-8) and to the error list kept here (as CP932, oldest first). The release
// configuration drops every report before it is formatted.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// Report texts in CP932. The UTF-8 form of each stands beside it.
namespace ScriptMessage {
// 変数範囲外エラー
inline constexpr std::string_view kVariableRange =
    "\x95\xCF\x90\x94\x94\xCD\x88\xCD\x8AO\x83G\x83\x89\x81[";
// 式がおかしい
inline constexpr std::string_view kBadExpression =
    "\x8E\xAE\x82\xAA\x82\xA8\x82\xA9\x82\xB5\x82\xA2";
// ブロックネストエラー。停止します。
inline constexpr std::string_view kBlockNest =
    "\x83u\x83\x8D\x83"
    "b\x83N\x83l\x83X\x83g\x83G\x83\x89\x81[\x81"
    "B\x92\xE2\x8E~\x82\xB5\x82\xDC\x82\xB7\x81"
    "B";
// ネストエラーでリターンできない
inline constexpr std::string_view kReturnNest =
    "\x83l\x83X\x83g\x83G\x83\x89\x81[\x82\xC5\x83\x8A\x83^\x81[\x83\x93\x82\xC5\x82\xAB\x82\xC8"
    "\x82\xA2";
// " がない", after the name of whatever is missing
inline constexpr std::string_view kMissingTail = " \x82\xAA\x82\xC8\x82\xA2";
// スクリプト( ... )がない
inline constexpr std::string_view kScriptMissingHead = "\x83X\x83N\x83\x8A\x83v\x83g(";
inline constexpr std::string_view kScriptMissingTail = ")\x82\xAA\x82\xC8\x82\xA2";
// ラベル:
inline constexpr std::string_view kLabel = "\x83\x89\x83x\x83\x8B:";
// 0除算エラー
inline constexpr std::string_view kDivisionByZero = "0\x8F\x9C\x8EZ\x83G\x83\x89\x81[";
// 命令がスクリプトの外にはみ出した。停止します。
inline constexpr std::string_view kCodeOverrun =
    "\x96\xBD\x97\xDF\x82\xAA\x83X\x83N\x83\x8A\x83v\x83g\x82\xCC\x8AO\x82\xC9\x82\xCD\x82\xDD"
    "\x8Fo\x82\xB5\x82\xBD\x81"
    "B\x92\xE2\x8E~\x82\xB5\x82\xDC\x82\xB7\x81"
    "B";
// ジャンプ先が命令の先頭でない。停止します。
inline constexpr std::string_view kBadTarget =
    "\x83W\x83\x83\x83\x93\x83v\x90\xE6\x82\xAA\x96\xBD\x97\xDF\x82\xCC\x90\xE6\x93\xAA\x82\xC5"
    "\x82\xC8\x82\xA2\x81"
    "B\x92\xE2\x8E~\x82\xB5\x82\xDC\x82\xB7\x81"
    "B";
// 文字列番号が範囲外
inline constexpr std::string_view kStringIndex =
    "\x95\xB6\x8E\x9A\x97\xF1\x94\xD4\x8D\x86\x82\xAA\x94\xCD\x88\xCD\x8AO";
// 呼び出しが10段を超えた
inline constexpr std::string_view kCallOverflow =
    "\x8C\xC4\x82\xD1\x8Fo\x82\xB5\x82\xAA"
    "10\x92i\x82\xF0\x92\xB4\x82\xA6\x82\xBD";
// 分岐ブロックが10段を超えた
inline constexpr std::string_view kBranchDepth =
    "\x95\xAA\x8A\xF2\x83u\x83\x8D\x83"
    "b\x83N\x82\xAA"
    "10\x92i\x82\xF0\x92\xB4\x82\xA6\x82\xBD";
// 分岐が30を超えた
inline constexpr std::string_view kTooManyBranches =
    "\x95\xAA\x8A\xF2\x82\xAA"
    "30\x82\xF0\x92\xB4\x82\xA6\x82\xBD";
// 分岐の指定が範囲外
inline constexpr std::string_view kBranchPreset =
    "\x95\xAA\x8A\xF2\x82\xCC\x8Ew\x92\xE8\x82\xAA\x94\xCD\x88\xCD\x8AO";
// 分岐ブロックの外で分岐を抜けようとした
inline constexpr std::string_view kNoBranchExit =
    "\x95\xAA\x8A\xF2\x83u\x83\x8D\x83"
    "b\x83N\x82\xCC\x8AO\x82\xC5\x95\xAA\x8A\xF2\x82\xF0\x94\xB2\x82\xAF\x82\xE6\x82\xA4\x82\xC6"
    "\x82\xB5\x82\xBD";
// 式が長すぎる
inline constexpr std::string_view kExpressionTooLong =
    "\x8E\xAE\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xE9";
// 命令の読み残し: + opcode name (a handler left operands of its instruction)
inline constexpr std::string_view kOperandsLeft =
    "\x96\xBD\x97\xDF\x82\xCC\x93\xC7\x82\xDD\x8E"
    "c\x82\xB5: ";
// 命令の読み過ぎ: + opcode name (a handler read past its instruction)
inline constexpr std::string_view kOperandsPassed =
    "\x96\xBD\x97\xDF\x82\xCC\x93\xC7\x82\xDD\x89\xDF\x82\xAC: ";
// エラーが多すぎるため以降は記録しない
inline constexpr std::string_view kLogFull =
    "\x83G\x83\x89\x81[\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xE9\x82\xBD\x82\xDF\x88\xC8\x8D~\x82"
    "\xCD\x8BL\x98^\x82\xB5\x82\xC8\x82\xA2";
}  // namespace ScriptMessage

// A script that reports on every instruction would otherwise fill memory and
// the terminal within seconds; past this many reports one closing entry says
// so and later reports are dropped.
inline constexpr size_t kMaxScriptErrors = 10000;

void ReportScriptError(std::string_view message);
// "スクリプト(NAME)がない".
void ReportMissingScript(std::string_view name);

// The reports so far, CP932, oldest first (the state file's `errors`).
const std::vector<std::string>& ScriptErrors();
void ClearScriptErrors();
// Tests switch the copy on standard error off; it is on by default.
void SetScriptErrorEcho(bool on);
// While the start-up reads a file before any script runs (the system
// settings, the first script), reports name that file in place of
// "NAME.S(LINE)": "ov_scr.ovd: スクリプト(_start)がない". "" ends it.
void SetScriptErrorSource(std::string_view fileCp932);

}  // namespace orvo
