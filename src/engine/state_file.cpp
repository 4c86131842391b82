#include "engine/state_file.h"

#include <cstdio>

#include "engine/global.h"
#include "platform/text_convert.h"
#include "script/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"

namespace orvo {

static std::string EscapeUtf8(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonString(const std::string& cp932) {
  return EscapeUtf8(platform::Cp932ToUtf8(cp932));
}

namespace {
struct JsonObject {
  std::string text = "{";
  void Field(const char* key, const std::string& rawValue) {
    if (text.size() > 1) text += ",\n ";
    text += "\"";
    text += key;
    text += "\": ";
    text += rawValue;
  }
  void Int(const char* key, int64_t value) { Field(key, std::to_string(value)); }
  std::string Close() { return text + "}\n"; }
};
}  // namespace

// The `line` field of the instruction slot 0 runs next, or -1 past its code.
static int32_t NextInstructionLine() {
  const ScriptSlot& slot = ScriptSlots[0];
  if (slot.pc + 2 > slot.codeSize || slot.code.size() < slot.codeSize) return -1;
  return slot.code[slot.pc] | (slot.code[slot.pc + 1] << 8);
}

std::string EngineStateJson(int32_t pass) {
  JsonObject json;
  json.Int("frame", pass);
  json.Int("gameMode", GameState.gameMode);
  json.Int("overlayScreen", GameState.overlayScreen);
  json.Int("waitState", GameState.waitState);
  json.Int("effectBusy", GameState.effectBusy);
  json.Int("sleepRemainingMs", GameState.sleepRemainingMs);
  json.Field("script", JsonString(MainScriptName()));
  json.Int("line", NextInstructionLine());
  json.Int("callDepth", CallDepth());

  std::string vars = "{";
  ForEachNonZeroVariable([&](const std::string& key, int64_t value) {
    if (vars.size() > 1) vars += ", ";
    vars += "\"" + key + "\": " + std::to_string(value);
  });
  json.Field("vars", vars + "}");

  std::string errors = "[";
  for (const std::string& e : ScriptErrors()) {
    if (errors.size() > 1) errors += ",\n   ";
    errors += JsonString(e);
  }
  json.Field("errors", errors + "]");
  return json.Close();
}

}  // namespace orvo
