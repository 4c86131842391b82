#pragma once
// Sound tests on the headless backend's loopback device: each present mixes
// 16 ms (705 or 706 frames), kept for the test to read.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/loopback_mix.h"
#include "platform/audio/sound.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/render/soft_image.h"

namespace orvo::test {

// Frames mixed after `passes` presents: round(passes × 705.6).
inline size_t MixedFrames(int passes) { return static_cast<size_t>((passes * 7056 + 5) / 10); }

class LoopbackTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::UseBackend(platform::FindBackend("headless"));
    platform::ResetHeadless();
    platform::KeepHeadlessAudio(true);
    ASSERT_TRUE(platform::OpenSoundDevice());
  }
  void TearDown() override {
    platform::CloseSoundDevice();
    platform::ResetHeadless();
  }
  void Present(int passes) {
    for (int i = 0; i < passes; ++i) platform::ActiveBackend().present(frame_);
  }
  // Everything mixed since the test began, stereo, left first.
  std::vector<int16_t> Mix() const { return platform::KeptLoopbackMix(); }

 private:
  platform::SoftImage frame_;
};

}  // namespace orvo::test
