// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Speed-changed clips: the source in that makes the export show the wanted source frame.

#include <gtest/gtest.h>

#include <cstdlib>

#include "import/clip_speed.h"

namespace {

using cli::importing::ClipSourceIn;
using cli::importing::ShownSourceIn;

TEST(ClipSpeed, TheShownFrameAndTheTapeOffsetGiveTheWantedFrame) {
    const int16_t kSpeeds[] = {1, 33, 50, 100, 101, 150, 198, 300, 1000, -50, -100, -250};
    const int32_t kFrames[] = {0, 1, 2, 3, 29, 86544, 108000, 2591999};
    for (int16_t speed : kSpeeds) {
        for (int32_t in : kFrames) {
            const cli::importing::ClipStart start = ClipSourceIn(in, speed);
            EXPECT_TRUE(start.exact) << in << " at " << speed;
            EXPECT_GE(start.shortBy, 0) << in << " at " << speed;
            // Short by less than one step of the speed: a tape start of a few frames.
            EXPECT_LE(start.shortBy, std::abs(speed) / 100) << in << " at " << speed;
            EXPECT_EQ(ShownSourceIn(start.sourceIn, speed) + start.shortBy, in)
                << in << " at " << speed;
        }
    }
}

TEST(ClipSpeed, NormalSpeedKeepsTheSourceIn) {
    for (std::optional<int16_t> speed : {std::optional<int16_t>(), std::optional<int16_t>(0)}) {
        const cli::importing::ClipStart start = ClipSourceIn(-12, speed);
        EXPECT_EQ(start.sourceIn, -12);
        EXPECT_EQ(start.shortBy, 0);
        EXPECT_EQ(ShownSourceIn(77, speed), 77);
    }
}

TEST(ClipSpeed, BelowFullSpeedEveryFrameIsReachedExactly) {
    for (int32_t in = 0; in < 500; ++in) {
        EXPECT_EQ(ClipSourceIn(in, int16_t(47)).shortBy, 0) << in;
        EXPECT_EQ(ClipSourceIn(in, int16_t(-99)).shortBy, 0) << in;
    }
}

}  // namespace
