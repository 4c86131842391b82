#pragma once
// A picture world built in code for the image store and sprite tests:
// pictures registered by name and served to the store in place of the
// archives, a small frame, the sprite layer and caches emptied around each
// test, and single script lines compiled and run through the command table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image_store.h"
#include "graphics/lifecycle.h"
#include "graphics/sets.h"
#include "graphics/sprites.h"
#include "graphics/upcalls.h"
#include "platform/files/ov_archive.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/commands.h"
#include "script/compile.h"
#include "script/image/image.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/text/text_state.h"
#include "support/script_line.h"

namespace orvo::test {

class PictureTest : public ::testing::Test {
 protected:
  std::map<std::string, platform::SoftImage> pictures;
  int loads = 0;  // pictures the store asked for

  void SetUp() override {
    ResetGraphicsAtStartup();
    AllocateScriptSlots();
    SetScriptErrorEcho(false);
    Config = {};
    ScreenInfo.gameWidth = 800;
    ScreenInfo.gameHeight = 600;
    ResetSpriteLayer();  // the position tables of this screen
    StoreImageSource = [this](std::string_view name) {
      ++loads;
      const auto it = pictures.find(platform::UpperCaseCp932(name));
      return it == pictures.end() ? -1 : platform::AdoptSoftImage(it->second);
    };
  }
  void TearDown() override {
    ResetGraphicsAtStartup();
    SetScriptErrorEcho(true);
  }

  // A picture of one colour (0xAARRGGBB) under an upper-case name.
  void AddPicture(const std::string& name, int width, int height, uint32_t colour) {
    platform::SoftImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, colour);
    pictures[platform::UpperCaseCp932(name)] = image;
  }

  static bool Reported(std::string_view part) {
    for (const std::string& e : ScriptErrors())
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  static std::string Errors() {
    std::string all;
    for (const std::string& e : ScriptErrors()) all += e + "\n";
    return all;
  }

  // Definition lines as the compiler stores them, expanded as a set file.
  static void DefineSets(std::string_view source, int kind) {
    const CompileResult c = CompileScript("T", source, {}, {});
    ScriptSlot slot;
    std::string error;
    ASSERT_TRUE(UnpackImage(c.image, slot, &error)) << error;
    ExpandSetDefinitions(slot.strings, kind);
  }

  // Compiles one script line and runs its first instruction through the
  // command table; the step end.
  static int RunLine(std::string_view line) { return RunScriptLine(line); }

  static uint32_t Pixel(int x, int y) { return platform::Frame().at(x, y) & 0xFFFFFFu; }
};

}  // namespace orvo::test
