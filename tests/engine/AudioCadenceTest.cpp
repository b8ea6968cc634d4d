/*
 * Checks how many 48 kHz audio samples the cadence hands out for each video frame: whole counts
 * whose pattern repeats, with the rate set before the first count is drawn.
 */
#include "engine/audio/AudioCadence.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvelo::engine {
namespace {

std::vector<int64_t> firstCounts(double fps, int frames) {
    AudioCadence cadence;
    cadence.setRate(fps);
    std::vector<int64_t> counts;
    for (int i = 0; i < frames; ++i) counts.push_back(cadence.next());
    return counts;
}

TEST(AudioCadence, SamplesPerFrameFollowTheExactRate) {
    struct Case {
        double fps;
        std::vector<int64_t> pattern;
    };
    // At 30000/1001 fps a frame lasts 1601.6 samples, so five whole counts must add up to 8008.
    const Case cases[] = {
        {25, {1920}},
        {30, {1600}},
        {50, {960}},
        {24, {2000}},
        {29.97, {1602, 1601, 1602, 1601, 1602}},
        {30000.0 / 1001, {1602, 1601, 1602, 1601, 1602}},
        {59.94, {801, 801, 800, 801, 801}},
        {23.976, {2002}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        // Four passes through the pattern show that it repeats without a remainder building up.
        const auto counts = firstCounts(c.fps, int(c.pattern.size()) * 4);
        for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], c.pattern[i % c.pattern.size()]) << i;
    }
}

TEST(AudioCadence, DecimalRatesDoNotDriftOverAnHour) {
    // 29.97 written as a decimal must still count exactly 8008 samples per five frames:
    // an hour of frames lands on the sample the device clock reaches.
    AudioCadence cadence;
    cadence.setRate(29.97);
    int64_t samples = 0;
    const int64_t frames = 5 * 21'600;  // just over an hour at 30000/1001
    for (int64_t i = 0; i < frames; ++i) samples += cadence.next();
    // Taking 29.97 literally would give about 173 samples more over these 108,000 frames.
    EXPECT_EQ(samples, 8008 * 21'600);
}

TEST(AudioCadence, ResetStartsThePatternAgainAndNoRateGivesNothing) {
    AudioCadence cadence;
    cadence.setRate(29.97);
    // Uses up the first 1602; without the reset the next count would be 1601.
    cadence.next();
    cadence.reset();
    EXPECT_EQ(cadence.next(), 1602);
    for (const double fps : {0.0, -25.0}) {
        cadence.setRate(fps);
        EXPECT_EQ(cadence.next(), 0) << fps;
    }
}

}  // namespace
}  // namespace orvelo::engine
