// Thumbnails: nearest-neighbour steps in 8.8 for pictures and 12.4 for
// the screen capture, and sizes of zero that give no pixels to read.
#include <gtest/gtest.h>

#include "save/save_internal.h"

namespace orvo::save {
namespace {

// A 4 x 2 picture whose pixels are their own index.
const std::vector<uint32_t> kPicture = {0, 1, 2, 3, 4, 5, 6, 7};

struct ScaleCase {
  const char* name;
  int thumbWidth, thumbHeight, shift;
  std::vector<uint32_t> expected;
};

class Thumbnail : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Thumbnail, TakesTheNearestPixelOfEachStep) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(ScalePixels(kPicture, 4, 2, c.thumbWidth, c.thumbHeight, c.shift), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Save, Thumbnail,
                         ::testing::Values(ScaleCase{"Halved", 2, 1, 8, {0, 2}},
                                           ScaleCase{"Same", 4, 2, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           // Step 4 x 256 / 3 = 341: source columns 0, 1, 2.
                                           ScaleCase{"Thirds", 3, 2, 8, {0, 1, 2, 4, 5, 6}},
                                           ScaleCase{"Enlarged", 8, 1, 4, {0, 0, 1, 1, 2, 2, 3, 3}},
                                           ScaleCase{"NoThumbnail", 0, 0, 8, {}},
                                           ScaleCase{"NoWidth", 0, 3, 8, {}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ThumbnailSource, AnEmptyOrShortPictureGivesBlackPixels) {
  EXPECT_EQ(ScalePixels({}, 0, 0, 2, 1, 8), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(ScalePixels({1, 2}, 4, 2, 2, 1, 8), (std::vector<uint32_t>{0, 0}));
}

}  // namespace
}  // namespace orvo::save
