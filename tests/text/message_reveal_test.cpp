// The reveal of a page frame by frame, the waits and events the tags leave
// in it, finishing the typing, and closing the page.
#include "graphics/layers.h"
#include "text/upcalls.h"
#include "text_fixture.h"

namespace orvo {
namespace {

using test::Sj;

class Reveal : public test::TextTest {};

// Frame numbers (from 1) at which each of the first `glyphs` glyphs is
// first drawn, and the frame at which typing ended.
struct Timeline {
  // A 0 here or in typingEnded means that it did not happen within the frames run.
  std::vector<int> firstDrawn;
  int typingEnded = 0;
};

Timeline RevealFrames(int glyphs, int frames) {
  Timeline t;
  t.firstDrawn.assign(static_cast<size_t>(glyphs), 0);
  for (int f = 1; f <= frames; ++f) {
    const auto draws = test::DrawFrame();
    // The k-th draw is taken to be glyph k, which holds only while glyphs appear in page order and
    // stay on screen once drawn.
    for (size_t k = 0; k < draws.size() && k < t.firstDrawn.size(); ++k)
      if (t.firstDrawn[k] == 0) t.firstDrawn[k] = f;
    if (MessageState.typing == 0 && t.typingEnded == 0) t.typingEnded = f;
  }
  return t;
}

TEST_F(Reveal, GlyphsAppearOneByOneAtTheTextSpeed) {
  // Speed 100: a fade step of 33 a frame, 53 more counter for each glyph
  // after the 255 a page starts from.
  ShowMessage(Sj("あいう"), 0xFFFFFF);
  EXPECT_EQ(Glyphs()[0]->counter, 255 + 53);
  EXPECT_EQ(Glyphs()[2]->counter, 255 + 3 * 53);
  const Timeline t = RevealFrames(3, 20);
  // The counters start at 308, 361 and 414, and a glyph shows once its own is below 255: 308 - 2 *
  // 33 = 242, 361 - 4 * 33 = 229, 414 - 5 * 33 = 249. One frame earlier each is still above.
  EXPECT_EQ(t.firstDrawn, (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(t.typingEnded, 13);  // 255 + 159 <= 33 x 13
}

TEST_F(Reveal, OpacityGrowsAsTheCounterRunsDown) {
  ShowMessage(Sj("あ"), 0x123456);
  Frame();
  const auto draws = Frame();  // counter 308 - 66 = 242
  ASSERT_EQ(draws.size(), 1u);
  // This comes to 13, so the first visible frame is a faint one. The frame before it, at 275,
  // draws nothing.
  EXPECT_EQ(draws[0].opacity, 255 * (255 - 242) / 255);
  EXPECT_EQ(draws[0].colour, 0x123456u);
  // Window 40 + offset 10; 300 + 8 and the row's 12.
  EXPECT_EQ(draws[0].x, 50);
  EXPECT_EQ(draws[0].y, 320);
}

TEST_F(Reveal, InstantTextShowsInTheFirstFrame) {
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  ShowMessage(Sj("あいう"), 0xFFFFFF);
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[2].opacity, 255);
  // Typing ends in the same frame that draws the text.
  EXPECT_EQ(MessageState.typing, 0);
}

TEST_F(Reveal, WaitTagHoldsTheTextThatFollows) {
  struct Case {
    bool rightHeld;
    int heldFrames;
  };
  // The wait of 160 runs down by 16 a frame, which holds b back for ten frames; with the right
  // button down it ends after three.
  for (const Case c : {Case{false, 10}, Case{true, 3}}) {
    Variables.g[G::textSpeed] = 255;
    CloseMessagePage();
    InputState.mouseButtons = c.rightHeld ? 2 : 0;
    ShowMessage("a[W 160]b", 0xFFFFFF);
    int frame = 0, held = 0;
    // The limit of 30 frames turns a wait that never ends into a wrong count instead of an endless
    // loop.
    while (++frame < 30) {
      const size_t drawn = Frame().size();
      if (drawn == 1) ++held;
      if (drawn == 2) break;
    }
    EXPECT_EQ(held, c.heldFrames) << c.rightHeld;
    EXPECT_EQ(MessageState.typing, 0);
  }
  // The input state is shared and the last case leaves the right button down.
  InputState.mouseButtons = 0;
}

TEST_F(Reveal, TextAfterAWaitGoesOnAtItsPace) {
  // The glyph after a wait counts from the wait, not from the text before it.
  ShowMessage(Sj("あいうえおかきく") + "[|]" + Sj("け"), 0xFFFFFF);
  // Counted on from the eight glyphs before the mark it would be 255 + 9 * 53 = 732.
  EXPECT_EQ(Glyphs().back()->counter, 255 + 53);
}

TEST_F(Reveal, ClickTagWaitsForTheClickMark) {
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  ShowMessage("a[=]b", 0xFFFFFF);
  // Two frames show that the wait holds by itself. The mark is then 1 for waiting; a click makes
  // it 2, the next frame takes it back to 0, and the frame after that draws b.
  EXPECT_EQ(Frame().size(), 1u);
  EXPECT_EQ(Frame().size(), 1u);
  EXPECT_EQ(GameState.pageClickMark, 1);
  EXPECT_EQ(MessageState.typing, 1);
  GameState.pageClickMark = 2;  // the press router saw a click
  Frame();
  EXPECT_EQ(GameState.pageClickMark, 0);
  EXPECT_EQ(Frame().size(), 2u);
}

TEST_F(Reveal, NewPageInsideTheMessageDrawsFromItsStart) {
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  SetSpeakerName("x", 0xFFFFFF);
  ShowMessage("a\\nb[P]c", 0xFFFFFF);
  EXPECT_EQ(Glyphs()[2]->line, 0);  // row and column start again
  Frame();
  Frame();
  // By the third frame a and b are gone and c stands where the first line of a page stands. The
  // new page has also taken away the speaker's name.
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].y, 320);
  EXPECT_EQ(SpeakerName.state, NameState::None);
  EXPECT_EQ(PageText(), "c");
}

TEST_F(Reveal, EventsFireWhenTheRevealReachesThem) {
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  ShowMessage("a[NAME " + Sj("湊") + "]b[U]c", 0xFFFFFF);
  // Laying out only queues the name, which is why it is still empty before the first frame. [U] is
  // a wait and not an event, so the count is 1.
  EXPECT_EQ(MessagePage.eventCount, 1);
  EXPECT_TRUE(SpeakerName.text.empty());
  Frame();
  EXPECT_EQ(SpeakerName.text, Sj("湊"));
  // [U] waits out a voice's timer, 16 a frame.
  MessagePage.voiceTimer = 160;
  // Counts the frames that draw fewer than three glyphs; c appears once the timer has run out.
  int frames = 0;
  while (Frame().size() < 3 && frames < 100) ++frames;
  EXPECT_EQ(frames, 160 / 16);
}

TEST_F(Reveal, SpriteTagsCheckTheirSlot) {
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  ShowMessage("[SPR A,7,0]a", 0xFFFFFF);
  // The first event of a page is at index 1, not 0.
  EXPECT_EQ(MessagePage.events[1].second, 4);  // transition 0 shows at the next frame
  Frame();
  ASSERT_FALSE(ScriptErrors().empty());
  EXPECT_NE(ScriptErrors().back().find("[SPR]: slot 7"), std::string::npos);
}

TEST_F(Reveal, FinishTypingShowsEverythingAndEndsTheWaits) {
  ShowMessage(Sj("あい") + "[W 10000]" + Sj("う"), 0xFFFFFF);
  Frame();
  // At 16 a frame the wait of 10000 would last 625 frames; finishing drops it and brings every
  // glyph to full opacity.
  FinishTyping();
  EXPECT_EQ(MessageState.typing, 0);
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[2].opacity, 255);
}

