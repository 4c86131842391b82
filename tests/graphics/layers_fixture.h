#pragma once
// A 64 x 48 screen, pictures made in code and served as loose pictures of a
// scratch game folder through the image store, set lists written in code,
// and single script instructions run through the command table — shared by
// the layer tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/file.h"
#include "graphics/image_store.h"
#include "graphics/layers.h"
#include "graphics/lifecycle.h"
#include "graphics/sets.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/commands.h"
#include "script/image/image.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "support/script_command.h"
#include "support/test_support.h"

namespace orvo::test {

inline constexpr int kW = 64, kH = 48;

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphicsAtStartup();
    Config = GameConfig{};
    SetScriptErrorEcho(false);
    ScreenInfo.gameWidth = kW;
    ScreenInfo.gameHeight = kH;
    platform::SetFrameSize(kW, kH);
    folder_ = ScratchDir();
    std::filesystem::create_directories(folder_ / "ov_pg");
    platform::SetGameFolder(folder_);
    Archives = ArchiveSet{};
    Archives.loosePictures[0].present = true;
    Archives.loosePictures[0].prefix = "ov_pg\\";
    InstallLayerCommands();
  }
  void TearDown() override { ResetGraphicsAtStartup(); }

  // A set list of the given (upper-case) lines, as the expansion leaves it.
  static void SetLines(SetList& list, std::vector<std::string> lines) {
    list.lines = std::move(lines);
    platform::BuildNameIndex(list.lines, &list.index);
  }

  // A picture of one colour (0xAARRGGBB), or of `pixels` when given.
  void AddPicture(const std::string& name, int w, int h, uint32_t colour,
                  std::vector<uint32_t> pixels = {}) {
    platform::SoftImage image;
    image.width = w;
    image.height = h;
    image.hasAlpha = true;
    if (pixels.empty()) {
      image.pixels.assign(static_cast<size_t>(w * h), colour);
    } else {
      platform::AssignPixels(&image.pixels, pixels);
    }
    ASSERT_TRUE(platform::WritePng(image, folder_ / "ov_pg" / (name + ".png")));
  }
  // Four quadrants: top-left, top-right, bottom-left, bottom-right.
  void AddQuadrants(const std::string& name, int w, int h, uint32_t tl, uint32_t tr, uint32_t bl,
                    uint32_t br) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px[static_cast<size_t>(y * w + x)] =
            y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
    AddPicture(name, w, h, 0, std::move(px));
  }

  static uint32_t Pixel(int x, int y) { return platform::Frame().at(x, y) & 0xFFFFFFu; }

  static std::vector<std::string> ErrorsUtf8() {
    std::vector<std::string> out;
    for (const std::string& e : ScriptErrors()) out.push_back(platform::Cp932ToUtf8(e));
    return out;
  }
  static bool ErrorContains(const std::string& utf8) {
    for (const std::string& e : ErrorsUtf8())
      if (e.find(utf8) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path folder_;
};

}  // namespace orvo::test
