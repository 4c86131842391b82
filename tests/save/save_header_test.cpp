// The header block of a slot file: the texts in their order, the backlog
// cut where the block ends, and damaged blocks refused.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/files/byte_order.h"
#include "save/save_header.h"

namespace orvo::save {
namespace {

// Every fixed text different, so that the order shows.
SlotHeader Distinct() {
  SlotHeader h;
  int n = 0;
  auto next = [&] { return "t" + std::to_string(++n); };
  h.caption = next();
  h.script = next();
  for (auto& t : h.callStack) t = next();
  h.background = next();
  h.overlay = next();
  h.mask = next();
  for (auto& t : h.sprites) t = next();
  h.namePlate = next();
  h.lastVoice = next();
  h.thumbnailImage = next();
  h.message = next();
  for (auto& t : h.names) t = next();
  h.loops = next();
  for (auto& t : h.objects) t = next();
  h.face = next();
  h.windowStyle = next();
  h.pendingSpeaker = next();
  h.pendingVoices = next();
  h.backgroundAnimation = next();
  h.backgroundVoice = next();
  for (auto& t : h.manpu) t = next();
  for (auto& t : h.manpuPrevious) t = next();
  EXPECT_EQ(n, 114);
  return h;
}

std::vector<std::string> TextsOf(const std::array<uint8_t, kHeaderBytes>& block, size_t count) {
  std::vector<std::string> texts;
  size_t at = 2;
  while (texts.size() < count) {
    const char* p = reinterpret_cast<const char*>(block.data() + at);
    texts.emplace_back(p);
    at += texts.back().size() + 1;
  }
  return texts;
}

TEST(SlotHeader, WritesTheTextsInTheirOrderAfterTheCount) {
  SlotHeader h = Distinct();
  h.backlog.push_back({"text", "bg", "sprites", "speaker,v1"});
  const auto block = EncodeHeader(h);
  ASSERT_TRUE(block);
  EXPECT_EQ(Le16(block->data()), 1);
  const std::vector<std::string> texts = TextsOf(*block, 118);
  for (int i = 0; i < 114; ++i)
    EXPECT_EQ(texts[static_cast<size_t>(i)], "t" + std::to_string(i + 1));
  // A backlog entry: sprites, background, speaker and voices, text.
  EXPECT_EQ(texts[114], "sprites");
  EXPECT_EQ(texts[115], "bg");
  EXPECT_EQ(texts[116], "speaker,v1");
  EXPECT_EQ(texts[117], "text");
}

TEST(SlotHeader, ReadsBackEveryText) {
  SlotHeader h = Distinct();
  h.message = "line one\nline two";
  h.backlog = {{"newest", "b1", "s1", "v1"}, {"older", "b2", "s2", ""}};
  const auto block = EncodeHeader(h);
  ASSERT_TRUE(block);
  const std::optional<SlotHeader> back = DecodeHeader(*block);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->caption, h.caption);
  EXPECT_EQ(back->callStack, h.callStack);
  EXPECT_EQ(back->sprites, h.sprites);
  EXPECT_EQ(back->message, h.message);
  EXPECT_EQ(back->names, h.names);
  EXPECT_EQ(back->objects, h.objects);
  EXPECT_EQ(back->manpuPrevious, h.manpuPrevious);
  EXPECT_EQ(back->backgroundVoice, h.backgroundVoice);
  ASSERT_EQ(back->backlog.size(), 2u);
  EXPECT_EQ(back->backlog[0].text, "newest");
  EXPECT_EQ(back->backlog[1].sprites, "s2");
}

// The fixed texts of an empty header take 114 NULs from offset 2; a backlog
// entry whose four texts are 1, 1, 1 and L bytes long ends at 116 + 3 * 2
// + L + 1 = 123 + L.
size_t EntryEnd(size_t textLength) { return 2 + 114 + 6 + textLength + 1; }

struct BacklogCase {
  const char* name;
  size_t textLength;
  int counted;
};

class BacklogEnd : public ::testing::TestWithParam<BacklogCase> {};

TEST_P(BacklogEnd, AnEntryCountsWhileItEndsBy32767) {
  SlotHeader h;
  h.backlog.push_back({std::string(GetParam().textLength, 'x'), "b", "s", "v"});
  const auto block = EncodeHeader(h);
  ASSERT_TRUE(block);
  EXPECT_EQ(Le16(block->data()), GetParam().counted);
  const std::optional<SlotHeader> back = DecodeHeader(*block);
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<int>(back->backlog.size()), GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(Save, BacklogEnd,
                         ::testing::Values(BacklogCase{"EndsAt32767", 32767 - EntryEnd(0), 1},
                                           BacklogCase{"EndsAt32768", 32768 - EntryEnd(0), 0},
                                           BacklogCase{"RunsPastTheBlock", 40000, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SlotHeader, KeepsTheNewestEntriesThatFit) {
  SlotHeader h;
  for (int i = 0; i < 100; ++i)
    h.backlog.push_back({std::string(500, static_cast<char>('a' + i % 26)), "b", "s", "v"});
  const auto block = EncodeHeader(h);
  ASSERT_TRUE(block);
  const std::optional<SlotHeader> back = DecodeHeader(*block);
  ASSERT_TRUE(back);
  // Each entry takes 507 bytes; 64 of them fit after the fixed texts.
  ASSERT_EQ(back->backlog.size(), 64u);
  for (size_t i = 0; i < back->backlog.size(); ++i)
    EXPECT_EQ(back->backlog[i].text, h.backlog[i].text);
}

TEST(SlotHeader, FixedTextsThatDoNotFitAreRefused) {
  SlotHeader h;
  h.message = std::string(kHeaderBytes, 'm');
  EXPECT_FALSE(EncodeHeader(h));
}

TEST(SlotHeader, DamagedBlocksAreRefused) {
  std::array<uint8_t, kHeaderBytes> block{};
  std::memset(block.data() + 2, 'x', kHeaderBytes - 2);  // no NUL anywhere
  EXPECT_FALSE(DecodeHeader(block));
  // Whole fixed texts, but a count of entries the block does not hold.
  const auto good = EncodeHeader(SlotHeader{});
  ASSERT_TRUE(good);
  block = *good;
  PutLe16(block.data(), 65535);
  EXPECT_FALSE(DecodeHeader(block));
}

TEST(SlotHeader, CaptionIsTheFirstText) {
  SlotHeader h;
  h.caption = "2024/01/02 03:04:05\nTitle";
  const auto block = EncodeHeader(h);
  ASSERT_TRUE(block);
  EXPECT_EQ(CaptionOf(std::span(*block).first(256)), h.caption);
  EXPECT_EQ(CaptionOf(std::span(*block).first(5)), "202");  // cut short: what there is
}

}  // namespace
}  // namespace orvo::save
