// Draws the demo game's pictures and makes its sounds at build time, so the
// demo ships no media.
// Usage: orvo_demo_assets OUT_DIR   (writes OUT_DIR/gra/*.png and the sounds
// of demo_sounds.h). ORVO_DEMO_MUSIC=ogg makes platform music (ov_ogm.ovd);
// otherwise the music is WADY stream music (ov_bgm.ovd).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "demo_sounds.h"

#include "platform/render/soft_image.h"

namespace {

using orvo::platform::SoftImage;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

uint32_t Argb(int a, int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

int Mix(int a, int b, double t) { return static_cast<int>(a + (b - a) * t); }

SoftImage Blank(int w, int h, uint32_t fill) {
  SoftImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, fill);
  return image;
}

void Disc(SoftImage& image, double cx, double cy, double radius, uint32_t colour) {
  for (int y = std::max(0, static_cast<int>(cy - radius - 1));
       y < std::min(image.height, static_cast<int>(cy + radius + 2)); ++y) {
    for (int x = std::max(0, static_cast<int>(cx - radius - 1));
         x < std::min(image.width, static_cast<int>(cx + radius + 2)); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (cover <= 0) continue;
      const uint32_t a = static_cast<uint32_t>((colour >> 24) * cover);
      uint32_t& p = image.at(x, y);
      const uint32_t old = p >> 24;
      // Keep the stronger coverage; colours are flat inside one shape.
      if (a >= old) p = (a << 24) | (colour & 0xFFFFFF);
    }
  }
}

void Box(SoftImage& image, int x1, int y1, int x2, int y2, uint32_t colour) {
  for (int y = std::max(0, y1); y < std::min(image.height, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(image.width, x2); ++x) image.at(x, y) = colour;
}

SoftImage Sky() {
  SoftImage image = Blank(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    const double t = static_cast<double>(y) / kHeight;
    for (int x = 0; x < kWidth; ++x)
      image.at(x, y) = Argb(255, Mix(70, 200, t), Mix(130, 225, t), Mix(220, 250, t));
  }
  Disc(image, 1000, 150, 70, Argb(255, 255, 240, 180));
  for (int x = 0; x < kWidth; ++x) {
    const int hill = static_cast<int>(520 + 40 * std::sin(x / 140.0) + 25 * std::sin(x / 53.0));
    for (int y = hill; y < kHeight; ++y)
      image.at(x, y) = Argb(255, 60 + (y - hill) / 6, 140 - (y - hill) / 5, 70);
  }
  return image;
}

SoftImage Room() {
  SoftImage image = Blank(kWidth, kHeight, Argb(255, 225, 205, 175));
  Box(image, 0, 520, kWidth, kHeight, Argb(255, 150, 105, 70));
  for (int x = 0; x < kWidth; x += 160) Box(image, x, 520, x + 4, kHeight, Argb(255, 120, 80, 50));
  Box(image, 380, 110, 900, 420, Argb(255, 250, 250, 250));
  Box(image, 395, 125, 885, 405, Argb(255, 140, 190, 240));
  Box(image, 636, 125, 644, 405, Argb(255, 250, 250, 250));
  Box(image, 395, 261, 885, 269, Argb(255, 250, 250, 250));
  return image;
}

SoftImage Night() {
  SoftImage image = Blank(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    const double t = static_cast<double>(y) / kHeight;
    for (int x = 0; x < kWidth; ++x)
      image.at(x, y) = Argb(255, Mix(10, 40, t), Mix(15, 30, t), Mix(40, 80, t));
  }
  uint32_t seed = 12345;
  for (int i = 0; i < 160; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % kWidth);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % (kHeight * 2 / 3));
    Disc(image, x, y, 1.5 + (seed % 3) * 0.5, Argb(255, 255, 255, 220));
  }
  Disc(image, 220, 140, 55, Argb(255, 240, 240, 210));
  return image;
}

