// The external display sink on a simulated display with a virtual refresh: its cadence
// for the common rates on a 60 Hz screen, the presentation grid (lead, nudges, re-anchor
// only past its limit, seams between clips and the lead given back), feed gaps counted
// as dropped frames, extra latency, stills by identity, padding, presence and the
// failures an operator sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SimulatedExternalDisplay.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/output/DeviceSinkFactory.h"
#include "engine/output/display/ExternalDisplaySink.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::SimulatedExternalDisplay;
using test::SimulatedScreen;

// The diagnostics lines are read once per process: switch them on before any sink runs.
const bool kDiagnosticsOn = [] { return setenv("ZK_EXTDIAG", "1", 1) == 0; }();

// The id of the screen that a Rig simulates and its sink opens; the two have to match for
// initialize() to find the screen.
constexpr uint32_t kScreen = 11;

// A sink on one simulated screen, with the picture it is fed. The sink owns the simulated display,
// and the display member is a plain pointer into it, valid as long as the sink exists.
struct Rig {
    SimulatedExternalDisplay* display = nullptr;
    std::unique_ptr<ExternalDisplaySink> sink;
    RetainedPixelBuffer picture;
    uint32_t nextTag = 1;

    explicit Rig(SimulatedScreen screen = {kScreen, 1920, 1080, 60}) {
        auto owned = std::make_unique<SimulatedExternalDisplay>(std::vector<SimulatedScreen>{screen});
        // The pointer is taken before the move, since owned is empty afterwards.
        display = owned.get();
        sink = std::make_unique<ExternalDisplaySink>(kScreen, std::move(owned));
        picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 1920, 1080));
        std::memset(picture->data(), 0, picture->dataSize());
    }

    // The order matters: the sink has to find its screen before it can be configured, and a failed
    // initialize() skips configure().
    bool start(double fps) { return sink->initialize() && sink->configure({1920, 1080, fps, false}); }

    // One pass of the emit thread: wait for the slot, write the next numbered frame.
    void emit(int frames = 1) {
        // The same buffer serves each frame: the running number overwrites its first four bytes,
        // and the display reports it back as the frame's tag. Numbers start at 1 because the
        // picture is zeroed, so a tag of 0 would not stand out from an unnumbered picture.
        for (int i = 0; i < frames; ++i) {
            sink->waitForNextFrameTime();
            std::memcpy(picture->data(), &nextTag, sizeof nextTag);
            ++nextTag;
            sink->writeFrame(picture.get(), nullptr, 0);
        }
    }

    std::vector<SimulatedExternalDisplay::QueuedFrame> queued() const { return display->record().queued; }
};

