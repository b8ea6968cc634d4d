// What the audio input thread does with a block: the channel it reads, forced or followed,
// and how often it gives the level.

#include "LtcSignal.h"
#include "remote/ltc/LTCInputProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// A block of `channels` channels, each at its own constant peak (alternating sign).
std::vector<float> levels(std::initializer_list<float> peaks, int frames = 256) {
    // Samples are interleaved frame by frame: {0.5, 0.1} gives -0.5, -0.1, 0.5, 0.1 and so on.
    const std::vector<float> each(peaks);
    std::vector<float> block;
    for (int frame = 0; frame < frames; ++frame)
        for (float peak : each) block.push_back(frame % 2 ? peak : -peak);
    return block;
}

// The setting counts channels from 1 while the result counts from 0, so 5 of 8 reads index 4. A
// setting past the end, such as 3 of 2, falls back to the last index, 1.
TEST(LTCChannelFollower, ReadsTheForcedChannelOrTheLastOne) {
    struct Case {
        int channels;
        int forced;
        int read;
    };
    for (const Case c : {Case{2, 3, 1}, Case{2, 1, 0}, Case{8, 5, 4}, Case{1, 0, 0}, Case{1, 7, 0}}) {
        LTCChannelFollower follower(c.channels);
        // All channels are equally loud, so the level gives no reason to prefer one.
        const std::vector<float> block(std::size_t(64 * c.channels), 0.1f);
        EXPECT_EQ(follower.choose(block.data(), 64, c.channels, c.forced).channel, c.read)
            << c.channels << " channels, setting " << c.forced;
    }
}

TEST(LTCChannelFollower, FollowsAChannelThatStaysClearlyLouderForTenBlocks) {
    struct Case {
        const char* what;
        std::vector<float> block;
        int chosenAfterTen;
    };
    // A switch needs a peak above the floor and four times that of the current channel: 0.79
    // against 0.2 is 3.95 times, and 0.02 is at the floor, not over it.
    const Case cases[] = {
        {"LTC on 2, silence on 1", levels({0.0f, 0.5f}), 1},
        {"louder, but not four times", levels({0.2f, 0.79f}), 0},
        {"everything at or below the floor", levels({0.0f, 0.02f}), 0},
        {"the loudest of three", levels({0.01f, 0.3f, 0.6f}), 2},
        {"equal peaks keep the lowest", levels({0.4f, 0.4f}), 0},
    };
    for (const Case& c : cases) {
        // levels() writes 256 frames, so three channels make 768 samples and 768 / 256 gives 3
        // back.
        const int channels = int(c.block.size() / 256);
        LTCChannelFollower follower(channels);
        for (int block = 1; block < LTCChannelFollower::kSwitchBlocks; ++block)
            EXPECT_EQ(follower.choose(c.block.data(), 256, channels, 0).channel, 0) << c.what << ", block " << block;
        // The block that completes the run is already read from the new channel.
        EXPECT_EQ(follower.choose(c.block.data(), 256, channels, 0).channel, c.chosenAfterTen) << c.what;
    }
}

TEST(LTCChannelFollower, StartsCountingAgainWhenTheRunIsBroken) {
    LTCChannelFollower follower(2);
    const std::vector<float> second = levels({0.0f, 0.5f});
    const std::vector<float> first = levels({0.5f, 0.0f});
    for (int block = 0; block < 9; ++block) follower.choose(second.data(), 256, 2, 0);
    // One block with the first channel louder must clear the count of nine. Were it only paused,
    // the next loud block on the second channel would switch at once, and the loop below would
    // fail.
    follower.choose(first.data(), 256, 2, 0);
    for (int block = 0; block < 9; ++block) EXPECT_EQ(follower.choose(second.data(), 256, 2, 0).channel, 0);
    EXPECT_EQ(follower.choose(second.data(), 256, 2, 0).channel, 1);
}

TEST(LTCInputProcessor, GivesTheLevelOfTheChannelReadAtMostEveryQuarterSecond) {
    LTCInputProcessor processor(48000, 2);
    const std::vector<float> block = levels({0.5f, 0.1f});
    // The calls share one processor, so their order and times matter: a level given starts the
    // next wait, a call without one does not.
    const auto levelAt = [&](std::chrono::nanoseconds now) {
        return processor.processInterleaved(block.data(), 256, 2, 0, now).levelDB;
    };
    ASSERT_TRUE(levelAt(10s).has_value()) << "the first block";
    // A peak of 0.5 is 20 * log10(0.5) = -6.02 dB; the other channel's 0.1 would read -20.
    EXPECT_NEAR(*levelAt(10s + 251ms), -6.0206, 1e-3);
    EXPECT_FALSE(levelAt(10s + 400ms).has_value());
    // The wait runs from the level given at 251 ms, so 501 ms is 250 ms later and 502 ms is the
    // first to pass.
    EXPECT_FALSE(levelAt(10s + 501ms).has_value()) << "exactly 0.25 s is not more than 0.25 s";
    EXPECT_TRUE(levelAt(10s + 502ms).has_value());

    // Zero has no finite logarithm and 1e-9 would come to -180 dB, so both are held at -120.
    EXPECT_EQ(peakToDB(0.0f), -120.0);
    EXPECT_EQ(peakToDB(1e-9f), -120.0);
    EXPECT_NEAR(peakToDB(1.0f), 0.0, 1e-9);
}

TEST(LTCInputProcessor, DecodesTheChannelItReads) {
    const test::LtcSignal signal = test::encodeLtc({25, false}, 48000, {9, 0, 0, 0}, 6);
    const int frames = int(signal.samples.size());
    // The signal goes to index 3 of four channels, which is setting 4 below.
    const std::vector<float> block = test::interleave(signal.samples, 0, frames, 4, 3);
    LTCInputProcessor forced(48000, 4);
    // Of six frames, the first only serves to confirm the second, and the last may lack its
    // closing crossing, which leaves four.
    EXPECT_GE(forced.processInterleaved(block.data(), frames, 4, 4, 0s).frames.size(), 4u);
    LTCInputProcessor wrongChannel(48000, 4);
    EXPECT_TRUE(wrongChannel.processInterleaved(block.data(), frames, 4, 1, 0s).frames.empty());
}

}  // namespace
}  // namespace orvelo
