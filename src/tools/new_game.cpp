/*
 * Writes a small playable game source into a new or empty folder: a configuration, three scripts,
 * a README and pictures drawn in memory from boxes and discs. RunNewCommand checks the arguments
 * and calls WriteStarterGame, which makes the folders, derives a title and a settings key from the
 * folder's name and writes the files one by one until one fails. Sizes of the window and name
 * plate come from SetDefaultMessageWindow for both the configuration and the pictures, so the two
 * agree. The scripts name pictures and each other by file name, so a renamed file must be changed
 * in both places.
 */
#include "tools/new_game.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/render/soft_image.h"
#include "state/engine/config_text.h"
#include "state/engine/settings.h"
#include "tools/report.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: orvo new DIR\n"
    "  writes a starter game source into DIR (a new or empty folder): config.ini,\n"
    "  scripts/, the pictures they name and a README; then `orvo DIR` plays it.\n";

// Shared by ConfigText, the backgrounds and WriteStarterGame. The fixed coordinates in Room and
// Park are drawn for this screen size and do not scale with it.
constexpr int kWidth = 640, kHeight = 480, kFontSize = 24;

// Each part must be 0 to 255, as nothing is masked. The casts come before the shifts, because 255
// << 24 does not fit a signed int. Argb(255, 200, 160, 112) gives 0xFFC8A070.
uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

platform::SoftImage Blank(int w, int h, uint32_t colour) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  // The cast makes the product a size_t before it is computed. A colour of 0 has alpha 0, so Panel
  // and Heroine start from a fully transparent picture.
  image.pixels.assign(static_cast<size_t>(w) * h, colour);
  return image;
}

