#include "console/failed_frames.h"

#include <gtest/gtest.h>

namespace talmorven::console {
namespace {

// Feeds `lost` lost frames in a row; whether the run bore every one.
bool BearsLosing(FailedFrames& frames, int lost) {
  bool borne = true;
  for (int i = 0; i < lost; ++i) borne = frames.Bear(false);
  return borne;
}

TEST(FailedFrames, TheRunBearsTheBorneNumberLostInARowAndEndsAtTheNext) {
  FailedFrames frames;
  EXPECT_TRUE(BearsLosing(frames, FailedFrames::kBorne));
  EXPECT_FALSE(frames.Bear(false));
}

TEST(FailedFrames, AFrameMadeStartsTheCountAgain) {
  FailedFrames frames;
  EXPECT_TRUE(BearsLosing(frames, FailedFrames::kBorne));
  EXPECT_TRUE(frames.Bear(true));
  EXPECT_TRUE(BearsLosing(frames, FailedFrames::kBorne));
  EXPECT_FALSE(frames.Bear(false));
  EXPECT_TRUE(frames.Bear(true)) << "made again: the run goes on";
}

}  // namespace
}  // namespace talmorven::console
