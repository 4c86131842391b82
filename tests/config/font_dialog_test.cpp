/*
 * Checks the font chooser: how many columns a list gets, where the panel stands on a 640 x 480
 * screen, and what a click at a given place does. The clicks rely on a fixed layout of a top row
 * 32 pixels high, then rows of 20 in columns of 200, with 16 names to a column.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_screen.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "system/lifecycle.h"
#include "text/text_fixture.h"

namespace orvo {
namespace {

struct ColumnsCase {
  size_t names;
  int columns;
};

class FontColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(FontColumns, GrowWithTheNumberOfFonts) {
  EXPECT_EQ(FontDialogColumns(GetParam().names), GetParam().columns);
}

// The counts sit on both sides of each change: a second column starts at 17 names and a third at
// 48, where it stops growing.
INSTANTIATE_TEST_SUITE_P(Counts, FontColumns,
                         ::testing::Values(ColumnsCase{0, 1}, ColumnsCase{16, 1},
                                           ColumnsCase{17, 2}, ColumnsCase{47, 2},
                                           ColumnsCase{48, 3}, ColumnsCase{200, 3}));

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("FONT" + std::to_string(i));
  return names;
}

class FontDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemAtStartup();
    test::ConfigureText();  // 640 x 480
    // The font in use when the dialog opens is its first choice, and a right click must return to
    // it.
    Registry.fontName = "OLD";
    Registry.fontBold = 0;
  }
  void TearDown() override { CloseFontDialog(false); }
  // A click at (x, y) inside the panel.
  static void ClickIn(int x, int y, int buttons = 1) {
    // The panel is centred and its position changes with its width, so tests give offsets from its
    // corner.
    InputState.mouseX = FontDialog.x + x;
    InputState.mouseY = FontDialog.y + y;
    ClickFontDialog(buttons);
  }
};

TEST_F(FontDialogTest, IsCentredAndAtLeastWideEnoughForItsTopRow) {
  OpenFontDialog(Names(5));
  EXPECT_EQ(FontDialog.width, 400);
  // (640 - 400) / 2 = 120; with three columns it is (640 - 600) / 2 = 20.
  EXPECT_EQ(FontDialog.x, 120);
  OpenFontDialog(Names(60));
  EXPECT_EQ(FontDialog.width, 600);
  EXPECT_EQ(FontDialog.x, 20);
  EXPECT_EQ(FontDialog.y, (480 - FontDialog.height) / 2);
}

TEST_F(FontDialogTest, AClickChoosesANameAndARightClickPutsTheFontBack) {
  OpenFontDialog(Names(20));
  // Column 1, row 2, both counted from 0, is name 16 + 2 = 18.
  ClickIn(210, 32 + 2 * 20 + 5);  // second column, third row: name 18
  EXPECT_EQ(FontDialog.chosen, "FONT18");
  ClickIn(255, 8);  // bold
  EXPECT_TRUE(FontDialog.bold);
  ClickIn(10, 10, 2);
  EXPECT_FALSE(FontDialog.open);
  EXPECT_EQ(Registry.fontName, "OLD");
  EXPECT_EQ(Registry.fontBold, 0);
}

TEST_F(FontDialogTest, ThePageArrowsTurnWithWrapAroundOnlyWithMoreThanOnePage) {
  OpenFontDialog(Names(10));
  ClickIn(380, 8);
  EXPECT_EQ(FontDialog.page, 0);
  OpenFontDialog(Names(100));  // three pages
  // The arrow at 360 goes back, from page 0 round to 2; the one at 380 goes forward, 2 to 0 to 1.
  ClickIn(360, 8);
  EXPECT_EQ(FontDialog.page, 2);
  ClickIn(380, 8);
  ClickIn(380, 8);
  EXPECT_EQ(FontDialog.page, 1);
  ClickIn(10, 32 + 5);
  // A page holds 3 * 16 = 48 names, so page 1 starts with name 48.
  EXPECT_EQ(FontDialog.chosen, "FONT48");
}

TEST_F(FontDialogTest, AClickBesideTheNamesChoosesNothing) {
  OpenFontDialog(Names(3));
  ClickIn(10, 32 + 5 * 20 + 5);  // below the last name
  ClickIn(250, 32 + 5);          // a column that has no names
  EXPECT_EQ(FontDialog.chosen, "OLD");
}

}  // namespace
}  // namespace orvo
