// The AJA sink's measurements of its output, fed the AutoCirculate status a card reports
// after each frame: drop reporting (the card's count of the slots it repeated and the
// played frames it refused, a refused frame whose slot the card repeated counted once) with
// its suppress and baseline windows, the observed rate over windows of at least a second,
// and the regularity of the writer.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/output/aja/AjaOutputMeter.h"

namespace orvelo::engine {
namespace {

using devices::aja::AjaAutoCirculateState;
using devices::aja::AjaAutoCirculateStatus;

AjaAutoCirculateStatus runningStatus(uint64_t processed, uint64_t dropped) {
    AjaAutoCirculateStatus status;
    status.state = AjaAutoCirculateState::Running;
    status.startFrame = 0;
    status.endFrame = 14;
    status.activeFrame = int32_t(processed % 15);
    status.bufferLevel = 4;
    status.framesProcessed = processed;
    status.framesDropped = dropped;
    return status;
}

// One played frame: its transfer went through or failed, and the card's dropped count read
// after it, none when the card did not answer.
struct Frame {
    bool failed = false;
    std::optional<uint64_t> cardDropped;
};
Frame shown(uint64_t cardDropped) { return {false, cardDropped}; }
Frame failed(uint64_t cardDropped) { return {true, cardDropped}; }
const Frame kFailedUnanswered{true, std::nullopt};

struct DropCase {
    const char* name;
    int suppress;
    std::vector<Frame> frames;
    // What the sink reports after each frame.
    std::vector<uint64_t> reported;
};

TEST(AjaOutputMeter, ReportsDropsThroughItsWindows) {
    const DropCase cases[] = {
        {"no window: every drop since the baseline", 0, {shown(0), shown(1), shown(1), shown(4)}, {0, 1, 1, 4}},
        {"suppress: zero for n frames, then counting from the card's count at the last",
         3,
         {shown(5), shown(7), shown(9), shown(9), shown(10)},
         {0, 0, 0, 0, 1}},
        {"suppress of one: the first frame is the baseline and every later drop counts",
         1,
         {shown(4), shown(4), shown(6), shown(7)},
         {0, 0, 2, 3}},
        {"suppress of one: a failure at the first frame takes the card's count as the baseline",
         1,
         {failed(2), shown(2), failed(3)},
         {0, 0, 1}},
        {"refused frames behind queued ones are missing from the output: each counts, and a repeat once the card "
         "has shown past them counts on its own",
         0,
         {shown(0), failed(0), failed(0), shown(0), shown(0), shown(0), shown(0), shown(0), shown(1)},
         {0, 1, 2, 2, 2, 2, 2, 2, 3}},
        {"a refused frame whose slot the card fills with its last frame again counts once, a refusal the card "
         "did not answer too",
         0,
         {shown(0), failed(0), failed(1), shown(2), kFailedUnanswered, failed(3)},
         {0, 1, 2, 2, 3, 4}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        AjaOutputMeter meter;
        meter.suppressDropReportingForFrames(c.suppress);
        for (size_t index = 0; index < c.frames.size(); ++index) {
            const Frame& frame = c.frames[index];
            std::optional<AjaAutoCirculateStatus> status;
            if (frame.cardDropped) status = runningStatus(index, *frame.cardDropped);
            if (frame.failed)
                meter.noteFailedTransfer(status);
            else
                meter.noteFrameStatus(*status, 1.0 + 0.04 * double(index));
            EXPECT_EQ(meter.framesDropped(), c.reported[index]) << "after frame " << index;
        }
    }
}

TEST(AjaOutputMeter, BaselinesAndIdleFramesHideEarlierDrops) {
    AjaOutputMeter meter;
    meter.noteFrameStatus(runningStatus(10, 7), 1.0);
    EXPECT_EQ(meter.framesDropped(), 7u);
    meter.resetDropBaseline(7);
    EXPECT_EQ(meter.framesDropped(), 0u);
    meter.noteFrameStatus(runningStatus(11, 9), 1.04);
    EXPECT_EQ(meter.framesDropped(), 2u);
    meter.noteIdleStatus(runningStatus(12, 30), 1.08);  // drops while idle are never reported
    EXPECT_EQ(meter.framesDropped(), 0u);
    meter.noteFrameStatus(runningStatus(13, 31), 1.12);
    EXPECT_EQ(meter.framesDropped(), 1u);
    meter.noteFailedTransfer(std::nullopt);  // the card did not answer: its last count stands, the frame is lost
    EXPECT_EQ(meter.framesDropped(), 2u);
    meter.noteFailedTransfer(runningStatus(13, 33));  // the two repeats are the refused frames' slots
    EXPECT_EQ(meter.framesDropped(), 3u);
    meter.resetDropBaseline(33);
    EXPECT_EQ(meter.framesDropped(), 0u);
    meter.noteFrameStatus(runningStatus(14, 33), 1.16);
    EXPECT_EQ(meter.framesDropped(), 0u);
    meter.suppressDropReportingForFrames(-4);  // counts as 0 and clears the report
    EXPECT_EQ(meter.framesDropped(), 0u);
}

TEST(AjaOutputMeter, MeasuresTheRateOverWindowsOfASecondAndRestartsAfterAGap) {
    AjaOutputMeter meter;
    // 25 frames a second, a status every frame.
    double now = 10.0;
    uint64_t processed = 100;
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) meter.noteFrameStatus(runningStatus(processed += 1, 0), now += 0.04);
    };
    frames(24);
    EXPECT_EQ(meter.observedFps(), 0.0) << "less than a second measured";
    frames(3);
    EXPECT_NEAR(meter.observedFps(), 25.0, 0.01);
    frames(50);
    EXPECT_NEAR(meter.observedFps(), 25.0, 0.01);