// A standing figure without its face: body, dress, head and hair.
SoftImage Body(uint32_t hair, uint32_t dress, uint32_t trim) {
  SoftImage image = Blank(400, 640, 0);
  Box(image, 130, 300, 270, 640, dress);
  Disc(image, 200, 320, 80, dress);
  Box(image, 130, 420, 270, 436, trim);
  Disc(image, 200, 160, 108, hair);
  Box(image, 92, 160, 308, 300, hair);
  Disc(image, 200, 200, 84, Argb(255, 250, 222, 200));
  return image;
}

// A face part (eyes and mouth) laid on the body's head at (130, 170).
SoftImage Face(int expression) {
  SoftImage image = Blank(140, 90, 0);
  const uint32_t eye = Argb(255, 40, 40, 60);
  if (expression == 2) {  // closed, smiling eyes
    Box(image, 22, 24, 50, 29, eye);
    Box(image, 90, 24, 118, 29, eye);
  } else {
    Disc(image, 35, 25, 10, eye);
    Disc(image, 105, 25, 10, eye);
  }
  const int mouthWidth = expression == 1 ? 40 : 20;
  Box(image, 70 - mouthWidth / 2, 62, 70 + mouthWidth / 2, 68 + (expression == 1 ? 4 : 0),
      Argb(255, 180, 70, 80));
  if (expression == 3) {  // blush
    Disc(image, 18, 48, 12, Argb(120, 255, 90, 110));
    Disc(image, 122, 48, 12, Argb(120, 255, 90, 110));
  }
  return image;
}

// A lamp standing on the room's floor: a part of the room set.
SoftImage Lamp() {
  SoftImage image = Blank(120, 260, 0);
  Box(image, 55, 80, 65, 250, Argb(255, 90, 70, 50));
  Box(image, 30, 248, 90, 260, Argb(255, 90, 70, 50));
  Disc(image, 60, 50, 48, Argb(230, 255, 230, 150));
  return image;
}

// A grey rule for the wipes: dark at the top left, light at the bottom right.
SoftImage DiagonalRule() {
  SoftImage image = Blank(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int v = (x + y) * 255 / (kWidth + kHeight - 2);
      image.at(x, y) = Argb(255, v, v, v);
    }
  return image;
}

SoftImage Star() {
  SoftImage image = Blank(64, 64, 0);
  Disc(image, 32, 32, 14, Argb(255, 255, 220, 90));
  for (int i = 0; i < 64; ++i) {
    image.at(i, 32) = Argb(255, 255, 240, 160);
    image.at(32, i) = Argb(255, 255, 240, 160);
  }
  return image;
}

// A frame around the screen with a clear centre: the overlay.
SoftImage Frame() {
  SoftImage image = Blank(kWidth, kHeight, 0);
  Box(image, 0, 0, kWidth, 24, Argb(200, 30, 30, 50));
  Box(image, 0, kHeight - 24, kWidth, kHeight, Argb(200, 30, 30, 50));
  Box(image, 0, 0, 24, kHeight, Argb(200, 30, 30, 50));
  Box(image, kWidth - 24, 0, kWidth, kHeight, Argb(200, 30, 30, 50));
  return image;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const SoftImage& image);

// The message window's parts.

// A rectangle with rounded corners of radius r (r > line): fill inside, a
// border of `line` pixels, soft at the corners.
SoftImage RoundedPanel(int w, int h, int r, uint32_t fill, uint32_t border, int line) {
  SoftImage image = Blank(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double cx = std::clamp<double>(x + 0.5, r, w - r);
      const double cy = std::clamp<double>(y + 0.5, r, h - r);
      const double outside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r;  // < 0 inside
      if (outside > 0.5) continue;
      const uint32_t c = -outside < line ? border : fill;
      const double cover = std::clamp(0.5 - outside, 0.0, 1.0);
      image.at(x, y) = static_cast<uint32_t>((c >> 24) * cover) << 24 | (c & 0xFFFFFF);
    }
  return image;
}

