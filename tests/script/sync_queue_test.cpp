// The SYNC queue: insertion by delay, the size limit, timing from the last
// voice, and entries inserted before ones that already ran.
#include "script/sync_queue.h"

#include "script/interpreter_asm.h"
#include "state/sound/sound_state.h"

namespace orvo {
namespace {

std::vector<std::string> acted;
void Record(const SyncEntry& e) { acted.push_back(e.name); }

class SyncQueueTest : public test::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    InstallSyncCommand();
    acted.clear();
  }
  static SyncEntry At(int32_t delay, const char* name) {
    SyncEntry e;
    e.delayMs = delay;
    e.form = SyncForm::Wait;
    e.name = name;
    return e;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < SyncQueue.count; ++i)
      names.push_back(SyncQueue.entries[static_cast<size_t>(i)].name);
    return names;
  }
};

TEST_F(SyncQueueTest, KeepsEntriesInOrderOfDelay) {
  for (const SyncEntry& e : {At(300, "c"), At(100, "a"), At(300, "d"), At(200, "b")})
    ASSERT_TRUE(QueueSyncEntry(e));
  // An entry goes before the first one of an equal or larger delay.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d", "c"}));
}

TEST_F(SyncQueueTest, SeventeenEntriesKeepTheFirstSixteen) {
  SoundState.voiceStartMs = 1000;
  for (int i = 0; i < 17; ++i) {
    const bool kept = QueueSyncEntry(At(10 * i, std::to_string(i).c_str()));
    EXPECT_EQ(kept, i < kSyncQueueSize) << i;
  }
  EXPECT_EQ(SyncQueue.count, kSyncQueueSize);
  EXPECT_EQ(Names().back(), "15");
}

TEST_F(SyncQueueTest, EntriesRunOnceWhenTheirTimeHasCome) {
  SoundState.voiceStartMs = 1000;
  ASSERT_TRUE(QueueSyncEntry(At(0, "now")));
  ASSERT_TRUE(QueueSyncEntry(At(50, "later")));
  RunDueSyncEntries(1000, &Record);  // delay 0 runs at the first tick
  EXPECT_EQ(acted, (std::vector<std::string>{"now"}));
  RunDueSyncEntries(1049, &Record);
  EXPECT_EQ(acted.size(), 1u);
  RunDueSyncEntries(1050, &Record);
  RunDueSyncEntries(5000, &Record);
  EXPECT_EQ(acted, (std::vector<std::string>{"now", "later"}));
  EXPECT_EQ(SyncQueue.count, 2);  // entries that ran stay listed
}

// An entry inserted before entries that already ran runs when its time
// comes, and they do not run again.
TEST_F(SyncQueueTest, LateEntryBeforeRunOnesRunsAlone) {
  SoundState.voiceStartMs = 0;
  ASSERT_TRUE(QueueSyncEntry(At(100, "first")));
  RunDueSyncEntries(150, &Record);
  ASSERT_TRUE(QueueSyncEntry(At(20, "inserted")));
  RunDueSyncEntries(160, &Record);
  RunDueSyncEntries(170, &Record);
  EXPECT_EQ(acted, (std::vector<std::string>{"first", "inserted"}));
}

TEST_F(SyncQueueTest, AVoiceEmptiesTheQueue) {
  SoundState.voiceStartMs = 0;
  ASSERT_TRUE(QueueSyncEntry(At(100, "a")));
  ClearSyncQueue();
  RunDueSyncEntries(10000, &Record);
  EXPECT_TRUE(acted.empty());
}

// SYNC delay, form, then the form's operands.
TEST_F(SyncQueueTest, CommandReadsEachForm) {
  test::Assembler a;
  test::Bytes lineUp = {100, 0, SyncForm::LineUp};
  for (const auto& part : {a.StrOperand("GIRL"), test::Bytes{2, 0}, test::Bytes{9, 0}})
    lineUp.insert(lineUp.end(), part.begin(), part.end());
  a.Ins(Opcode::Sync, lineUp);
  test::Bytes face = {50, 0, SyncForm::Face};
  const test::Bytes name = a.StrOperand("SMILE");
  face.insert(face.end(), name.begin(), name.end());
  a.Ins(Opcode::Sync, face);
  a.Ins(Opcode::Sync, {200, 0, SyncForm::Wait});
  a.Ins(Opcode::Stop);
  Start(a);
  EXPECT_EQ(RunUntilStop(), 4);
  EXPECT_TRUE(ScriptErrors().empty());
  ASSERT_EQ(SyncQueue.count, 3);
  const SyncEntry& first = SyncQueue.entries[0];
  EXPECT_EQ(first.name, "SMILE");
  EXPECT_EQ(first.form, SyncForm::Face);
  const SyncEntry& second = SyncQueue.entries[1];
  EXPECT_EQ(second.name, "GIRL");
  EXPECT_EQ(second.a, 2);
  EXPECT_EQ(second.b, 9);
  EXPECT_EQ(SyncQueue.entries[2].delayMs, 200);
}

}  // namespace
}  // namespace orvo