// Looks for the text anywhere in the errors so far. The tests that name a sound take such an error
// as the sign that its tag was played.
bool Reported(std::string_view what) {
  for (const std::string& e : ScriptErrors())
    if (e.find(what) != std::string::npos) return true;
  return false;
}

TEST_F(Reveal, ABackgroundTagTheRevealHasNotReachedStillChangesTheBackgroundAfterAFinishingClick) {
  BgLayer.name = "BG_DAY";
  ShowMessage("a[W 3000][BG BG_NIGHT,0][SE S_BELL]b", 0xFFFFFF);
  Frame();
  // Finishing runs the scene change still ahead in the page but passes over the sound tag.
  FinishTyping();
  EXPECT_EQ(BgLayer.name, "BG_NIGHT");
  EXPECT_FALSE(Reported("S_BELL")) << "the sound tag the click passed is played";
  // The tag ran once: the reveal passes over it afterwards.
  BgLayer.name = "BG_LATER";
  // A name set by hand shows a second run of the tag: it would put BG_NIGHT back.
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(BgLayer.name, "BG_LATER");
}

TEST_F(Reveal, SceneTagsOfAPageSkipModeClosesAtOnceAllTakeEffectInOrder) {
  MessageState.skip = 1;
  CloseMessagePage();
  SystemFlags[S::playContext] = PlayContext::Play;
  // The lambda has no captures, so it can reach the vector only because it is static; the clear
  // drops entries an earlier run in this process may have left.
  static std::vector<BacklogEntry> entries;
  entries.clear();
  TextUpcalls.addBacklogEntry = [](const BacklogEntry& e) { entries.push_back(e); };
  ShowMessage("[BG B1,0]a[FACE F1,0]b[BG B2,0][NAME " + Sj("謎") + "]c[CV A001]", 0xFFFFFF);
  Frame();  // the one frame skip mode leaves the page
  CloseMessagePage();
  // B2 wins over B1 because the tags run in page order, also those that only closing the page
  // reaches.
  EXPECT_EQ(BgLayer.name, "B2");
  EXPECT_EQ(FaceLayer.name, "F1");
  EXPECT_EQ(SpeakerName.text, Sj("謎"));
  EXPECT_EQ(SpeakerName.state, NameState::RemoveAtNextMessage);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].background, "B2");  // the backlog keeps the scene the page ended on
  EXPECT_FALSE(Reported("A001"));
  MessageState.skip = 0;
}

