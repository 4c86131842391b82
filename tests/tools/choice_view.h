#pragma once
// Reading the choices and a few plain fields out of a state file, for the
// end-to-end tests of choices, click maps and the demo.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace orvo::test {

struct ChoiceButton {
  std::string text;  // UTF-8
  int x = 0, y = 0, w = 0, h = 0;
  bool hovered = false;
  int centreX() const { return x + w / 2; }
  int centreY() const { return y + h / 2; }
};

inline std::vector<ChoiceButton> ChoicesOf(const std::string& state) {
  std::vector<ChoiceButton> out;
  static const std::regex entry(
      R"re(\{"text": "((?:[^"\\]|\\.)*)", "x": (-?\d+), "y": (-?\d+), "w": (-?\d+), "h": (-?\d+), "hovered": (true|false)\})re");
  const size_t at = state.find("\"choices\": [");
  if (at == std::string::npos) return out;
  const std::string tail = state.substr(at, state.find(']', at) - at);
  for (std::sregex_iterator it(tail.begin(), tail.end(), entry), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.push_back(
        {m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), m[6] == "true"});
  }
  return out;
}

// An integer field of the top level ("gameMode", "line", ...); -1 when absent.
inline int IntField(const std::string& state, const std::string& key) {
  const std::regex field("\"" + key + "\": (-?\\d+)");
  std::smatch m;
  return std::regex_search(state, m, field) ? std::stoi(m[1]) : -1;
}

// A string field of the top level ("script", "message", ...), still escaped.
inline std::string StringField(const std::string& state, const std::string& key) {
  const std::regex field("\"" + key + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  std::smatch m;
  return std::regex_search(state, m, field) ? std::string(m[1]) : std::string("?");
}

// A message with its row breaks ("\\n" in the state file) taken out.
inline std::string FlatMessage(const std::string& state) {
  std::string message = StringField(state, "message");
  for (size_t at; (at = message.find("\\n")) != std::string::npos;) message.erase(at, 2);
  return message;
}

// The value of a variable in "vars", 0 when absent.
inline int VarOf(const std::string& state, const std::string& name) {
  const std::regex field("\"" + name + "\": (-?\\d+)");
  const size_t at = state.find("\"vars\": {");
  if (at == std::string::npos) return 0;
  const std::string vars = state.substr(at, state.find('}', at) - at);
  std::smatch m;
  return std::regex_search(vars, m, field) ? std::stoi(m[1]) : 0;
}

// The state without its frame number, for comparing runs of other lengths.
inline std::string StateWithoutFrame(const std::string& state) {
  std::istringstream in(state);
  std::string line, out;
  while (std::getline(in, line))
    // The developer logs' lengths count the run's loads, not the game's state.
    if (line.find("\"frame\"") == std::string::npos && line.find("\"logs\"") == std::string::npos)
      out += line + "\n";
  return out;
}

}  // namespace orvo::test