    now += 3.5;  // a stall: the next status restarts the measurement
    frames(1);
    EXPECT_EQ(meter.observedFps(), 0.0);
    frames(30);
    EXPECT_NEAR(meter.observedFps(), 25.0, 0.01);

    meter.armFpsWarmupFrames(5);
    EXPECT_EQ(meter.observedFps(), 0.0);
    frames(5 + 24);  // five warm-up frames, then less than a second
    EXPECT_EQ(meter.observedFps(), 0.0);
    frames(3);
    EXPECT_NEAR(meter.observedFps(), 25.0, 0.01);
}

TEST(AjaOutputMeter, TheObservedRateFollowsAChangeSmoothly) {
    AjaOutputMeter meter;
    double now = 1.0;
    uint64_t processed = 0;
    for (int i = 0; i < 30; ++i) meter.noteFrameStatus(runningStatus(processed += 1, 0), now += 0.04);
    ASSERT_NEAR(meter.observedFps(), 25.0, 0.01);
    // The card now shows 50 a second: after one window the reading has moved part of the way.
    for (int i = 0; i < 51; ++i) meter.noteFrameStatus(runningStatus(processed += 1, 0), now += 0.02);
    EXPECT_GT(meter.observedFps(), 27.0);
    EXPECT_LT(meter.observedFps(), 40.0);
}

TEST(AjaOutputMeter, SmoothnessIsOneForRegularFramesAndFallsWithJitter) {
    struct Case {
        const char* name;
        std::vector<double> intervals;
        double low;
        double high;
    };
    const Case cases[] = {
        {"regular", std::vector<double>(40, 0.04), 1.0, 1.0},
        {"alternating 30 and 50 ms",
         [] {
             std::vector<double> v;
             for (int i = 0; i < 40; ++i) v.push_back(i % 2 ? 0.05 : 0.03);
             return v;
         }(),
         0.3, 0.8},
        {"gaps of a second or more are not intervals", {0.04, 0.04, 1.5, 0.04, 0.04}, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AjaOutputMeter meter;
        double now = 5.0;
        meter.recordFramePaced(now);
        for (double interval : c.intervals) meter.recordFramePaced(now += interval);
        EXPECT_GE(meter.smoothness(), c.low);
        EXPECT_LE(meter.smoothness(), c.high);
        EXPECT_EQ(meter.totalFramesWritten(), c.intervals.size() + 1);
    }
}

TEST(AjaOutputMeter, IdleFramesRestartTheRegularityMeasure) {
    AjaOutputMeter meter;
    double now = 5.0;
    for (int i = 0; i < 20; ++i) meter.recordFramePaced(now += (i % 2 ? 0.06 : 0.02));
    ASSERT_LT(meter.smoothness(), 0.5);
    meter.noteIdleStatus(runningStatus(3, 0), now);
    EXPECT_EQ(meter.smoothness(), 1.0);
    EXPECT_EQ(meter.observedFps(), 0.0);
}

TEST(AjaOutputMeter, ReadsTheRingFromTheStatus) {
    AjaOutputMeter meter;
    AjaAutoCirculateStatus status = runningStatus(37, 0);
    status.bufferLevel = 9;
    meter.noteFrameStatus(status, 1.0);
    EXPECT_EQ(meter.bufferLevel(), 9);
    EXPECT_EQ(meter.bufferCapacity(), 15);
    EXPECT_EQ(meter.deviceFrameIndex(), 37 % 15);
    meter.noteConfigured(status);
    EXPECT_EQ(meter.bufferLevel(), 0);
    EXPECT_EQ(meter.bufferCapacity(), 15);
    meter.noteFrameStatus(AjaAutoCirculateStatus{}, 1.1);  // a ring that reports no state has no capacity
    EXPECT_EQ(meter.bufferCapacity(), 0);
}

}  // namespace
}  // namespace orvelo::engine
