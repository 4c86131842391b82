// Which installed families a font request tries: the FONT_MAP pairs, the
// name itself, then the stand-ins for the Windows fonts games name.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/text_convert.h"
#include "platform/fonts/font_internal.h"
#include "platform/fonts/fonts.h"

namespace orvo::platform {
namespace {

struct StandIn {
  std::string_view name;    // as games write it (UTF-8)
  std::string_view family;  // installed family, most wanted first
};

// Mincho and Gothic faces keep their fixed or proportional widths; Meiryo, a
// proportional sans face, takes Noto Sans CJK JP where installed.
constexpr StandIn kStandIns[] = {
    {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
    {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},    {"メイリオ", "Noto Sans CJK JP"},
    {"メイリオ", "IPAPGothic"},        {"Meiryo", "Noto Sans CJK JP"},
    {"Meiryo", "IPAPGothic"},          {"Meiryo UI", "Noto Sans CJK JP"},
    {"Meiryo UI", "IPAPGothic"},
};

// A name that finds no Japanese font falls back to the first of these that
// is installed, legible Gothic faces first.
constexpr std::string_view kFallbackFamilies[] = {"IPAGothic", "IPAPGothic", "IPAMincho",
                                                  "IPAPMincho", "Noto Sans CJK JP"};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void AddOnce(std::vector<std::string>* list, std::string_view family) {
  if (family.empty()) return;
  const std::string key = FontNameKey(family);
  for (const std::string& have : *list)
    if (FontNameKey(have) == key) return;
  list->emplace_back(family);
}

}  // namespace

std::span<const std::string_view> FallbackFamilies() { return kFallbackFamilies; }

std::string FontNameKey(std::string_view utf8) {
  std::string key;
  key.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, &pos, &c)) continue;
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII
    if (c == 0x3000 || c == ' ' || c == '\t') continue;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    AppendUtf8(c, &key);
  }
  return key;
}

std::vector<std::string> FontFamilyCandidates(std::string_view nameCp932,
                                              std::string_view fontMapCp932) {
  const std::string name = Cp932ToUtf8(nameCp932);
  const std::string key = FontNameKey(name);
  std::vector<std::string> families;
  const std::string map = Cp932ToUtf8(fontMapCp932);
  std::string_view rest = map;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view pair = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view from = Trim(pair.substr(0, equals));
    if (!from.empty() && FontNameKey(from) == key)
      AddOnce(&families, Trim(pair.substr(equals + 1)));
  }
  AddOnce(&families, Trim(name));
  for (const StandIn& s : kStandIns)
    if (FontNameKey(s.name) == key) AddOnce(&families, s.family);
  return families;
}

}  // namespace orvo::platform