// A triangle pointing right with its left side from (x, y1) to (x, y2).
void RightTriangle(SoftImage& image, int x, int y1, int y2, uint32_t colour) {
  const int half = (y2 - y1) / 2;
  for (int y = y1; y < y2; ++y) {
    const int reach = half - std::abs(y - (y1 + half));
    Box(image, x, y, x + reach, y + 1, colour);
  }
}

// The click-wait icon: four frames of a small triangle sinking and rising.
SoftImage ClickWaitStrip() {
  constexpr int kSide = 24, kFrames = 4;
  SoftImage image = Blank(kSide * kFrames, kSide, 0);
  for (int f = 0; f < kFrames; ++f) {
    const int x0 = f * kSide, top = 4 + 2 * f;
    for (int y = 0; y < 10; ++y) {
      const int half = 9 - y;
      Box(image, x0 + 12 - half - 1, top + y, x0 + 12 + half + 1, top + y + 1,
          Argb(255, 40, 40, 70));
      Box(image, x0 + 12 - half, top + y, x0 + 12 + half, top + y + 1, Argb(255, 255, 230, 140));
    }
  }
  return image;
}

// Quick buttons: a pill with an icon; normal, hover and pressed looks.
enum class ButtonIcon { Skip, Auto, Hide };

SoftImage QuickButton(ButtonIcon icon, int look) {
  const uint32_t fills[] = {Argb(170, 40, 50, 90), Argb(230, 80, 100, 170),
                            Argb(240, 200, 150, 60)};
  SoftImage image = RoundedPanel(48, 24, 11, fills[look], Argb(230, 200, 210, 240), 2);
  const uint32_t ink = Argb(255, 250, 250, 255);
  switch (icon) {
    case ButtonIcon::Skip:
      RightTriangle(image, 12, 6, 18, ink);
      RightTriangle(image, 22, 6, 18, ink);
      Box(image, 32, 6, 35, 18, ink);
      break;
    case ButtonIcon::Auto:
      RightTriangle(image, 18, 5, 19, ink);
      break;
    case ButtonIcon::Hide:
      Box(image, 14, 15, 34, 18, ink);
      break;
  }
  return image;
}

// The choice buttons: normal and hovered.
SoftImage ChoiceButton(bool hovered) {
  return hovered ? RoundedPanel(560, 48, 14, Argb(235, 70, 95, 170), Argb(255, 255, 230, 150), 3)
                 : RoundedPanel(560, 48, 14, Argb(215, 20, 30, 70), Argb(235, 170, 190, 235), 2);
}

// The town map of the click map: the station on the left (a building by the
// rails), the park on the right (trees round a pond), a river between. The
// lit version brightens both places and rims them in gold; the map shows
// its region of a place under the pointer.
SoftImage Town(bool lit) {
  SoftImage image = Blank(kWidth, kHeight, Argb(255, 150, 190, 120));
  Box(image, 600, 0, 680, kHeight, Argb(255, 90, 150, 210));
  Box(image, 0, 600, kWidth, 640, Argb(255, 170, 170, 170));
  Box(image, 600, 600, 680, 640, Argb(255, 140, 120, 100));
  const int boost = lit ? 40 : 0;
  // The station.
  Box(image, 140, 180, 560, 520, Argb(255, 200 + boost, 195 + boost, 180 + boost));
  Box(image, 200, 260, 500, 420, Argb(255, 170 + boost, 70 + boost, 60 + boost));
  Box(image, 200, 230, 500, 262, Argb(255, 90, 60, 50));
  for (int x = 230; x < 480; x += 60) Box(image, x, 300, x + 30, 340, Argb(255, 230, 230, 250));
  Box(image, 150, 460, 550, 468, Argb(255, 80, 80, 90));
  Box(image, 150, 490, 550, 498, Argb(255, 80, 80, 90));
  for (int x = 160; x < 550; x += 24) Box(image, x, 456, x + 8, 502, Argb(255, 120, 90, 60));
  // The park.
  Box(image, 720, 180, 1140, 520, Argb(255, 110 + boost, 170 + boost, 90 + boost));
  Disc(image, 930, 350, 70, Argb(255, 80 + boost, 150 + boost, 220));
  const int trees[][2] = {{780, 230}, {1080, 230}, {780, 460}, {1080, 460}, {930, 220}};
  for (const auto& t : trees) {
    Disc(image, t[0], t[1], 34, Argb(255, 40 + boost, 110 + boost, 50));
    Box(image, t[0] - 5, t[1] + 24, t[0] + 5, t[1] + 44, Argb(255, 110, 80, 50));
  }
  if (lit) {
    const uint32_t gold = Argb(255, 255, 215, 90);
    for (const int x : {140, 720}) {
      Box(image, x, 180, x + 420, 188, gold);
      Box(image, x, 512, x + 420, 520, gold);
      Box(image, x, 180, x + 8, 520, gold);
      Box(image, x + 412, 180, x + 420, 520, gold);
    }
  }
  return image;
}