// Counts lines that contain the text, so two occurrences in one line count once.
int countLines(const log::Recorder& recorder, const std::string& part) {
    const std::vector<std::string> lines = recorder.lines();
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// The refresh each frame was written on, one after the other.
std::vector<uint64_t> writeRefreshes(const std::vector<SimulatedExternalDisplay::QueuedFrame>& frames) {
    std::vector<uint64_t> refreshes;
    for (const auto& frame : frames) refreshes.push_back(frame.refresh);
    return refreshes;
}

// At 25 fps a frame lasts 60 / 25 = 2.4 refreshes, so the targets are 0, 2.4, 4.8, 7.2, 9.6 and
// 12. Rounded down they give 0, 2, 4, 7, 9 and 12: waits of 2 or 3 refreshes that do not drift.
TEST(ExternalDisplayCadence, TwentyFiveOnSixtyHertzIsReleasedOnTheRoundedDownTargets) {
    Rig rig;
    ASSERT_TRUE(rig.start(25));
    rig.emit(6);
    EXPECT_EQ(writeRefreshes(rig.queued()), (std::vector<uint64_t>{0, 2, 4, 7, 9, 12}));
}

struct CadenceCase {
    const char* name;
    double fps;
    double refreshHz;
};

class ExternalDisplayCadenceTable : public ::testing::TestWithParam<CadenceCase> {};

// Ten seconds of each rate: every frame waits the whole refreshes around its share, the
// count of refreshes follows the rate exactly, the grid never jumps, every frame is shown
// once and in order.
TEST_P(ExternalDisplayCadenceTable, KeepsTheRatesCadenceWithoutReanchoring) {
    const CadenceCase& rate = GetParam();
    Rig rig({kScreen, 1920, 1080, rate.refreshHz});
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(rate.fps));
    // Truncated to whole frames: 23.976 fps gives 239 and 29.97 fps gives 299.
    const int frames = int(rate.fps * 10);
    rig.emit(frames);

    const auto queued = rig.queued();
    ASSERT_EQ(int(queued.size()), frames);
    const double perFrame = std::max(rate.refreshHz / rate.fps, 1.0);
    const double frameSeconds = 1 / rate.fps;
    for (size_t i = 1; i < queued.size(); ++i) {
        const uint64_t step = queued[i].refresh - queued[i - 1].refresh;
        // A frame's share lies between two whole refreshes, for example 1.2 at 50 fps, so a wait
        // is 1 or 2. The bound of one refresh covers rates above the refresh rate.
        ASSERT_TRUE(step == uint64_t(std::floor(perFrame)) || step == uint64_t(std::ceil(perFrame)))
            << "frame " << i << " waited " << step << " refreshes";
        // The presentation times step by the exact frame duration although the writes land on
        // uneven refreshes; the grid follows the rate, not the moment of writing.
        ASSERT_NEAR(queued[i].pts - queued[i - 1].pts, frameSeconds, 1e-9) << "frame " << i;
    }
    // Single waits could all be valid and still add up to a drift. At 25 fps the last of 250
    // frames is due at 249 * 2.4 = 597.6, and the write has to be within one refresh of that.
    EXPECT_NEAR(double(queued.back().refresh), (frames - 1) * perFrame, 1.0);
    EXPECT_EQ(countLines(recorder, "RE-ANCHOR"), 0);
    EXPECT_EQ(rig.sink->framesDropped(), 0u);

    // Frames are queued ahead of their presentation time, so one more second of refreshes lets the
    // last ones reach the screen before the shown frames are compared.
    rig.display->advanceRefreshes(uint64_t(rate.refreshHz));
    const auto shown = rig.display->record().shown;
    ASSERT_EQ(shown.size(), queued.size());
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i].tag, queued[i].tag);
}