TEST_F(Reveal, ANewGameDiscardsWhatTheRevealHasNotReached) {
  BgLayer.name = "BG_DAY";
  ShowMessage("a[W 3000][BG BG_NIGHT,0]b", 0xFFFFFF);
  // Unlike CloseMessagePage, discarding drops the pending tags without running them.
  DiscardMessagePage();
  EXPECT_EQ(BgLayer.name, "BG_DAY");
  EXPECT_EQ(MessagePage.count, 0);
}

TEST_F(Reveal, TextLaidOutAtOnceRunsNoEventsAgain) {
  // A loaded page is shown whole over the scene the save put back.
  BgLayer.name = "BG_SAVED";
  LayOutInstantly(0xFFFFFF, {"a[BG B1,0]b[NAME N]"});
  // Finishing would normally run the tags left in a page; after an instant layout there must be
  // none left to run.
  FinishTyping();
  Frame();
  Frame();
  EXPECT_EQ(BgLayer.name, "BG_SAVED");
  EXPECT_TRUE(SpeakerName.text.empty());
}

TEST_F(Reveal, BacklogTextWalksCharactersNotBytes) {
  // ソ and 表 end in the byte of a backslash, ゼ in that of "[".
  ASSERT_EQ(Sj("ソ")[1], '\\');
  ASSERT_EQ(Sj("ゼ")[1], '[');
  struct Case {
    std::string line, text, voices;
  };
  const Case cases[] = {
      {Sj("ソn表N") + "\\n" + Sj("予"), Sj("ソn表N予"), ","},
      {Sj("ゼ") + "cv a1]" + Sj("だ"), Sj("ゼ") + "cv a1]" + Sj("だ"), ","},
      {Sj("ゼ") + "[cv a1]" + Sj("ソ") + "n[C F00]", Sj("ゼソ") + "n", ",a1"},
  };
  for (const Case& c : cases) {
    // The speaker comes before the comma and voices after it, so a line with neither gives a bare
    // comma. In the first case n after ソ stays, since the backslash byte belongs to ソ, while the
    // real line mark is removed.
    const BacklogEntry entry = MakeBacklogEntry({c.line}, "");
    EXPECT_EQ(entry.text, c.text) << c.line;
    EXPECT_EQ(entry.speakerAndVoices, c.voices) << c.line;
  }
}

TEST_F(Reveal, ShortenNextWaitCutsTheFirstWaitingItem) {
  ShowMessage("a[W 10000]b[W 500]", 0xFFFFFF);
  ShortenNextWait();
  // Items 0 to 3 are a, the wait, b and the second wait. Only the first wait is cut, to 1, and the
  // later one keeps its 500.
  EXPECT_EQ(Item(1).counter, 1);
  EXPECT_EQ(Item(3).counter, 500);
}