// Darkens the scene behind full-screen text.
SoftImage DarkVeil() { return Blank(kWidth, kHeight, Argb(150, 0, 0, 20)); }

bool WriteWindowParts(const std::filesystem::path& gra) {
  bool ok = Write(gra, "sys_tw",
                  RoundedPanel(1160, 200, 18, Argb(200, 16, 24, 52), Argb(235, 170, 190, 235), 3));
  ok = ok && Write(gra, "sys_np",
                   RoundedPanel(240, 40, 12, Argb(225, 50, 70, 130), Argb(235, 170, 190, 235), 2));
  ok = ok && Write(gra, "sys_clickw", ClickWaitStrip()) && Write(gra, "OVR_DARK", DarkVeil());
  ok = ok && Write(gra, "sys_sel", ChoiceButton(false)) &&
       Write(gra, "sys_sel2", ChoiceButton(true));
  ok = ok && Write(gra, "MAP_TOWN", Town(false)) && Write(gra, "MAP_TOWN_LIT", Town(true));
  const std::pair<int, ButtonIcon> buttons[] = {
      {1, ButtonIcon::Skip}, {2, ButtonIcon::Hide}, {4, ButtonIcon::Auto}};
  for (const auto& [number, icon] : buttons)
    for (int look = 0; look < 3; ++look)
      ok = ok && Write(gra, "SYS_QB0" + std::to_string(number) + static_cast<char>('A' + look),
                       QuickButton(icon, look));
  return ok;
}

// The configuration screen's rectangles, as demo/config.ini places them:
// choices and buttons (boxes) and sliders (tracks).
struct Rect {
  int x1, y1, x2, y2;
};
constexpr Rect kConfigBoxes[] = {
    {440, 100, 600, 140},  {620, 100, 780, 140},  {800, 100, 960, 140},   // screen modes
    {980, 176, 1060, 208}, {980, 276, 1060, 308},                         // music off, effect test
    {440, 480, 600, 520},  {620, 480, 780, 520},                          // voice goes on: off, on
    {440, 600, 600, 650},  {800, 600, 960, 650},  {980, 600, 1140, 650},  // reset, keep, cancel
};
constexpr Rect kConfigTracks[] = {{440, 180, 952, 204}, {440, 230, 952, 254}, {440, 280, 952, 304},
                                  {440, 330, 952, 354}, {440, 380, 952, 404}, {440, 430, 952, 454}};
// A row mark before each slider: music, voice, effects, text speed, auto
// speed, opacity, in the colours of their kind.
constexpr uint32_t kTrackMarks[] = {0xFF7FA8FF, 0xFFFF9FB0, 0xFFFFD070,
                                    0xFFA0F0A0, 0xFFA0F0A0, 0xFFD0D0D0};

void Outline(SoftImage& image, const Rect& r, uint32_t colour, int line) {
  Box(image, r.x1, r.y1, r.x2, r.y1 + line, colour);
  Box(image, r.x1, r.y2 - line, r.x2, r.y2, colour);
  Box(image, r.x1, r.y1, r.x1 + line, r.y2, colour);
  Box(image, r.x2 - line, r.y1, r.x2, r.y2, colour);
}

