/*
 * Feeds scripted input to the headless backend and checks what a caller sees pass by pass. A pass
 * ends with present, which moves the clock and the script on by one frame, so whatever is asked
 * before the first present belongs to frame 0. Mouse position and held keys are states that can be
 * read again, while button, key and wheel changes, text and dropped files are queues that a take
 * empties. The script, clock and queues outlive a test, so the fixture resets them on both sides
 * of it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend_fixtures.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/render/soft_image.h"
#include "support/test_support.h"

namespace orvo::platform {
namespace {

class Headless : public testing::Test {
 protected:
  void SetUp() override { ResetHeadless(); }
  void TearDown() override { ResetHeadless(); }

  // The ASSERT needs a void function and on failure leaves only Load, so the calling test runs on
  // with no new script.
  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(SetHeadlessInputText(text, &error)) << error;
  }

  // Runs `passes` passes; each asks `query` once, then presents.
  std::vector<int> Observe(int passes, const std::function<int()>& query) {
    std::vector<int> seen;
    for (int i = 0; i < passes; ++i) {
      // Asking before presenting makes entry i the answer at frame i; the other way round, frame 0
      // would never be seen.
      seen.push_back(query());
      backend.present(frame);
    }
    return seen;
  }

  std::string TakeChanges() { return TakeInputChanges(backend); }

  // Runs `passes` passes; each takes the queued changes, then presents.
  std::vector<std::string> ObserveChanges(int passes) {
    std::vector<std::string> seen;
    for (int i = 0; i < passes; ++i) {
      seen.push_back(TakeChanges());
      backend.present(frame);
    }
    return seen;
  }

  const Backend& backend = *FindBackend("headless");
  SoftImage frame;
};

TEST_F(Headless, ClockAdvancesSixteenMsPerPresentOnly) {
  ASSERT_TRUE(backend.open(WindowSettings{}));
  EXPECT_EQ(backend.clockMs(), 0);
  for (int n = 1; n <= 5; ++n) {
    // Neither sleeping nor handling messages may move the clock: after the third turn it reads 48
    // ms, although 300 ms of sleep were asked for.
    backend.sleepMs(100);
    backend.processMessages();
    backend.present(frame);
    EXPECT_EQ(backend.clockMs(), 16 * n);
    EXPECT_EQ(HeadlessPass(), n);
  }
  ResetHeadless();
  EXPECT_EQ(backend.clockMs(), 0);
  EXPECT_EQ(HeadlessPass(), 0);
}

TEST_F(Headless, ReportsAFixedDisplay) {
  WindowSettings odd;
  // A negative width and a sizing policy of 7 must not keep the headless window from opening.
  odd.gameWidth = -3;
  odd.sizingPolicy = 7;
  EXPECT_TRUE(backend.open(odd));
  EXPECT_EQ(backend.refreshRateHz(), 60);
  EXPECT_TRUE(backend.windowActive());
  EXPECT_EQ(backend.windowScale(), 1.0);
  backend.setWindowScale(1.5);
  EXPECT_EQ(backend.windowScale(), 1.5);
}

TEST_F(Headless, ClickPressesAtItsFrameAndReleasesOneLater) {
  // The click at frame 2 gives P1 in entry 2 and R1 in entry 3. Buttons are numbered 1 left, 2
  // right and 4 middle, and the later lines, which name no position, keep the click's 5,6.
  Load("2 click 5 6\n4 down right\n5 down middle\n6 up right\n6 up middle");
  EXPECT_EQ(ObserveChanges(8), (std::vector<std::string>{"", "", "P1@5,6", "R1@5,6", "P2@5,6",
                                                         "P4@5,6", "R2@5,6 R4@5,6", ""}));
}

TEST_F(Headless, RightClickUsesTheRightButton) {
  Load("1 rclick 3 4");
  EXPECT_EQ(ObserveChanges(3), (std::vector<std::string>{"", "P2@3,4", "R2@3,4"}));
}

// Nothing of one frame is merged or lost: each event is one change, in file
// order, at the mouse position of its place in the file.
TEST_F(Headless, EventsOfOneFrameQueueInFileOrder) {
  // A move queues nothing itself but sets the position of the changes after it, so the press is at
  // 1,2 and its release at 3,4. D30 and U30 are the A key going down and up.
  Load(
      "0 move 1 2\n0 down left\n0 move 3 4\n0 up left\n0 keydown A\n0 keyup A\n"
      "0 down left\n0 up left\n0 wheel -2");
  EXPECT_EQ(TakeChanges(), "P1@1,2 R1@3,4 D30@3,4 U30@3,4 P1@3,4 R1@3,4 W-2@3,4");
  EXPECT_EQ(TakeChanges(), "");
}

TEST_F(Headless, MovesAreSeenFromTheirFrame) {
  Load("1 move 10 20\n3 click -4 700");
  auto x = [&] {
    int mx = 0, my = 0;
    backend.mousePosition(&mx, &my);
    // Packs both coordinates into one number: 10,20 gives 10020 and the click at -4,700 gives
    // -4000 + 700 = -3300.
    return mx * 1000 + my;
  };
  EXPECT_EQ(Observe(5, x), (std::vector<int>{0, 10020, 10020, -3300, -3300}));
}

TEST_F(Headless, KeyIsDownForOnePass) {
  Load("1 key RETURN\n2 keydown LCTRL\n4 keyup LCTRL");
  auto keys = [&] {
    uint8_t snapshot[256];
    backend.keySnapshot(snapshot);
    // A held key reads 0x80. RETURN (28) counts once and LCTRL (29) twice, so 0x80 means RETURN
    // alone, 0x100 LCTRL alone, and 0x180 would show RETURN still down at frame 2.
    return snapshot[28] + 2 * snapshot[29];
  };
  EXPECT_EQ(Observe(6, keys), (std::vector<int>{0, 0x80, 0x100, 0x100, 0, 0}));
}

TEST_F(Headless, WheelTurnsAreTakenOnceEach) {
  Load("1 wheel 2\n1 wheel 1\n2 wheel -1\n3 wheel -1");
  EXPECT_EQ(ObserveChanges(5),
            (std::vector<std::string>{"", "W2@0,0 W1@0,0", "W-1@0,0", "W-1@0,0", ""}));
}

TEST_F(Headless, TextAndDropsQueueUntilTaken) {
  // Texts of one frame are joined into one string, while dropped paths stay separate entries in
  // file order.
  Load("1 text あ\n1 text b\n2 drop s/one.S\n2 drop two.S");
  EXPECT_EQ(TakeHeadlessText(), "");
  backend.present(frame);
  EXPECT_EQ(TakeHeadlessText(), "あb");
  EXPECT_EQ(TakeHeadlessText(), "");
  EXPECT_TRUE(backend.takeDroppedFiles().empty());
  backend.present(frame);
  EXPECT_EQ(backend.takeDroppedFiles(), (std::vector<std::string>{"s/one.S", "two.S"}));
  EXPECT_TRUE(backend.takeDroppedFiles().empty());
}

TEST_F(Headless, QuitEndsFromItsFrameOn) {
  Load("2 quit");
  EXPECT_EQ(Observe(4, [&] { return backend.processMessages(); }),
            (std::vector<int>{0, 0, -1, -1}));
}

TEST_F(Headless, PassesWithoutQueriesStillApplyTheirEvents) {
  Load("0 down left\n1 move 7 8\n2 up left\n2 keydown A");
  // Nothing is asked until four frames have passed, so the queue must hold changes from several
  // frames, each with the position of its own moment: the press at 0,0 comes before the move to
  // 7,8.
  for (int i = 0; i < 4; ++i) backend.present(frame);
  int x = 0, y = 0;
  backend.mousePosition(&x, &y);
  uint8_t keys[256];
  backend.keySnapshot(keys);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(keys[30], 0x80);
  EXPECT_EQ(TakeChanges(), "P1@0,0 R1@7,8 D30@7,8");
}

TEST_F(Headless, InputIsExhaustedAfterTheLastEventsPass) {
  EXPECT_TRUE(HeadlessInputExhausted());
  Load("2 key A");
  std::vector<int> exhausted = Observe(5, [] { return HeadlessInputExhausted() ? 1 : 0; });
  // The key stroke at frame 2 has its release at frame 3, so the input still counts as pending
  // there and is used up only at frame 4.
  EXPECT_EQ(exhausted, (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST_F(Headless, LoadsAnInputFileAndNamesItInErrors) {
  const auto dir = test::ScratchDir();
  const std::string good = (dir / "good.txt").string();
  const std::string bad = (dir / "bad.txt").string();
  test::WriteText(good, "# start\n0 click 1 1\n");
  test::WriteText(bad, "0 click 1 1\n\n1 wheel many\n");
  std::string error;
  ASSERT_TRUE(LoadHeadlessInput(good, &error)) << error;
  EXPECT_EQ(TakeChanges(), "P1@1,1");
  EXPECT_FALSE(LoadHeadlessInput(bad, &error));
  // The blank second line counts too, which puts the faulty wheel line at 3.
  EXPECT_EQ(error, bad + ":3: wheel notches 'many' are not a whole number from -1000 to 1000");
  EXPECT_FALSE(LoadHeadlessInput((dir / "missing.txt").string(), &error));
  EXPECT_EQ(error, (dir / "missing.txt").string() + ": cannot open the input file");
}

}  // namespace
}  // namespace orvo::platform
