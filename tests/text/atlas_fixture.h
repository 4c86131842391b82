#pragma once
// A game folder of its own for each atlas test, settings in code, the
// settings store and the cache folder inside the scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/fonts/fonts.h"
#include "state/engine/settings.h"
#include "support/test_support.h"
#include "text/atlas.h"
#include "text/system_text.h"

namespace orvo::test {

class AtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = ScratchDir();
    game = scratch / "game";
    std::filesystem::create_directories(game);
    platform::SetGameFolder(game);
    platform::SetSettingsFile(scratch / "settings.ini");
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    Config = GameConfig{};
    Config.fontType = 1;
    Registry = UserSettings{};
    Registry.titleKey = "Software\\AtlasTest";
    Registry.titleSection = "Test";
    Registry.messageFontSize = 16;
    ResetGlyphAtlas();
    ResetSystemText();
    if (platform::ListJapaneseFonts().empty()) GTEST_SKIP() << "no Japanese font installed";
  }
  void TearDown() override {
    ResetGlyphAtlas();
    ResetSystemText();
    platform::SetSettingsFile({});
    platform::ResetSettingsStore();
    unsetenv("XDG_CACHE_HOME");
  }

  std::filesystem::path scratch, game;
};

}  // namespace orvo::test
