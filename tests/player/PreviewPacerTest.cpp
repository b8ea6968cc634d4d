#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "player/PreviewPacer.h"

namespace orvelo {
namespace {

constexpr double k60Hz = 1.0 / 60.0;

// A source emitting frames 0, 1, 2, … at `fps`, each reaching the preview queue at the
// first display refresh after it was written (a third of a refresh after its instant,
// so no arrival sits exactly on a refresh boundary).
class SteadySource {
public:
    SteadySource(double fps, double displayHz) : fps_(fps), displayHz_(displayHz) {}

    std::vector<int> framesForRefresh(int64_t refresh) {
        std::vector<int> arrived;
        while (arrivalRefresh(next_) <= refresh) arrived.push_back(next_++);
        return arrived;
    }
    // Frames written while the preview did not look are lost to it, as in the engine
    // (it stops queueing when nobody drains).
    void skipTo(int64_t refresh) {
        while (arrivalRefresh(next_) <= refresh) ++next_;
    }

private:
    int64_t arrivalRefresh(int frame) const {
        return int64_t(std::ceil((double(frame) / fps_ + 1.0 / (3.0 * displayHz_)) * displayHz_));
    }
    double fps_;
    double displayHz_;
    int next_ = 0;
};

struct Shown {
    int64_t refresh;
    int frame;
};

std::vector<Shown> run(PreviewPacer<int>& pacer, SteadySource& source, int64_t firstRefresh, int64_t refreshes,
                       double hintFps, double displayPeriod = k60Hz) {
    std::vector<Shown> shown;
    for (int64_t refresh = firstRefresh; refresh < firstRefresh + refreshes; ++refresh) {
        std::vector<int> arrived = source.framesForRefresh(refresh);
        if (std::optional<int> frame = pacer.tick(arrived, 1, hintFps, displayPeriod)) {
            shown.push_back({refresh, *frame});
        }
    }
    return shown;
}

struct CadenceCase {
    double fps;
    int frameStep;       // frames the picture advances per shown frame
    int minGap, maxGap;  // refreshes between shown frames
    double rate;
};

TEST(PreviewPacerCadence, SpreadsFramesEvenlyOverA60HzDisplay) {
    const CadenceCase cases[] = {
        {25, 1, 2, 3, 25.0 / 60},
        {60, 1, 1, 1, 1.0},
        {120, 2, 1, 1, 2.0},
    };
    for (const CadenceCase& c : cases) {
        SCOPED_TRACE(c.fps);
        PreviewPacer<int> pacer;
        SteadySource source(c.fps, 60);
        const std::vector<Shown> shown = run(pacer, source, 1, 600, c.fps);
        const int frames = int(c.fps * 10);
        // Ten seconds: every frame (or every second one at 120) reaches the screen.
        EXPECT_GE(int(shown.size()), frames / c.frameStep - 3);
        // Once the lead has settled (a hold or two in the first second while it builds
        // up), the picture moves on steadily.
        for (size_t i = 1; i < shown.size(); ++i) {
            if (shown[i - 1].refresh <= 60) continue;
            EXPECT_EQ(shown[i].frame - shown[i - 1].frame, c.frameStep) << "at refresh " << shown[i].refresh;
            const int64_t gap = shown[i].refresh - shown[i - 1].refresh;
            EXPECT_GE(gap, c.minGap);
            EXPECT_LE(gap, c.maxGap);
        }
        EXPECT_EQ(pacer.stats().stalls, 0);
        EXPECT_NEAR(pacer.stats().rate, c.rate, 1e-9);
    }
}

TEST(PreviewPacerCadence, TwentyFiveOnSixtyNeverDropsAFrame) {
    PreviewPacer<int> pacer;
    SteadySource source(25, 60);
    const std::vector<Shown> shown = run(pacer, source, 1, 600, 25);
    EXPECT_GE(shown.size(), 248u);
    EXPECT_EQ(pacer.stats().dropped, 0);
    EXPECT_EQ(pacer.stats().skipped, 0);
}

TEST(PreviewPacerStart, TrimsToTheStartDepthAndShowsTheOldestKept) {
    struct Case {
        double hintFps;
        int expectedFirst;  // of frames 0…5 queued at once
        int64_t dropped;
    };
    // 25 fps keeps 2 (skip above 1.87), 60 fps keeps 3 (skip above 2.8).
    const Case cases[] = {{25, 4, 4}, {60, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hintFps);
        PreviewPacer<int> pacer;
        std::vector<int> arrived{0, 1, 2, 3, 4, 5};
        const std::optional<int> first = pacer.tick(arrived, 1, c.hintFps, k60Hz);
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, c.expectedFirst);
        EXPECT_EQ(pacer.stats().dropped, c.dropped);
        EXPECT_TRUE(pacer.isRunning());
    }
}

TEST(PreviewPacerStart, OneFrameWaitsForASecond) {
    PreviewPacer<int> pacer;
    std::vector<int> one{7};
    EXPECT_FALSE(pacer.tick(one, 1, 60, k60Hz));
    std::vector<int> another{8};
    EXPECT_EQ(pacer.tick(another, 1, 60, k60Hz), 7);
}

TEST(PreviewPacerLoneFrame, ShownAloneAfterTwoAndAHalfFrameIntervals) {
    PreviewPacer<int> pacer;
    std::vector<int> lone{42};
    std::vector<int> none;
    // 30 fps on 60 Hz: a frame interval is two refreshes, so five refreshes of silence.
    EXPECT_FALSE(pacer.tick(lone, 1, 30, k60Hz));
    for (int refresh = 1; refresh < 5; ++refresh) EXPECT_FALSE(pacer.tick(none, 1, 30, k60Hz)) << refresh;
    EXPECT_EQ(pacer.tick(none, 1, 30, k60Hz), 42);
    EXPECT_FALSE(pacer.isRunning());
    EXPECT_EQ(pacer.stats().shown, 1);
    EXPECT_FALSE(pacer.tick(none, 1, 30, k60Hz));
}

TEST(PreviewPacerDryQueue, StopsWhenDryAndCountsAQuickRestartAsStall) {
    PreviewPacer<int> pacer;
    SteadySource source(30, 60);
    run(pacer, source, 1, 120, 30);
    ASSERT_TRUE(pacer.isRunning());
    const int64_t idleBefore = pacer.stats().idle;

    // The source pauses for ten refreshes: pacing runs dry and stops.
    std::vector<int> none;
    for (int refresh = 0; refresh < 10; ++refresh) pacer.tick(none, 1, 30, k60Hz);
    EXPECT_FALSE(pacer.isRunning());
    EXPECT_GT(pacer.stats().idle, idleBefore);
    EXPECT_EQ(pacer.stats().stalls, 0);

    source.skipTo(130);
    run(pacer, source, 131, 20, 30);
    EXPECT_TRUE(pacer.isRunning());
    EXPECT_EQ(pacer.stats().stalls, 1);

    // A pause of over 30 refreshes is a stop, not a stall.
    for (int refresh = 0; refresh < 40; ++refresh) pacer.tick(none, 1, 30, k60Hz);
    source.skipTo(190);
    run(pacer, source, 191, 20, 30);
    EXPECT_EQ(pacer.stats().stalls, 1);
}

TEST(PreviewPacerGaps, MissedRefreshesAreCountedAndClearTheCadence) {
    PreviewPacer<int> pacer;
    std::vector<int> none;
    pacer.tick(none, 5, 25, k60Hz);
    EXPECT_EQ(pacer.stats().refreshes, 5);
    EXPECT_EQ(pacer.stats().missedRefreshes, 4);

    // Without a hint the rate comes from the arrivals. After missed refreshes the
    // history starts over; until fresh gaps are measured the last measured rate holds
    // instead of falling back to one frame per refresh.
    SteadySource source(30, 60);
    run(pacer, source, 1, 20, 0);
    EXPECT_NEAR(pacer.stats().rate, 29.97 / 60, 1e-9);
    std::vector<int> late = source.framesForRefresh(23);
    pacer.tick(late, 3, 0, k60Hz);
    EXPECT_EQ(pacer.stats().missedRefreshes, 6);
    EXPECT_NEAR(pacer.stats().rate, 29.97 / 60, 1e-9);

    // A different source rate is then measured from fresh arrivals alone.
    SteadySource faster(50, 60);
    faster.skipTo(23);
    run(pacer, faster, 24, 20, 0);
    EXPECT_NEAR(pacer.stats().rate, 50.0 / 60, 1e-9);
}

TEST(PreviewPacerGaps, ResetAfterGapDiscardsTheQueueAndStops) {
    PreviewPacer<int> pacer;
    SteadySource source(60, 60);
    run(pacer, source, 1, 30, 60);
    ASSERT_TRUE(pacer.isRunning());
    ASSERT_GT(pacer.queuedCount(), 0u);
    pacer.resetAfterGap();
    EXPECT_FALSE(pacer.isRunning());
    EXPECT_EQ(pacer.queuedCount(), 0u);
    std::vector<int> none;
    EXPECT_FALSE(pacer.tick(none, 1, 60, k60Hz));
}

TEST(PreviewPacerRate, MeasuresAndSnapsToStandardRates) {
    struct Case {
        double sourceFps;
        double hintFps;
        double expectedFps;
    };
    const Case cases[] = {
        {24, 0, 23.976},                // measured 24.0 takes 23.976, which comes first
        {30, 0, 29.97},   {90, 0, 90},  // no standard rate within 3 %
        {30, 25, 29.97},                // a hint 20 % off is overruled
        {23.976, 24, 24},               // a hint within 12 % stands
        {50, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceFps << " fps, hint " << c.hintFps);
        PreviewPacer<int> pacer;
        SteadySource source(c.sourceFps, 60);
        run(pacer, source, 1, 240, c.hintFps);
        EXPECT_NEAR(pacer.stats().rate * 60, c.expectedFps, 1e-6);
    }
}

TEST(PreviewPacerRate, WithoutHintOrHistoryPacesOneFramePerRefresh) {
    PreviewPacer<int> pacer;
    std::vector<int> two{1, 2};
    pacer.tick(two, 1, 0, k60Hz);
    EXPECT_EQ(pacer.stats().rate, 1.0);
}

TEST(PreviewPacerRate, OneTwentyHertzDisplayShowsSixtyEveryOtherRefresh) {
    PreviewPacer<int> pacer;
    SteadySource source(60, 120);
    const std::vector<Shown> shown = run(pacer, source, 1, 1200, 60, 1.0 / 120);
    EXPECT_GE(shown.size(), 597u);
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i - 1].refresh > 120) {
            EXPECT_EQ(shown[i].refresh - shown[i - 1].refresh, 2);
        }
    }
    EXPECT_NEAR(pacer.stats().rate, 0.5, 1e-9);
}

}  // namespace
}  // namespace orvelo
