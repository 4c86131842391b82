// The bounded input queue: order kept, and a full queue never loses a press
// or release while it holds something else to give up.
#include "platform/backends/input_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo::platform {
namespace {

std::string Kinds(const InputQueue& queue) {
  std::string kinds;
  for (const InputTransition& t : queue.entries) kinds += "PRWDU"[t.kind];
  return kinds;
}

TEST(InputQueue, TakesChangesInTheirOrder) {
  InputQueue queue;
  PushInput(queue, {InputKind::Press, 1, 3, 4});
  PushInput(queue, {InputKind::KeyDown, 30, 5, 6});
  InputTransition t;
  ASSERT_TRUE(PopInput(queue, &t));
  EXPECT_EQ(t.kind, InputKind::Press);
  EXPECT_EQ(t.x, 3);
  ASSERT_TRUE(PopInput(queue, &t));
  EXPECT_EQ(t.code, 30);
  EXPECT_FALSE(PopInput(queue, &t));
}

TEST(InputQueue, AFullQueueGivesUpWheelTurnsFirstThenWholeClicks) {
  InputQueue queue;
  PushInput(queue, {InputKind::Press, 1});
  PushInput(queue, {InputKind::Wheel, 1});
  while (queue.entries.size() < kInputQueueLimit) {
    PushInput(queue, {InputKind::KeyDown, 30});
    PushInput(queue, {InputKind::KeyUp, 30});
  }
  PushInput(queue, {InputKind::Release, 1});
  EXPECT_EQ(queue.entries.size(), kInputQueueLimit);
  EXPECT_EQ(Kinds(queue).substr(0, 3), "PDU");  // the wheel turn went
  EXPECT_EQ(Kinds(queue).back(), 'R');
  // Then the oldest whole click or key stroke: the press goes with its
  // release, so no button is left held.
  PushInput(queue, {InputKind::Release, 2});
  EXPECT_EQ(queue.entries.size(), kInputQueueLimit - 1);
  EXPECT_EQ(Kinds(queue).substr(0, 2), "DU");
  EXPECT_EQ(Kinds(queue).find('P'), std::string::npos);
  EXPECT_EQ(queue.entries.back().code, 2);
}

}  // namespace
}  // namespace orvo::platform