TEST_F(Reveal, AppearanceEffectsCutTheGlyph) {
  struct Case {
    int effect;
    test::GlyphDraw expected;  // at counter 242 in a 20 x 30 cell
  };
  // Effect 1 uncovers the glyph from the bottom: 242 * 30 / 255 = 28, so two rows from the top of
  // the image are drawn 28 lower. Effect 2 cuts 242 * 20 / 255 = 18 columns off the left of the
  // image and draws the last two at the unchanged x.
  const Case cases[] = {
      {1, {50, 320 + 242 * 30 / 255, 0, 0, 20, 30 - 242 * 30 / 255, 0xFFFFFF, 13}},
      {2, {50, 320, 242 * 20 / 255, 0, 20 - 242 * 20 / 255, 30, 0xFFFFFF, 13}},
  };
  for (const Case& c : cases) {
    CloseMessagePage();
    ShowMessage("[E " + std::to_string(c.effect) + "]a", 0xFFFFFF);
    Frame();
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 1u) << c.effect;
    const test::GlyphDraw& d = draws[0];
    EXPECT_EQ(std::vector<int>({d.x, d.y, d.srcX, d.srcY, d.width, d.height, d.opacity}),
              std::vector<int>({c.expected.x, c.expected.y, c.expected.srcX, c.expected.srcY,
                                c.expected.width, c.expected.height, c.expected.opacity}))
        << c.effect;
  }
  // The default effect comes from S23; one above 6 draws nothing.
  CloseMessagePage();
  SystemFlags[S::defaultGlyphEffect] = 7;
  ShowMessage("a", 0xFFFFFF);
  Frame();
  EXPECT_TRUE(Frame().empty());
}

TEST_F(Reveal, OverfullPageIsDrawnWithASmallerLinePitch) {
  Variables.g[G::textSpeed] = 255;
  CloseMessagePage();
  ShowMessage("a\\nb\\nc\\nd\\ne", 0xFFFFFF);
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0].y, 308 + 4);
  // The pitch falls from 30 to 22 and the offset from 12 to 4, so the fifth line is drawn at 400
  // and not at 440.
  EXPECT_EQ(draws[4].y, 4 * (30 - 8) + 308 + 4);
}

TEST_F(Reveal, ColourTagColoursTheRestOfTheMessage) {
  ShowMessage("a[C F00]b[C 0g]c", 0xFFFFFF);
  const auto glyphs = Glyphs();
  EXPECT_EQ(glyphs[0]->colour, 0xFFFFFFu);
  // A digit sets the high half of its byte, so F gives 0xF0 and not 0xFF.
  EXPECT_EQ(glyphs[1]->colour, 0xF00000u);
  EXPECT_EQ(glyphs[2]->colour, 0x00FFFFu);  // "g" and the missing digit give 255
}

struct TagCase {
  const char* name;
  const char* tag;
  int32_t control;  // the control item's code, or -1 for none
};

class Tags : public test::TextTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(Tags, LeaveTheirItem) {
  const TagCase& c = GetParam();
  // A letter on each side shows that the tag takes no text with it; even after an unclosed bracket
  // b is still drawn.
  ShowMessage(std::string("a") + c.tag + "b", 0xFFFFFF);
  int32_t control = -1;
  for (int i = 0; i < MessagePage.count; ++i)
    if (Item(i).kind == PageItemKind::Control) control = Item(i).code;
  EXPECT_EQ(control, c.control);
  EXPECT_EQ(Glyphs().size(), 2u);
}

// Tags that queue an event leave a control item with code 1, which fits the first event's index in
// a page. Those that only change speed, effect or the screen leave none, and tag names match in
// either case.
INSTANTIATE_TEST_SUITE_P(
    Message, Tags,
    ::testing::Values(TagCase{"WaitVoiceOrSound", "[U]", ControlCode::WaitVoiceOrSound},
                      TagCase{"WaitVoice", "[u cv]", ControlCode::WaitVoice},
                      TagCase{"WaitSound", "[U SE]", ControlCode::WaitSound},
                      TagCase{"StopEffects", "[SEOFF]", ControlCode::StopEffects},
                      TagCase{"NewPage", "[P]", ControlCode::NewPage},
                      TagCase{"Click", "[=]", ControlCode::WaitClick},
                      TagCase{"Time", "[W 100]", ControlCode::WaitTime},
                      TagCase{"Mark", "[|]", ControlCode::Mark}, TagCase{"Voice", "[cv a001]", 1},
                      TagCase{"Sound", "[SE S1]", 1}, TagCase{"Manpu", "[MANP ASE,0]", 1},
                      TagCase{"Background", "[BG B,2]", 1}, TagCase{"Face", "[FACE F,1]", 1},
                      TagCase{"Name", "[NAME N]", 1}, TagCase{"Flash", "[FLASH]", -1},
                      TagCase{"Shake", "[SHAKE]", -1}, TagCase{"Speed", "[S 20]", -1},
                      TagCase{"Effect", "[E 3]", -1}, TagCase{"Unknown", "[XYZ 1]", -1},
                      TagCase{"Empty", "[]", -1}, TagCase{"Unclosed", "[", -1}),
    [](const auto& test) { return test.param.name; });