INSTANTIATE_TEST_SUITE_P(CommonRates, ExternalDisplayCadenceTable,
                         ::testing::Values(CadenceCase{"f23_976", 24000.0 / 1001, 60}, CadenceCase{"f25", 25, 60},
                                           CadenceCase{"f29_97", 30000.0 / 1001, 60}, CadenceCase{"f50", 50, 60},
                                           CadenceCase{"f59_94", 60000.0 / 1001, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// 50 / 60 is less than one refresh per frame, so the share is raised to 1: the sink writes at the
// screen's pace instead of putting two frames on one refresh.
TEST(ExternalDisplayCadence, ARateAboveTheRefreshRateGoesOutOnePerRefresh) {
    Rig rig({kScreen, 1920, 1080, 50});
    ASSERT_TRUE(rig.start(60));
    rig.emit(20);
    const auto queued = rig.queued();
    for (size_t i = 1; i < queued.size(); ++i) EXPECT_EQ(queued[i].refresh - queued[i - 1].refresh, 1u);
}

TEST(ExternalDisplayPresentation, TheFirstFramesGoOutTheMinimumLeadAheadAndNudgesStayWithinAFrame) {
    Rig rig;
    ASSERT_TRUE(rig.start(25));
    rig.emit(3);
    // 25 fps: a lead of two frames (80 ms), above the 50 ms floor.
    const auto first = rig.queued().front();
    // The simulated clock reads 1000 s at refresh 0 and moves on by 1/60 s per refresh, so the
    // bracket is the time of the write and the difference is the lead. The later tests measure the
    // lead in the same way.
    EXPECT_NEAR(first.pts - (1000.0 + double(first.refresh) / 60), 0.08, 1e-9);
    EXPECT_NEAR(first.duration, 0.04, 1e-12);
}

// One stall of the emit thread and what the sink should make of it.
struct FeedGapCase {
    const char* name;
    double fps;
    // Refreshes that pass with the emit thread away, after ten frames.
    uint64_t stalledRefreshes;
    // Number of frames for which drop reporting is switched off just before the stall; 0 leaves
    // that call out.
    int suppressed;
    uint64_t droppedFrames;
    bool reanchors;
};

class ExternalDisplayFeedGaps : public ::testing::TestWithParam<FeedGapCase> {};

// Counting and re-anchoring are separate decisions. Twenty refreshes at 60 fps last a third of a
// second: 19 frames count as missing and the grid re-anchors, being past twelve frames. Forty
// refreshes at 30 fps last two thirds of a second: that gap of 20 frames re-anchors too, but
// passes for a pause and counts nothing.
TEST_P(ExternalDisplayFeedGaps, CountsTheFramesAGapLeftOutAndReanchorsOnlyPastTwelveFrames) {
    const FeedGapCase& gap = GetParam();
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(gap.fps));
    rig.emit(10);
    if (gap.suppressed > 0) rig.sink->suppressDropReportingForFrames(gap.suppressed);
    rig.display->advanceRefreshes(gap.stalledRefreshes);
    rig.emit(10);

    EXPECT_EQ(rig.sink->framesDropped(), gap.droppedFrames);
    // A gap is logged once however many frames it left out.
    EXPECT_EQ(countLines(recorder, "— sink starved"), gap.droppedFrames > 0 ? 1 : 0);
    EXPECT_EQ(countLines(recorder, "RE-ANCHOR"), gap.reanchors ? 1 : 0);
    // Missing frames add to the drop count alone; the written total stays at the 20 frames really
    // handed over.
    EXPECT_EQ(rig.sink->totalFramesWritten(), 20u);
    // Whatever happened, the grid never goes backwards.
    const auto queued = rig.queued();
    for (size_t i = 1; i < queued.size(); ++i) EXPECT_GT(queued[i].pts, queued[i - 1].pts);
}

// 30 fps on 60 Hz writes every second refresh: a stall of s refreshes makes a gap of
// s refreshes, s / 2 frames, of which all but one are missing.
INSTANTIATE_TEST_SUITE_P(Cases, ExternalDisplayFeedGaps,
                         ::testing::Values(FeedGapCase{"NoGap", 30, 0, 0, 0, false},
                                           FeedGapCase{"ThreeFrames", 30, 6, 0, 2, false},
                                           FeedGapCase{"ThreeFramesWhileSuppressed", 30, 6, 5, 0, false},
                                           FeedGapCase{"EightFramesAtSixty", 60, 8, 0, 7, false},
                                           FeedGapCase{"TwentyFramesAtSixtyReanchors", 60, 20, 0, 19, true},
                                           FeedGapCase{"APauseOfHalfASecondCountsNothing", 30, 40, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Arming the warmup clears the measured rate at once. It also covers the gap that follows: 10
// refreshes are over four frames at 25 fps, yet nothing is counted as dropped.
TEST(ExternalDisplayFeedGaps, WarmupFramesRestartTheMeasuredRate) {
    Rig rig;
    ASSERT_TRUE(rig.start(25));
    rig.emit(20);
    EXPECT_NEAR(rig.sink->observedFPS(), 25, 2);
    rig.sink->armFpsWarmupFrames(3);
    EXPECT_EQ(rig.sink->observedFPS(), 0);
    rig.display->advanceRefreshes(10);
    rig.emit(3);
    EXPECT_EQ(rig.sink->framesDropped(), 0u);
}

// A change of frame rate without a stop, the log text that names how the sink handled it, and
// whether the sink announces refreshes to hand back.
struct SeamCase {
    const char* name;
    double fromFps;
    double toFps;
    const char* outcome;
    bool returnsRefreshes;
};

class ExternalDisplaySeams : public ::testing::TestWithParam<SeamCase> {};

// A clip at another rate follows on the old grid's next slot; a lead it gained over its
// own is handed back one refresh at a time, never on two waits in a row.
TEST_P(ExternalDisplaySeams, TheNextClipJoinsTheOldGridsNextSlot) {
    const SeamCase& seam = GetParam();
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(seam.fromFps));
    rig.emit(30);
    const double oldNextSlot = rig.queued().back().pts + 1 / seam.fromFps;
    // Configured again while running, with no shutdown in between, so the old grid is still there
    // to continue from.
    ASSERT_TRUE(rig.sink->configure({1920, 1080, seam.toFps, false}));
    rig.emit(60);

    const auto queued = rig.queued();
    // Index 30 is the first frame of the second clip. It has to sit one old frame duration after
    // the last frame of the first clip, so that the seam shows neither a gap nor an overlap.
    EXPECT_NEAR(queued[30].pts, oldNextSlot, 1e-9);
    EXPECT_EQ(countLines(recorder, seam.outcome), 1) << seam.outcome;
    EXPECT_EQ(countLines(recorder, "refresh(es) to return"), seam.returnsRefreshes ? 1 : 0);
    EXPECT_EQ(countLines(recorder, "RE-ANCHOR"), 0);
    EXPECT_EQ(rig.sink->framesDropped(), 0u);

    // Back at its own lead by the end, within a refresh.
    const double toFrame = 1 / seam.toFps;
    // Two frames but at least 50 ms. Going from 25 to 50 fps, a lead of about 80 ms meets a need
    // of 50 ms, a surplus of nearly two refreshes. Going from 60 to 25 fps, 50 ms meets a need of
    // 80 ms, so the lead has to grow instead.
    const double ownLead = std::max(2 * toFrame, 0.05);
    const auto& last = queued.back();
    // Writes happen on whole refreshes, so the lead can be off its ideal by up to one of them.
    EXPECT_NEAR(last.pts - (1000.0 + double(last.refresh) / 60), ownLead, 1.0 / 60 + 1e-9);
    const double perFrame = std::max(60 / seam.toFps, 1.0);
    // Far enough back that the first extra refresh found passes the distance check.
    int previousExtra = -10;
    // Starts past the waits that lead into frames 30 and 31, where the old grid hands over to the
    // new one.
    for (size_t i = 32; i < queued.size(); ++i) {
        const uint64_t step = queued[i].refresh - queued[i - 1].refresh;
        // A wait above the rounded-up share is taken as a refresh handed back: at 50 fps the
        // normal waits are 1 and 2, so 3 marks one.
        if (step > uint64_t(std::ceil(perFrame))) {
            EXPECT_GE(int(i) - previousExtra, 2) << "refreshes given back on consecutive waits at frame " << i;
            previousExtra = int(i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalDisplaySeams,
    ::testing::Values(SeamCase{"ShorterLeadGivesTheSurplusBack", 25, 50, "continuing, returning surplus", true},
                      SeamCase{"ALeadTooShortIsRebuilt", 60, 25, "continuing, rebuilding lead", false},
                      SeamCase{"TwentyFourToThirtyReturnsItsSurplus", 24, 30, "continuing, returning surplus", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExternalDisplaySeams, AStaleSlotReanchorsOnTheNewClipsOwnLead) {
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(25));
    rig.emit(10);
    ASSERT_TRUE(rig.sink->configure({1280, 720, 50, false}));
    // One second passes between the clips, so the old grid's next slot is long gone when the first
    // frame of the new clip arrives. Joining it would give that frame a presentation time in the
    // past.
    rig.display->advanceRefreshes(60);
    rig.emit(2);
    EXPECT_EQ(countLines(recorder, "stale, re-anchoring"), 1);
    const auto first = rig.queued()[10];
    // Two frames at 50 fps are 40 ms, so the floor of 50 ms applies.
    EXPECT_NEAR(first.pts - (1000.0 + double(first.refresh) / 60), 0.05, 1e-9);
}

// The latency is clamped to 0 to 500 ms and then rounded to whole frames, so that the grid keeps
// its step. At 25 fps 600 becomes 500 ms, 12.5 frames, rounded to 13: a lead of 80 + 520 = 600 ms.
// For 120 ms it is 3 frames, so 200 ms, and -5 leaves the usual 80 ms.
TEST(ExternalDisplayLatency, ExtraLatencyIsClampedAndReanchorsTheNextFrame) {
    struct Case {
        int asked;
        int stored;
    };
    for (const Case& latency : {Case{600, 500}, Case{-5, 0}, Case{120, 120}}) {
        Rig rig;
        log::Recorder recorder;
        ASSERT_TRUE(rig.start(25));
        rig.emit(5);
        rig.sink->setExtraVideoLatencyMs(latency.asked);
        // The log shows the value asked for, not the clamped one.
        EXPECT_EQ(countLines(recorder, "[EXT-PTS] setExtraVideoLatencyMs(" + std::to_string(latency.asked) + ")"), 1);
        rig.emit(1);
        const auto frame = rig.queued().back();
        const double lead = 0.08 + 0.04 * std::round(latency.stored / 1000.0 / 0.04);
        EXPECT_NEAR(frame.pts - (1000.0 + double(frame.refresh) / 60), lead, 1e-9) << latency.asked;
    }
}

// Idle frames are requested again and again while nothing plays. The sink compares the content's
// identity, so repeats succeed without drawing or logging the same still anew.
TEST(ExternalDisplayStills, TheSameIdleContentIsShownAndLoggedOnce) {
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(25));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(rig.sink->writeIdleFrame());
        rig.display->advanceRefreshes(1);
    }
    EXPECT_EQ(countLines(recorder, "[EXT-DISPLAY] idle/still -> idle:black"), 1);
    const auto record = rig.display->record();
    ASSERT_EQ(record.stills.size(), 1u);
    EXPECT_TRUE(record.stills[0].black);
    EXPECT_TRUE(record.stillVisible);
}

TEST(ExternalDisplayStills, AHoldImageReplacesTheIdleStillAtTheNextIdleFrame) {
    const std::string png = test::testMediaPath(test::media::pngStill());
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(25));
    // Text content is logged as the logo still, and the string itself does not appear in the log
    // line expected below.
    rig.sink->setIdleContent(DeviceIdleKind::Text, "not drawn");
    rig.sink->writeIdleFrame();
    rig.display->advanceRefreshes(1);
    // Setting the hold image changes nothing on screen by itself; the next idle frame picks it up.
    rig.sink->setHoldImage(png);
    rig.sink->writeIdleFrame();
    rig.display->advanceRefreshes(1);

    EXPECT_EQ(countLines(recorder, "idle/still -> idle:logo"), 1);
    EXPECT_EQ(countLines(recorder, "idle/still -> hold:" + png), 1);
    const auto stills = rig.display->record().stills;
    ASSERT_EQ(stills.size(), 2u);
    for (const auto& still : stills) {
        EXPECT_FALSE(still.black);
        EXPECT_EQ(still.width, 1920);
        EXPECT_EQ(still.height, 1080);
    }
}

TEST(ExternalDisplayStills, AnUnreadableImageShowsBlack) {
    Rig rig;
    ASSERT_TRUE(rig.start(25));
    // The path and the choice of image content are set separately, and the file is first needed
    // when the idle frame is written. A failed load falls back to black, so the previous picture
    // does not stay up.
    rig.sink->setIdleImagePath("/nonexistent/idle.png");
    rig.sink->setIdleContent(DeviceIdleKind::Image, {});
    rig.sink->writeIdleFrame();
    rig.display->advanceRefreshes(1);
    const auto stills = rig.display->record().stills;
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_TRUE(stills[0].black);
}

TEST(ExternalDisplayStills, AFrameRightAfterTheRequestKeepsTheStillAwayAndTheNextStillReanchors) {
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(25));
    rig.emit(5);
    rig.sink->writeIdleFrame();
    // Written before a refresh has passed, so the still is requested but not yet on screen. The
    // video frame withdraws it, and the viewer sees no flash of black.
    rig.sink->writeFrame(rig.picture.get(), nullptr, 0);
    rig.display->advanceRefreshes(1);
    auto record = rig.display->record();
    EXPECT_TRUE(record.stills.empty());
    EXPECT_FALSE(record.stillVisible);

    // Idle again, then video again: the still comes and goes, and the video re-anchors.
    rig.display->advanceRefreshes(30);
    rig.sink->writeIdleFrame();
    rig.display->advanceRefreshes(1);
    EXPECT_TRUE(rig.display->record().stillVisible);
    rig.emit(1);
    rig.display->advanceRefreshes(1);
    record = rig.display->record();
    EXPECT_FALSE(record.stillVisible);
    const auto frame = record.queued.back();
    // After the idle spell the old grid is behind the clock, so the frame has to start with a full
    // lead of its own.
    EXPECT_NEAR(frame.pts - (1000.0 + double(frame.refresh) / 60), 0.08, 1e-9);
    // The request that was withdrawn before it could show is logged as well, hence two lines for
    // one visible still.
    EXPECT_EQ(countLines(recorder, "idle/still -> idle:black"), 2);
}

// A pixel aspect of 16:15 makes 720x576 as wide as 768 square pixels. A 16:9 canvas of that height
// needs 1024, which is 1024 * 15 / 16 = 960 of the picture's own pixels. The padding adds width
// without scaling the picture.
TEST(ExternalDisplayPadding, AnamorphicPicturesArePaddedUnlessTheSettingSaysNo) {
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(25));
    RetainedPixelBuffer sd = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, 720, 576));
    PixelBufferAttachments aspect;
    aspect.pixelAspectHorizontal = 16;
    aspect.pixelAspectVertical = 15;
    sd->setAttachments(aspect);
    rig.sink->waitForNextFrameTime();
    rig.sink->writeFrame(sd.get(), nullptr, 0);
    rig.sink->waitForNextFrameTime();
    rig.sink->writeFrame(sd.get(), nullptr, 0);

    const auto queued = rig.queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].width, 960);
    EXPECT_EQ(queued[0].height, 576);
    // Two frames of the same size give one line: the canvas is logged when it changes, not per
    // frame.
    EXPECT_EQ(countLines(recorder, "[EXT-DISPLAY] 720x576 frames go out on a 960x576 canvas (display 1920x1080)"), 1);
}