// The panel (lit false) and its lit look: each box filled gold where lit.
SoftImage ConfigSheet(bool lit) {
  SoftImage image = Blank(kWidth, kHeight, 0);
  if (!lit) {
    Box(image, 320, 60, 1200, 680, Argb(248, 14, 20, 44));
    Outline(image, {320, 60, 1200, 680}, Argb(235, 170, 190, 235), 3);
  }
  for (const Rect& r : kConfigBoxes) {
    if (lit) {
      Box(image, r.x1, r.y1, r.x2, r.y2, Argb(240, 200, 150, 60));
      Outline(image, r, Argb(255, 255, 230, 150), 3);
    } else {
      Box(image, r.x1, r.y1, r.x2, r.y2, Argb(200, 40, 50, 90));
      Outline(image, r, Argb(230, 170, 190, 235), 2);
    }
  }
  for (size_t i = 0; i < std::size(kConfigTracks); ++i) {
    const Rect& r = kConfigTracks[i];
    const int mid = (r.y1 + r.y2) / 2;
    Box(image, r.x1, mid - 3, r.x2, mid + 3,
        lit ? Argb(255, 255, 230, 150) : Argb(220, 90, 100, 150));
    if (!lit) Disc(image, r.x1 - 40, mid, 9, kTrackMarks[i]);
  }
  return image;
}

SoftImage ConfigKnob() {
  return RoundedPanel(24, 24, 11, Argb(250, 240, 200, 110), Argb(255, 255, 255, 255), 2);
}

bool Write(const std::filesystem::path& folder, const std::string& name, const SoftImage& image) {
  const auto path = folder / (name + ".png");
  if (!orvo::platform::WritePng(image, path)) {
    std::fprintf(stderr, "orvo_demo_assets: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvo_demo_assets OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path gra = std::filesystem::path(argv[1]) / "gra";
  std::filesystem::create_directories(gra);
  bool ok = Write(gra, "BG_SKY", Sky()) && Write(gra, "BG_ROOM", Room()) &&
            Write(gra, "BG_NIGHT", Night());
  ok = ok && Write(gra, "BGP_LAMP", Lamp()) && Write(gra, "RULE_DIAG", DiagonalRule()) &&
       Write(gra, "OBJ_STAR", Star()) && Write(gra, "OVR_FRAME", Frame());
  const uint32_t hairA = Argb(255, 90, 50, 30), hairB = Argb(255, 40, 40, 70);
  ok = ok &&
       Write(gra, "CH_A_BODY_S", Body(hairA, Argb(255, 200, 80, 100), Argb(255, 255, 255, 255)));
  ok = ok &&
       Write(gra, "CH_A_BODY_W", Body(hairA, Argb(255, 110, 60, 50), Argb(255, 230, 200, 150)));
  ok = ok &&
       Write(gra, "CH_B_BODY_S", Body(hairB, Argb(255, 70, 110, 190), Argb(255, 255, 255, 255)));
  ok =
      ok && Write(gra, "CH_B_BODY_W", Body(hairB, Argb(255, 50, 60, 90), Argb(255, 200, 200, 220)));
  for (int e = 1; e <= 3; ++e) {
    ok = ok && Write(gra, "CH_A_FACE_" + std::to_string(e), Face(e));
    ok = ok && Write(gra, "CH_B_FACE_" + std::to_string(e), Face(e));
  }
  ok = ok && WriteWindowParts(gra);
  ok = ok && Write(gra, "sys_cfg1", ConfigSheet(false)) &&
       Write(gra, "sys_cfg2", ConfigSheet(true)) && Write(gra, "sys_cfg3", ConfigKnob());
  const char* music = std::getenv("ORVO_DEMO_MUSIC");
  const bool streamed = !(music && std::string(music) == "ogg");
  ok = ok && demo::WriteDemoSounds(argv[1], streamed);
  return ok ? 0 : 1;
}