TEST_F(Reveal, NineteenEventsAPage) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "[SE S]";
  ShowMessage(text, 0xFFFFFF);
  // The six tags past the limit leave neither an event nor an item.
  EXPECT_EQ(MessagePage.eventCount, 19);
  EXPECT_EQ(MessagePage.count, 19);
}

TEST_F(Reveal, ClosingThePageHandsItsTextToTheBacklog) {
  static std::vector<BacklogEntry> entries;
  entries.clear();
  TextUpcalls.addBacklogEntry = [](const BacklogEntry& e) { entries.push_back(e); };
  SystemFlags[S::playContext] = PlayContext::Play;  // in play
  BgLayer.name = "BG_SKY";
  ShowMessage("[cv a001]" + Sj("こんにちは") + "\\n" + Sj("またね") + "[C F00]", 0xFFFFFF);
  ShowMessage("", 0xFFFFFF);
  ShowMessage(Sj("[CV b002]ね"), 0xFFFFFF);
  SpeakerName.recorded = Sj("遥");
  CloseMessagePage();
  ASSERT_EQ(entries.size(), 1u);
  // The line mark inside a message vanishes, while two messages are joined by a real newline; the
  // empty message between them adds no second one.
  EXPECT_EQ(entries[0].text, Sj("こんにちはまたね") + "\n" + Sj("ね"));
  EXPECT_EQ(entries[0].background, "BG_SKY");
  EXPECT_EQ(entries[0].sprites, "");
  EXPECT_EQ(entries[0].speakerAndVoices, Sj("遥") + ",a001");  // [CV ...] is not listed
  EXPECT_EQ(MessagePage.count, 0);
  EXPECT_TRUE(MessagePage.lines.empty());
  // Outside play nothing is handed over.
  SystemFlags[S::playContext] = PlayContext::NoGame;
  ShowMessage("a", 0xFFFFFF);
  CloseMessagePage();
  EXPECT_EQ(entries.size(), 1u);
}

TEST_F(Reveal, SpeakerNameOutlivesItsPageUntilTheNextMessage) {
  SetSpeakerName(Sj("遥"), 0xFFFFFF);
  EXPECT_EQ(SpeakerName.state, NameState::Shown);
  CloseMessagePage();
  // Closing only marks the name; the next message takes it away, so it stays up between pages.
  EXPECT_EQ(SpeakerName.state, NameState::RemoveAtNextMessage);
  ShowMessage("a", 0xFFFFFF);
  EXPECT_EQ(SpeakerName.state, NameState::None);
  // Removed at once with S40 = 1 or without a name plate.
  SetSpeakerName(Sj("遥"), 0xFFFFFF);
  SystemFlags[S::removeNameAtPageEnd] = 1;
  CloseMessagePage();
  EXPECT_EQ(SpeakerName.state, NameState::None);
  // Cleared so that the next case shows the effect of the missing name plate alone.
  SystemFlags[S::removeNameAtPageEnd] = 0;
  Config.plainSpeakerName = 1;
  SetSpeakerName(Sj("遥"), 0xFFFFFF);
  CloseMessagePage();
  EXPECT_EQ(SpeakerName.state, NameState::None);
  EXPECT_TRUE(SpeakerName.text.empty());
}

TEST_F(Reveal, SpeakerNameHasItsImage) {
  Config.namePlate.imageWidth = 200;
  Config.namePlate.imageHeight = 40;
  SetSpeakerName(Sj("遥香"), 0xFFFFFF);
  int w = 0, h = 0;
  // The image takes the size of the name plate, whatever the length of the name. An empty name
  // then removes the speaker instead of making an empty image.
  EXPECT_TRUE(platform::ImageHandleSize(SpeakerName.image, &w, &h));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 40);
  SetSpeakerName("", 0xFFFFFF);
  EXPECT_EQ(SpeakerName.state, NameState::None);
}

}  // namespace
}  // namespace orvo