TEST(ExternalDisplayFailures, AFailedQueueIsFlushedAndTheGridReanchored) {
    Rig rig;
    log::Recorder recorder;
    ASSERT_TRUE(rig.start(25));
    rig.emit(5);
    // The failure comes to light at the next write. That write flushes the queue once and still
    // queues its own frame, so playback goes on without a new configure().
    rig.display->failQueue("decode error");
    rig.emit(1);
    EXPECT_EQ(countLines(recorder, "[EXT-DIAG] LAYER FAILED — flushing (err=decode error)"), 1);
    EXPECT_EQ(rig.display->record().flushes, 1);
    const auto frame = rig.queued().back();
    EXPECT_NEAR(frame.pts - (1000.0 + double(frame.refresh) / 60), 0.08, 1e-9);
}

// Screen 7 is not among the two simulated ones. The operator gets a short text, while the log
// lists the ids that do exist.
TEST(ExternalDisplayFailures, AMissingScreenFailsWithTheOperatorsTextAndTheScreensThereAre) {
    auto display = std::make_unique<SimulatedExternalDisplay>(
        std::vector<SimulatedScreen>{{21, 1920, 1080, 60}, {22, 1280, 720, 50}});
    ExternalDisplaySink sink(7, std::move(display));
    log::Recorder recorder;
    EXPECT_FALSE(sink.initialize());
    EXPECT_EQ(sink.lastError(), "target display not connected");
    EXPECT_FALSE(sink.isReady());
    EXPECT_FALSE(sink.isDevicePhysicallyPresent());
    EXPECT_EQ(countLines(recorder, "[EXT-DISPLAY] display 7 NOT FOUND. available screen ids: 21 22 "), 1);
    EXPECT_EQ(sink.genlockStatus(), "Display");
    // A sink that is not open accepts a write, even one without a picture, and reports success, so
    // the emit thread does not take it for a new failure.
    EXPECT_TRUE(sink.writeFrame(nullptr, nullptr, 0));
}