// The right and bottom edges are not painted: x1 = 380 and x2 = 560 fill 180 columns, 380 to 559.
// The limits are clipped to the picture first, so a box may reach past it, and a reversed one
// paints nothing.
void Box(platform::SoftImage& image, int x1, int y1, int x2, int y2, uint32_t colour) {
  for (int y = std::max(0, y1); y < std::min(image.height, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(image.width, x2); ++x) image.at(x, y) = colour;
}

// Here both ends count, so a radius of 36 around x = 320 spans 284 to 356, or 73 columns. Each
// pixel is tested against the picture's bounds before it is written. Colours replace what is
// there; alpha is not blended.
void Disc(platform::SoftImage& image, int cx, int cy, int r, uint32_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
          (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
        image.at(x, y) = colour;
}

// A translucent panel with rounded corners and a border: the message
// window, the name plate and the choice buttons.
platform::SoftImage Panel(int w, int h, int radius, uint32_t fill, uint32_t border, int line) {
  // Pixels outside the rounded corners are left at 0, which keeps them transparent. The corner
  // arithmetic expects a width and height of at least twice the radius, and a radius no smaller
  // than the border's thickness.
  platform::SoftImage image = Blank(w, h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // dx and dy tell how far the pixel lies inside a corner band, and are 0 between the bands.
      // With w = 400 and radius 10, x = 0 gives 10, x = 9 gives 1, x = 10 to 389 give 0 and x =
      // 399 gives 10 again, so both sides mirror each other.
      const int dx = x < radius ? radius - x : x >= w - radius ? x - (w - radius - 1) : 0;
      const int dy = y < radius ? radius - y : y >= h - radius ? y - (h - radius - 1) : 0;
      const int d2 = dx * dx + dy * dy;
      // Beyond the corner's arc. With radius 10, pixel (0, 0) has 100 + 100 = 200, more than 100,
      // and is skipped; on a straight side one distance is 0 and the sum stays within 100.
      if (d2 > radius * radius) continue;
      const int inner = radius - line;
      const bool edge = x < line || y < line || x >= w - line || y >= h - line ||
                        (d2 > inner * inner && (dx > 0 && dy > 0));
      image.at(x, y) = edge ? border : fill;
    }
  }
  return image;
}

// Later boxes cover earlier ones, so the order matters. The pale box of 180 x 160 comes before the
// blue one inset by 10 pixels, which leaves a frame, and the 6-pixel bar splits the blue in two.
platform::SoftImage Room() {
  platform::SoftImage image = Blank(kWidth, kHeight, Argb(255, 200, 160, 112));
  Box(image, 0, 340, kWidth, kHeight, Argb(255, 150, 100, 70));
  Box(image, 380, 70, 560, 230, Argb(255, 240, 240, 250));
  Box(image, 390, 80, 550, 220, Argb(255, 150, 200, 240));
  Box(image, 467, 80, 473, 220, Argb(255, 240, 240, 250));
  Box(image, 60, 250, 260, 350, Argb(255, 120, 80, 60));
  return image;
}

platform::SoftImage Park() {
  platform::SoftImage image = Blank(kWidth, kHeight, Argb(255, 150, 200, 245));
  Box(image, 0, 300, kWidth, kHeight, Argb(255, 96, 160, 96));
  // Each trunk is drawn before its crown: the disc reaches down to y = 240 and hides the trunk's
  // top, which starts at 200. The trunk ends at 320, 20 pixels below the horizon at 300.
  for (const int x : {90, 540}) {
    Box(image, x - 10, 200, x + 10, 320, Argb(255, 110, 80, 50));
    Disc(image, x, 170, 70, Argb(255, 50, 120, 60));
  }
  Disc(image, 320, 80, 36, Argb(255, 255, 230, 120));
  return image;
}

// A standing figure on a transparent ground, 200 x 400.
platform::SoftImage Heroine() {
  platform::SoftImage image = Blank(200, 400, 0);
  const uint32_t dress = Argb(255, 224, 112, 144), skin = Argb(255, 250, 220, 200);
  const uint32_t hair = Argb(255, 90, 60, 50);
  // The hair disc goes first and the face covers most of it. Both end at y = 122, but the hair
  // starts at 18 and the face at 38, so the hair shows 20 pixels deep at the top and thins out
  // downwards.
  Disc(image, 100, 70, 52, hair);
  Disc(image, 100, 80, 42, skin);
  Box(image, 88, 118, 112, 140, skin);
  Box(image, 50, 140, 150, 400, dress);
  Box(image, 30, 150, 50, 300, skin);
  Box(image, 150, 150, 170, 300, skin);
  return image;
}

// The configuration text, with the message window and the name plate that
// the engine's default gives a 640 x 480 game written out for the author.
std::string ConfigText(const std::string& title, const std::string& key) {
  // Screen and font size are filled in before the call, since the default layout is made for them.
  // WriteStarterGame sets up the same three values for the picture sizes; a change here must be
  // made there too.
  GameConfig geometry;
  geometry.screenWidth = kWidth;
  geometry.screenHeight = kHeight;
  geometry.fontSize = kFontSize;
  SetDefaultMessageWindow(&geometry);
  const TextWindowLayout& t = geometry.textWindow[0];
  const NamePlateLayout& p = geometry.namePlate;
  auto n = [](int v) { return std::to_string(v); };
  // Title and key are put between quotes without escaping. That works because TitleOf refuses
  // quotes, backslashes and control characters, and KeyName keeps just letters, digits, "_" and
  // "-".
  std::string out = "# " + title +
                    ": the game's configuration (docs/config-format.md lists every key)\n"
                    "gameTitle = \"" +
                    title + "\"\nwindowTitle = \"" + title + "\"\nregistryKeyName = \"" + key +
                    "\"\n\n"
                    "# 640 x 480, gothic text of 24 pixels; every line of text waits for a click,\n"
                    "# and a line 【name】 names the speaker of the lines after it.\n"
                    "screenSizeCode = 0\nfontType = 1\nfontSize = " +
                    n(kFontSize) +
                    "\ntextWaitMode = 0\nnameBracketMode = 1\n\n"
                    "# The message window (its picture is gra/sys_tw.png, the same size) and the\n"
                    "# name plate above its left end (gra/sys_np.png).\n";
  const std::pair<const char*, int> window[] = {{"charPitch", t.charPitch},
                                                {"linePitch", t.linePitch},
                                                {"charsPerLine", t.charsPerLine},
                                                {"rowsPerPage", t.rowsPerPage},
                                                {"width", t.width},
                                                {"height", t.height},
                                                {"x", t.x},
                                                {"y", t.y},
                                                {"textAreaWidth", t.textAreaWidth},
                                                {"textAreaHeight", t.textAreaHeight},
                                                {"textOffsetX", t.textOffsetX},
                                                {"textOffsetY", t.textOffsetY}};
  // Gives one line per field, such as "textWindow0.width = " and its number. The names in the
  // table are the keys of the configuration file, so they must keep their spelling.
  for (const auto& [k, v] : window) out += "textWindow0." + std::string(k) + " = " + n(v) + "\n";
  const std::pair<const char*, int> plate[] = {
      {"offsetX", p.offsetX},         {"offsetY", p.offsetY}, {"imageWidth", p.imageWidth},
      {"imageHeight", p.imageHeight}, {"nameX", p.nameX},     {"nameY", p.nameY}};
  for (const auto& [k, v] : plate) out += "namePlate." + std::string(k) + " = " + n(v) + "\n";
  out +=
      "defaultG67 = 255\n\n"
      "# Saves: the last of the ten pages keeps the quick saves (S saves, L loads).\n"
      "saveScreen.quickSavePage = 10\n";
  return out;
}

// The first line has to stay a throwaway comment: a definition put there would be ignored. CH_HANA
// is the picture that WriteStarterGame saves as gra/CH_HANA.png.
constexpr std::string_view kDefinitions =
    "; definitions shared by every script (this first line is never read)\n"
    "#HEROINE\tCH_HANA\n";

// BG_ROOM, BG_PARK and #HEROINE must match the pictures written to gra/ and the macro in
// kDefinitions. The @GO at the end goes to the label the_end, whose spelling has to agree in both
// places.
constexpr std::string_view kStart =
    "; the story begins here\n"
    ";; normal play: Space, S and L, the quick buttons and the window menu work\n"
    "!S1=1\n"
    ";; saving allowed from here on\n"
    "@SAVECTRL 0\n"
    "@BG BG_ROOM,0\n"
    "@SPR #HEROINE,2\n"
    "【Hana】\n"
    "Welcome to your new game! Click, or press Space, to go on.\n"
    "【Hana】\n"
    "Shall we go out?\n"
    "@SELECT\n"
    "{\n"
    "<Go to the park\n"
    "@BGKEEP BG_PARK,17\n"
    "【Hana】\n"
    "The park is lovely in spring.\n"
    "<Stay at home\n"
    "【Hana】\n"
    "Then let's have tea.\n"
    "}\n"
    "【Hana】\n"
    "That is all so far: open scripts/_start.S and make the story yours.\n"
    ":the_end\n"
    "=\n"
    "@GO the_end\n";

// The jump names _start, the script saved as scripts/_start.S, so renaming that file would leave
// the return to the title without a target.
constexpr std::string_view kTitle =
    "; the title: the window menu's return to the title comes here, and play\n"
    "; starts again from the beginning\n"
    "@TITLEMODE 0\n"
    "@JMP _start\n";

// `folder` is the bare name of the folder, not its path, so the commands shown work from the
// folder that contains it.
std::string Readme(const std::string& folder) {
  return "# " + folder +
         "\n\n"
         "A game for Orvo, made by `orvo new`. It plays as it is:\n\n"
         "    orvo " +
         folder +
         "              play it in a window (F5 after an edit builds and restarts)\n"
         "    orvo lint " +
         folder +
         "         check it: FILE:LINE: error|warning: message\n"
         "    orvo build-game " +
         folder + " " + folder +
         "-game   a folder to hand to players\n\n"
         "## What is where\n\n"
         "| file | what it is |\n"
         "|---|---|\n"
         "| `config.ini` | titles, screen size, font, the message window and name plate, the "
         "quick-save page |\n"
         "| `scripts/_start.S` | the story: it begins here |\n"
         "| `scripts/stitle.S` | where the window menu's return to the title leads |\n"
         "| `scripts/_DEF.S` | names every script can use (`#HEROINE` is `CH_HANA`) |\n"
         "| `gra/` | the pictures, PNG: backgrounds, the character, `sys_tw` (the message "
         "window), `sys_np` (the name plate), `sys_sel`/`sys_sel2` (the choice buttons) |\n\n"
         "## Writing\n\n"
         "- A line of text is shown in the message window and waits for a click.\n"
         "- `【Hana】` on its own line names the speaker of the next line.\n"
         "- `@BG NAME,0` shows a background, `@SPR NAME,2` a character, `@BGKEEP NAME,17` "
         "changes the background and keeps the characters.\n"
         "- `@SELECT` with a `{ }` block of `<` lines offers a choice.\n"
         "- `!S1=1` and `@SAVECTRL 0` at the start switch on normal play and saving: keep "
         "them.\n\n"
         "Scripts are UTF-8 (or Shift-JIS); every tool reads them the same way. The language "
         "is described in Orvo's docs/script-language.md, the configuration in "
         "docs/config-format.md, and docs/first-game.md walks through this game.\n";
}

bool WriteText(const fs::path& path, std::string_view text, std::string* error) {
  // The atomic write means that a failure does not leave a half-written file under this name.
  // `error` is set on failure alone.
  if (platform::WriteFileAtomic(path, text.data(), text.size(), platform::Durability::Rebuildable))
    return true;
  *error = path.string() + ": cannot be written";
  return false;
}

bool WritePicture(const fs::path& path, const platform::SoftImage& image, std::string* error) {
  if (platform::WritePng(image, path)) return true;
  *error = path.string() + ": cannot be written";
  return false;
}

// The settings key: the folder's name in letters, digits, "_" and "-".
std::string KeyName(const std::string& name) {
  // Bytes outside the permitted set are dropped, which includes every byte of a non-ASCII letter:
  // "My Game 2" gives "MyGame2". A name with nothing left gives "OrvoGame", so the key is not
  // empty.
  std::string key;
  for (const char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-')
      key += c;
    // Tested after each byte is added, so the key ends at 31 characters at most.
    if (key.size() == 31) break;
  }
  return key.empty() ? "OrvoGame" : key;
}

// The title: the folder's name when it fits the 64 bytes of the field and
// has no quote or backslash, else "My Game".
std::string TitleOf(const std::string& name) {
  // The length is measured in CP932, not in the UTF-8 of `name`. A name of 31 kanji takes 62 bytes
  // and fits the limit of 63; 32 kanji take 64 and give "My Game".
  const std::optional<std::string> cp932 = platform::Utf8ToCp932(name);
  if (!cp932 || cp932->empty() || cp932->size() > 63 ||
      name.find_first_of("\"\\") != std::string::npos)
    return "My Game";
  // A line break or another control character would split the quoted value in the configuration
  // text. The title returned is the original UTF-8 name, as config.ini is written in UTF-8.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return "My Game";
  return name;
}

}  // namespace

