// The message's sound: voice and effect tags played when the reveal reaches
// them and the waits for them, the quick buttons' system sounds, and the
// silence of the panic picture; on the sound module over the headless
// loopback device.
#include "sound/effects.h"
#include "sound/sound_fixture.h"
#include "sound/voice.h"
#include "text_fixture.h"

namespace orvo {
namespace {

class MessageSound : public test::SoundModuleTest {
 protected:
  void SetUp() override {
    ResetTextAtStartup();
    SoundModuleTest::SetUp();
    test::ConfigureText();
    Variables.g[G::textSpeed] = 255;
    CloseMessagePage();
  }
  void TearDown() override {
    SoundModuleTest::TearDown();
    ResetTextAtStartup();
    SetScriptErrorEcho(true);
  }

  // Frames, each a sound pass and a reveal, until the page has drawn
  // `glyphs` glyphs; how many it took (at most `limit`).
  int FramesUntilDrawn(size_t glyphs, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      Tick();
      if (test::DrawFrame().size() >= glyphs) return f;
    }
    return limit + 1;
  }
};

TEST_F(MessageSound, VoiceTagPlaysAndTheTextWaitsForTheVoice) {
  Voice("v01", 0.5);
  ShowMessage("a[CV v01]b[U CV]c", 0xFFFFFF);
  EXPECT_FALSE(IsVoicePlaying());
  const int frames = FramesUntilDrawn(3);
  EXPECT_EQ(SoundState.voiceName, "v01");
  EXPECT_EQ(MessagePage.voiceTimer, 1000);
  // Half a second of voice at 16 ms a frame, give or take the frames the
  // channel takes to start and to report its end.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 36);
}

TEST_F(MessageSound, VoiceTagsAreNotPlayedWhileSkipping) {
  Voice("v01", 0.5);
  MessageState.skip = 1;
  CloseMessagePage();
  ShowMessage("[CV v01]a", 0xFFFFFF);
  EXPECT_EQ(FramesUntilDrawn(1), 2);  // a frame for the tag, one for the glyph
  EXPECT_FALSE(IsVoicePlaying());
  EXPECT_EQ(MessagePage.voiceTimer, 0);
}

TEST_F(MessageSound, EffectTagsPlayAndStop) {
  Effect("s1", 0.5);
  ShowMessage("[SE s1][U SE]a", 0xFFFFFF);
  EXPECT_GE(FramesUntilDrawn(1), 30);
  CloseMessagePage();
  // A frame for each control item, and one for the tick to see the effect end.
  ShowMessage("[SE s1][SEOFF][U SE]a", 0xFFFFFF);
  EXPECT_LE(FramesUntilDrawn(1), 5);
  EXPECT_FALSE(IsEffectPlaying());
}

TEST_F(MessageSound, QuickButtonsPlayTheirSystemSounds) {
  Effect("SSE04", 0.1);
  Effect("SSE09", 0.1);
  test::Pictures["SYS_QB04A"] = test::SolidImage(20, 10, 0xFF0000FFu);
  Config.quickButtons.x[3] = 10;
  Config.quickButtons.y[3] = 5;
  LoadSystemParts();
  SystemFlags[S::messageWindowShown] = 1;
  InputState.mouseX = 40 + 15;
  InputState.mouseY = 300 + 10;
  UpdateButtonHover();
  EXPECT_EQ(SoundState.systemNext, 1);  // the hover sound
  UpdateButtonHover();
  EXPECT_EQ(SoundState.systemNext, 1);  // only a change of button plays it
  EXPECT_EQ(ClickQuickButtons(), 1);
  // The action's sound, then the hover sound again as the hover is found anew.
  EXPECT_EQ(SoundState.systemNext, 3);
  EXPECT_NE(MessageState.autoMode, 0);
}

TEST_F(MessageSound, PanicPictureSilencesTheSound) {
  Voice("v01", 2);
  test::Pictures["PANIC.BMP"] = test::SolidImage(640, 480, 0xFF00FF00u);
  ASSERT_EQ(PlayVoice("v01"), VoiceResult::Playing);
  Tick();
  EXPECT_GT(SoundState.voiceLevel, 0);
  QuickButtonAction(16);
  ASSERT_EQ(GameState.overlayScreen, OverlayScreen::Panic);
  EXPECT_EQ(SoundState.voiceLevel, 0);
  PressDuringPanic(1);
  EXPECT_GT(SoundState.voiceLevel, 0);
}

}  // namespace
}  // namespace orvo