// The factory still returns a sink of the right kind when no window can be made; the failure shows
// at initialize(), with the same text as for a missing screen.
TEST(ExternalDisplayFailures, WithoutAWindowingSideTheSinkFailsToOpen) {
    const std::unique_ptr<IDeviceSink> sink =
        createDeviceSink({kSinkKindExternalDisplay, 0, "HDMI-1", kScreen, "display:11"});
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->kind(), kSinkKindExternalDisplay);
    EXPECT_FALSE(sink->initialize());
    EXPECT_EQ(sink->lastError(), "target display not connected");
    EXPECT_FALSE(sink->isDevicePhysicallyPresent());
}

TEST(ExternalDisplayLifecycle, StatusPresenceAndShutdown) {
    Rig rig({kScreen, 2560, 1440, 75});
    log::Recorder recorder;
    // Refused here with a frame rate of 0, before the sink has been opened.
    EXPECT_FALSE(rig.sink->configure({1920, 1080, 0, false}));
    ASSERT_TRUE(rig.start(50));
    EXPECT_TRUE(rig.sink->isReady());
    EXPECT_FALSE(rig.sink->pacesByFrameQueue());
    // The status describes the screen's own mode, while currentSpec() gives the format the sink
    // was configured with.
    EXPECT_EQ(rig.sink->genlockStatus(), "2560x1440 @ 75 Hz");
    EXPECT_EQ(rig.sink->genlockFramerate(), 75);
    EXPECT_EQ(rig.sink->currentSpec().fps, 50);
    EXPECT_TRUE(rig.sink->isDevicePhysicallyPresent());
    EXPECT_EQ(countLines(recorder, "[EXT-DISPLAY] initialized on display 11 @ 75.00 Hz refresh"), 1);
    EXPECT_EQ(countLines(recorder, "[EXT-DISPLAY] configure: 1920x1080 @ 50.000 fps (1.500 vsync/frame @ 75.00 Hz)"),
              1);

    rig.emit(3);
    rig.sink->shutdown();
    EXPECT_FALSE(rig.sink->isReady());
    EXPECT_EQ(countLines(recorder, "[EXT-DISPLAY] shutdown: ordering out window on display 11"), 1);
    // Emitting after the shutdown must return without blocking or queueing: the count stays at the
    // three frames written before. The simulated display is still readable because the sink keeps
    // it.
    rig.emit(2);
    const auto record = rig.display->record();
    EXPECT_EQ(record.queued.size(), 3u);
    EXPECT_EQ(record.windowsClosed, 1);
    EXPECT_FALSE(rig.sink->writeIdleFrame());

    // Open again on the same screen; unplugged, it is no longer present.
    ASSERT_TRUE(rig.sink->initialize());
    // The sink is not told of the unplugging; presence is looked up when asked, even though the
    // sink was opened successfully.
    rig.display->unplug(kScreen);
    EXPECT_FALSE(rig.sink->isDevicePhysicallyPresent());
}

}  // namespace
}  // namespace orvelo::engine