bool WriteStarterGame(const fs::path& folder, std::string* error) {
  std::error_code ec;
  // A path that does not exist yet passes straight on to the creation below. One that exists must
  // be an empty folder, so that no file of the user is overwritten.
  if (fs::exists(folder, ec)) {
    if (!fs::is_directory(folder, ec)) {
      *error = folder.string() + ": is a file, not a folder";
      return false;
    }
    if (!fs::is_empty(folder, ec)) {
      *error = folder.string() + ": holds files already; give a new or empty folder";
      return false;
    }
  }
  for (const char* sub : {"scripts", "gra"}) {
    // Creates missing parents too, including `folder` itself, and reports no error for a folder
    // that is already there.
    fs::create_directories(folder / sub, ec);
    if (ec) {
      *error = (folder / sub).string() + ": " + ec.message();
      return false;
    }
  }
  // The path is made absolute and its dots are resolved before the last part is taken, so
  // games/../hana gives "hana".
  const std::string name = fs::absolute(folder, ec).lexically_normal().filename().string();
  const std::string base = name.empty() ? folder.filename().string() : name;
  GameConfig geometry;
  geometry.screenWidth = kWidth;
  geometry.screenHeight = kHeight;
  geometry.fontSize = kFontSize;
  SetDefaultMessageWindow(&geometry);
  const TextWindowLayout& t = geometry.textWindow[0];
  const NamePlateLayout& p = geometry.namePlate;
  const uint32_t border = Argb(235, 170, 190, 235);
  const fs::path gra = folder / "gra";
  // && stops at the first write that fails, so `error` tells of that file and the later ones are
  // not tried. Files already written stay, and a second run on the same folder is then refused as
  // not empty.
  return WriteText(folder / "config.ini", ConfigText(TitleOf(base), KeyName(base)), error) &&
         WriteText(folder / "scripts" / "_DEF.S", kDefinitions, error) &&
         WriteText(folder / "scripts" / "_start.S", kStart, error) &&
         WriteText(folder / "scripts" / "stitle.S", kTitle, error) &&
         WriteText(folder / "README.md", Readme(base), error) &&
         WritePicture(gra / "BG_ROOM.png", Room(), error) &&
         WritePicture(gra / "BG_PARK.png", Park(), error) &&
         WritePicture(gra / "CH_HANA.png", Heroine(), error) &&
         WritePicture(gra / "sys_tw.png",
                      Panel(t.width, t.height, 14, Argb(200, 16, 24, 52), border, 3), error) &&
         WritePicture(gra / "sys_np.png",
                      Panel(p.imageWidth, p.imageHeight, 10, Argb(225, 50, 70, 130), border, 2),
                      error) &&
         WritePicture(gra / "sys_sel.png", Panel(400, 36, 10, Argb(210, 30, 40, 80), border, 2),
                      error) &&
         WritePicture(gra / "sys_sel2.png", Panel(400, 36, 10, Argb(230, 90, 110, 180), border, 2),
                      error);
}

int RunNewCommand(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A leading "-" is taken for a mistyped option rather than a folder name, so `orvo new --force`
  // does not create a folder called --force.
  if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-'))
    return UsageError("new", "give the DIR to make", kUsage);
  ToolReport report{"new"};
  std::string error;
  if (!WriteStarterGame(args[0], &error)) {
    ReportToolError(report, error);
    return kExitFailure;
  }
  ReportNote(report, "wrote a starter game to " + args[0] + "; play it with: orvo " + args[0]);
  return 0;
}

}  // namespace orvo
