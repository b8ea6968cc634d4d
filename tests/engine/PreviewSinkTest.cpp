/*
 * Checks how the preview output paces frames and reports what it shows, without real waiting: a
 * manual clock moves on when the sink sleeps or a test advances it. configure sets the frame
 * interval and drops the time grid; the next wait anchors a new grid, and later waits sleep to its
 * next point or deal with being behind it. A second group hands pictures to writeFrame, which logs
 * when they change between black and content. That content state is shared by the whole process,
 * not held by one sink.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ManualSteadyClock.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/picture/V210ContentDetector.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::ManualSteadyClock;

// One frame at 25 fps in nanoseconds: 1,000,000,000 / 25.
constexpr int64_t kInterval25 = 40'000'000;
constexpr int64_t kMs = 1'000'000;

VideoFormatSpec spec(double fps) { return VideoFormatSpec{1920, 1080, fps, false}; }

TEST(PreviewSink, IsAnInitializablePreviewOfKindZero) {
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    EXPECT_EQ(sink.kind(), 0);
    EXPECT_FALSE(sink.isReady());
    EXPECT_TRUE(sink.initialize());
    EXPECT_TRUE(sink.isReady());
    sink.shutdown();
    EXPECT_FALSE(sink.isReady());
}

TEST(PreviewSink, ConfigureSetsTheIntervalAndLogsIt) {
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    log::Recorder recorder;
    ASSERT_TRUE(sink.configure(spec(29.97)));
    // 1,000,000,000 / 29.97 rounds to 33,366,700 ns.
    EXPECT_EQ(sink.intervalNs(), 33'366'700);
    EXPECT_TRUE(recorder.contains("[PREVIEW-SINK] configure: 1920x1080 @ 29.970 fps (interval 33366700 ns)"));
}

TEST(PreviewSink, ConfigureRefusesRatesThatAreNotPositive) {
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    ASSERT_TRUE(sink.configure(spec(25)));
    sink.waitForNextFrameTime();  // anchors the grid
    // NaN compares false with every number, so a check written as fps <= 0 would let it through;
    // it needs its own case.
    for (const double fps : {0.0, -25.0, std::nan("")}) {
        EXPECT_FALSE(sink.configure(spec(fps))) << fps;
        EXPECT_EQ(sink.intervalNs(), kInterval25) << fps;
    }
    sink.waitForNextFrameTime();  // still on the old grid: no new anchor
    // One sleep of a full interval shows that the refused calls left the grid alone. Had one of
    // them dropped it, this wait would have anchored again and returned without sleeping.
    ASSERT_EQ(clock.sleeps().size(), 1u);
    EXPECT_EQ(clock.sleeps()[0], kInterval25);
}

TEST(PreviewSink, FirstWaitAfterConfigureReturnsAtOnceAndTheNextSleepsOneInterval) {
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    sink.configure(spec(25));
    const int64_t start = clock.nowNs();
    sink.waitForNextFrameTime();
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(sink.nextDeadlineNs(), start + kInterval25);
    sink.waitForNextFrameTime();
    ASSERT_EQ(clock.sleeps().size(), 1u);
    EXPECT_EQ(clock.sleeps()[0], kInterval25);
    EXPECT_EQ(clock.nowNs(), start + kInterval25);

    sink.configure(spec(25));  // every configure anchors again
    sink.waitForNextFrameTime();
    EXPECT_EQ(clock.sleeps().size(), 1u);
}

TEST(PreviewSink, LateWaitKeepsTheGridUnderTwoIntervalsAndReAnchorsBeyond) {
    struct Case {
        double intervalsLate;
        bool keepsGrid;
    };
    for (const Case c : {Case{1.5, true}, Case{1.99, true}, Case{2.0, false}, Case{5.0, false}}) {
        ManualSteadyClock clock;
        PreviewSink sink(clock, false);
        sink.configure(spec(25));
        sink.waitForNextFrameTime();
        const int64_t deadline = sink.nextDeadlineNs();
        // The clock stands at the anchor, one interval before the deadline, so the extra interval
        // makes the lateness count from the deadline itself.
        clock.advance(kInterval25 + int64_t(c.intervalsLate * double(kInterval25)));
        sink.waitForNextFrameTime();
        EXPECT_TRUE(clock.sleeps().empty()) << c.intervalsLate;
        // Up to two intervals late, the deadline moves on by one interval and may still lie in the
        // past, so the following waits catch up without sleeping. At exactly 2.0 the backlog is
        // given up and the grid starts again from now.
        const int64_t expected = c.keepsGrid ? deadline + kInterval25 : clock.nowNs() + kInterval25;
        EXPECT_EQ(sink.nextDeadlineNs(), expected) << c.intervalsLate;
    }
}

TEST(PreviewSink, PacingStatisticsReportOncePerSecond) {
    ManualSteadyClock clock;
    // The second constructor argument turns on the statistics lines.
    PreviewSink sink(clock, true);
    sink.configure(spec(25));
    log::Recorder recorder;
    sink.waitForNextFrameTime();  // anchor
    sink.waitForNextFrameTime();  // first outcome: opens the window
    // The window opened at 40 ms and the next deadline is 80 ms; the clock now reads 100 ms, which
    // gives the 20 ms behind.
    clock.advance(60 * kMs);
    sink.waitForNextFrameTime();  // 20 ms behind: caught up
    // These frames leave at 120, 160 and so on up to 1000 ms, which is 960 ms into the window. The
    // next one, at 1040 ms, completes the second with 1 + 23 + 1 = 25 frames.
    for (int frame = 0; frame < 23; ++frame) sink.waitForNextFrameTime();
    EXPECT_TRUE(recorder.linesTagged("[PREVDIAG]").empty()) << "no line within the first second";
    sink.waitForNextFrameTime();
    EXPECT_EQ(recorder.linesTagged("[PREVDIAG]"),
              std::vector<std::string>{"[PREVDIAG] emit: 25.00 fps | wake late avg 0.00 ms max 0.00 ms | behind: "
                                       "caught up 1, re-anchored 0 (max 20.0 ms)"});
}

TEST(PreviewSink, PauseLongerThanASecondRestartsTheStatisticsWindow) {
    ManualSteadyClock clock;
    // Each sleep ends 1 ms after its deadline, which gives the report its wake lateness. The grid
    // itself does not drift, because deadlines follow from deadlines and not from wake times.
    clock.setOversleep(1 * kMs);
    PreviewSink sink(clock, true);
    sink.configure(spec(25));
    log::Recorder recorder;
    sink.waitForNextFrameTime();
    sink.waitForNextFrameTime();  // opens a window
    for (int frame = 0; frame < 10; ++frame) sink.waitForNextFrameTime();
    clock.advance(1500 * kMs);
    // Re-anchored 1.5 s late: a new window opens now, 41 ms before the next frame leaves,
    // and the stall itself is not counted.
    sink.waitForNextFrameTime();
    // The new window opens at 1941 ms with the next deadline at 1981 ms. The 24th frame wakes at
    // 2902 ms, 961 ms in; the 25th wakes at 2942 ms, so the report covers 25 frames in 1.001 s, or
    // 24.98 fps.
    for (int frame = 0; frame < 24; ++frame) sink.waitForNextFrameTime();
    EXPECT_TRUE(recorder.linesTagged("[PREVDIAG]").empty());
    sink.waitForNextFrameTime();
    EXPECT_EQ(recorder.linesTagged("[PREVDIAG]"),
              std::vector<std::string>{"[PREVDIAG] emit: 24.98 fps | wake late avg 1.00 ms max 1.00 ms | behind: "
                                       "caught up 0, re-anchored 0 (max 0.0 ms)"});
}

TEST(PreviewSink, WithoutDiagnosticsNothingIsLogged) {
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    sink.configure(spec(25));
    log::Recorder recorder;
    // Sixty waits cover more than two seconds of clock time, enough for a report if one were due.
    for (int frame = 0; frame < 60; ++frame) sink.waitForNextFrameTime();
    EXPECT_TRUE(recorder.lines().empty());
}

TEST(PreviewSinkContent, FramesThatCannotBeSampledAreAcceptedSilently) {
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    log::Recorder recorder;
    RetainedPixelBuffer bgra = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatBGRA, 1920, 1080));
    // V210 stores 48 pixels in 128 bytes, so a row of 96 pixels has 256.
    RetainedPixelBuffer narrow = test::blackV210Picture(96, 1080);  // rows shorter than 512 bytes
    RetainedPixelBuffer shallow = test::blackV210Picture(1920, 4);
    const uint8_t audio[64] = {};
    EXPECT_TRUE(sink.writeFrame(nullptr, nullptr, 0));
    EXPECT_TRUE(sink.writeFrame(bgra.get(), audio, sizeof audio));
    EXPECT_TRUE(sink.writeFrame(narrow.get(), nullptr, 0));
    EXPECT_TRUE(sink.writeFrame(shallow.get(), nullptr, 0));
    EXPECT_TRUE(recorder.linesTagged("[WIRE-PREVIEW]").empty());
}

TEST(PreviewSinkContent, SmallLogoOverBlackIsStillBlack) {
    struct Case {
        int greyWords;
        PictureContent expected;
    };
    // 192 words are sampled; 173 black ones make the picture black.
    for (const Case c : {Case{0, PictureContent::Black}, Case{19, PictureContent::Black},
                         Case{20, PictureContent::Content}, Case{64, PictureContent::Content}}) {
        RetainedPixelBuffer picture = test::blackV210Picture(1920, 1080);
        // The grey goes on row 270. Nineteen grey words leave 192 - 19 = 173 black ones, just
        // enough; twenty leave 172 and tip the result to content.
        test::paintGreyWords(*picture, 1080 / 4, c.greyWords);
        EXPECT_EQ(classifyV210Picture(picture.get()), c.expected) << c.greyWords;
    }
    RetainedPixelBuffer fullRangeBlack = test::blackV210Picture(1920, 1080, true);
    EXPECT_EQ(classifyV210Picture(fullRangeBlack.get()), PictureContent::Black);
}

TEST(PreviewSinkContent, LogsEachChangeBetweenBlackAndContent) {
    // The first expected line starts from the unknown state, which exists once per process, so
    // this case can run only before any other has shown a picture.
    if (previewContent() != PictureContent::Unknown)
        GTEST_SKIP() << "another case of this process already showed a picture";
    ManualSteadyClock clock;
    PreviewSink sink(clock, false);
    RetainedPixelBuffer black = test::blackV210Picture(1920, 1080);
    RetainedPixelBuffer content = test::blackV210Picture(1920, 1080);
    for (const int32_t line : {270, 540, 810}) test::paintGreyWords(*content, line, 64);
    log::Recorder recorder;
    sink.writeFrame(black.get(), nullptr, 0);
    // A repeated black picture adds no line, as only changes are logged.
    sink.writeFrame(black.get(), nullptr, 0);
    sink.writeFrame(content.get(), nullptr, 0);
    PreviewSink replacement(clock, false);  // the state is the programme's, not one sink's
    replacement.writeFrame(content.get(), nullptr, 0);
    replacement.writeFrame(black.get(), nullptr, 0);
    EXPECT_EQ(recorder.linesTagged("[WIRE-PREVIEW]"),
              (std::vector<std::string>{"[WIRE-PREVIEW] start -> BLACK", "[WIRE-PREVIEW] BLACK -> CONTENT",
                                        "[WIRE-PREVIEW] CONTENT -> BLACK"}));
}

}  // namespace
}  // namespace orvelo::engine
