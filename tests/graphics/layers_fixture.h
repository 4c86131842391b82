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
#include "engine/state/global.h"
#include "engine/state/settings.h"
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
#include "support/test_support.h"
#include "text/state/text_state.h"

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
    image.pixels = pixels.empty() ? std::vector<uint32_t>(static_cast<size_t>(w * h), colour)
                                  : std::move(pixels);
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

// One instruction: line 7, the opcode, its operand bytes; `strings` is the
// slot's string table. Runs it through the command table.
struct Instruction {
  std::vector<uint8_t> operands;
  Instruction& B(int v) {
    operands.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Instruction& S(int v) {
    operands.push_back(static_cast<uint8_t>(v));
    operands.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
};

struct CommandRun {
  int end = -1;
  bool truncated = false;
  uint32_t pc = 0, instructionEnd = 0;
};

inline CommandRun RunCommand(int opcode, const Instruction& in,
                             const std::vector<std::string>& strings = {}, int cut = 0) {
  static ScriptSlot slot;
  slot.code = {7, 0, static_cast<uint8_t>(in.operands.size() + 1), static_cast<uint8_t>(opcode)};
  slot.code.insert(slot.code.end(), in.operands.begin(), in.operands.end());
  slot.code.resize(slot.code.size() - static_cast<size_t>(cut));
  slot.codeSize = static_cast<uint32_t>(slot.code.size());
  slot.strings = strings;
  OperandReader r;
  r.slot = &slot;
  r.start = 0;
  r.pc = 4;
  r.opcode = static_cast<uint8_t>(opcode);
  r.length = static_cast<uint8_t>(in.operands.size() + 1);
  CommandRun run;
  run.end = CommandTable[static_cast<size_t>(opcode)](r);
  run.truncated = r.truncated;
  run.pc = r.pc;
  run.instructionEnd = r.InstructionEnd();
  return run;
}

}  // namespace orvo::test
