#include "tools/transcode/PictureRetiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo {
namespace {

TEST(RetimingDecision, ReTimesOnlyARateFurtherThanAHundredthAway) {
    struct Case {
        TranscodeFrameRate rate;
        double sourceRate;
        std::optional<MediaTime> expected;
    };
    for (const Case& c : {
             Case{TranscodeFrameRate::original, 25.0, std::nullopt},
             Case{TranscodeFrameRate::original, 0.0, std::nullopt},
             Case{TranscodeFrameRate::fps25, 25.0, std::nullopt},
             Case{TranscodeFrameRate::fps2997, 30000.0 / 1001, std::nullopt},
             Case{TranscodeFrameRate::fps30, 29.995, std::nullopt},
             Case{TranscodeFrameRate::fps24, 24000.0 / 1001, MediaTime{1, 24}},
             Case{TranscodeFrameRate::fps50, 25.0, MediaTime{1, 50}},
             // The exact frame, not 2502/60000, which drifts from the timecode.
             Case{TranscodeFrameRate::fps23976, 25.0, MediaTime{1001, 24000}},
             Case{TranscodeFrameRate::fps30, 0.0, MediaTime{1, 30}},
             Case{TranscodeFrameRate::fps30, -1.0, MediaTime{1, 30}},
         }) {
        SCOPED_TRACE(testing::Message() << int(c.rate) << " from " << c.sourceRate);
        EXPECT_EQ(retimedFrameDuration(c.rate, c.sourceRate), c.expected);
    }
}

// The output frame each source picture covers, as the list of source indices per output frame.
std::vector<int> carried(MediaTime frame, MediaTime duration, const std::vector<MediaTime>& pictures) {
    RetimeGrid grid(frame, duration);
    std::vector<int> frames;
    for (int i = 0; i < int(pictures.size()); ++i) frames.insert(frames.end(), grid.arrive(pictures[i]), i - 1);
    frames.insert(frames.end(), grid.finish(), int(pictures.size()) - 1);
    EXPECT_EQ(std::int64_t(frames.size()), grid.frameCount());
    EXPECT_TRUE(grid.complete());
    return frames;
}

std::vector<MediaTime> every(std::int64_t count, std::int32_t rate, std::int64_t first = 0) {
    std::vector<MediaTime> times;
    for (std::int64_t i = 0; i < count; ++i) times.push_back({first + i, rate});
    return times;
}

TEST(RetimeGrid, RepeatsAndDropsPicturesOnTheNewGrid) {
    const std::vector<int> doubled = carried({1, 50}, {10, 1}, every(250, 25));
    ASSERT_EQ(doubled.size(), 500u);
    for (int k = 0; k < 500; ++k) EXPECT_EQ(doubled[std::size_t(k)], k / 2) << k;

    // Of two pictures due for one output frame, the later is written.
    const std::vector<int> halved = carried({1, 30}, {2, 1}, every(120, 60));
    ASSERT_EQ(halved.size(), 60u);
    for (int k = 0; k < 60; ++k) EXPECT_EQ(halved[std::size_t(k)], 2 * k) << k;
}

TEST(RetimeGrid, CountsFramesWithTheExactDuration) {
    // Ten seconds of 23.976 hold 239.76 frames: 240 start before the end. With 2502/60000
    // the grid would run 0.06 % slow against the timecode.
    EXPECT_EQ(RetimeGrid({1001, 24000}, {10, 1}).frameCount(), 240);
    EXPECT_EQ(RetimeGrid({1001, 24000}, {1001 * 48, 24000}).frameCount(), 48);
    // A day at 1/60000 s against a 1001/60000 frame stays exact.
    EXPECT_EQ(RetimeGrid({1001, 60000}, {86400LL * 60000 * 1001, 60000 * 1001}).frameCount(),
              86400LL * 60000 / 1001 + 1);
}

TEST(RetimeGrid, TheFirstPictureOpensTheMovieAndTheLastRunsToTheEnd) {
    // The first picture comes 0.1 s late: it still carries frame 0 and every frame up to the next.
    const std::vector<int> late = carried({1, 10}, {1, 1}, {{1, 10}, {5, 10}});
    EXPECT_EQ(late, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    // The source ends early: the last picture repeats to the end.
    const std::vector<int> short_ = carried({1, 10}, {1, 2}, {{0, 10}, {1, 10}});
    EXPECT_EQ(short_, (std::vector<int>{0, 1, 1, 1, 1}));
    // Pictures due together before frame 1: only the last is written.
    const std::vector<int> bunched = carried({1, 10}, {2, 10}, {{0, 100}, {3, 100}, {6, 100}, {10, 100}});
    EXPECT_EQ(bunched, (std::vector<int>{0, 3}));
    // Pictures past the end are never written.
    RetimeGrid grid({1, 10}, {2, 10});
    EXPECT_EQ(grid.arrive({0, 10}), 0);
    EXPECT_EQ(grid.arrive({5, 10}), 2);
    EXPECT_TRUE(grid.complete());
    EXPECT_EQ(grid.arrive({6, 10}), 0);
    EXPECT_EQ(grid.finish(), 0);
}

TEST(RetimeGrid, ASourceOfUnknownLengthEndsWithItsLastPictureShownOnce) {
    for (const MediaTime unknown : {MediaTime{0, 1}, MediaTime{-5, 1}, MediaTime{10, 0}}) {
        // 25 pictures a second for a second, doubled to 50: the grid runs on with the pictures.
        const std::vector<int> doubled = carried({1, 50}, unknown, every(25, 25));
        ASSERT_EQ(doubled.size(), 49u) << unknown.value;
        EXPECT_EQ(doubled.front(), 0);
        EXPECT_EQ(doubled[47], 23);
        EXPECT_EQ(doubled.back(), 24);
    }
}

TEST(RetimeGrid, NoPictureNoFrames) {
    RetimeGrid grid({1, 25}, {2, 1});
    EXPECT_EQ(grid.finish(), 0);
    EXPECT_EQ(grid.written(), 0);
}

}  // namespace
}  // namespace orvelo
