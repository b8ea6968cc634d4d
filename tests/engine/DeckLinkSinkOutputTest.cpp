// The DeckLink sink's scheduled output on the simulated DeckLink library: the first write
// primes three frames and starts the timeline, every later frame follows once and in
// order with its audio at the cadence's positions and its timecodes; a stall moves the
// schedule once; a flush empties the timeline; a device that stops completing never
// holds the writer or the stop, is reported not ready with its reason within a second of
// its clock and is ready again at its next completion; idle frames carry silence; every
// slot the device repeats, reported late or left empty by a stalled writer, counts once as
// dropped. Every DeckLink object the sink obtained is released.

#include <DeckLinkAPI.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "OutputSlots.h"
#include "PlaybackTestSupport.h"
#include "V210Pictures.h"
#include "engine/base/FourCC.h"
#include "engine/output/RgbaToV210.h"
#include "engine/output/decklink/BMDDeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::kSampleFrames25;

constexpr int64_t kTicks25 = 1000;  // frame duration at 25 fps on a 25000 time scale
constexpr auto kSlot25 = 40ms;

// A v210 picture carrying `number` in its frame band, black below it.
RetainedPixelBuffer bandedV210Picture(int64_t number, int32_t width, int32_t height) {
    const RetainedPixelBuffer bgra = test::bandedBgraPicture(number, width, height);
    auto picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, width, height));
    // The band's cells are grey and opaque, so their BGRA bytes read the same as RGBA.
    for (int32_t y = 0; y < height; ++y)
        packRGBAToV210(bgra->row(y), uint32_t(width), 1, picture->row(y), uint32_t(picture->bytesPerRow()));
    return picture;
}

// Pictures 0..19, made once: making one takes longer than a frame lasts.
const RetainedPixelBuffer& numberedPicture(int number) {
    static const std::vector<RetainedPixelBuffer> pictures = [] {
        std::vector<RetainedPixelBuffer> made;
        for (int n = 0; n < 20; ++n) made.push_back(bandedV210Picture(n, 1920, 1080));
        return made;
    }();
    return pictures.at(size_t(number));
}

std::vector<uint8_t> engineAudio(uint32_t sampleFrames) { return std::vector<uint8_t>(sampleFrames * 64, 0x21); }

class DeckLinkSinkOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook().loaded());
        hook().reset();
    }
    void TearDown() override {
        sink_.reset();
        EXPECT_EQ(hook().liveObjects(), 0) << "every DeckLink object obtained is released";
        EXPECT_EQ(hook().framesHeld(), 0);
    }
    static const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }

    // Back to a device with nothing recorded, for another attempt at a timed case.
    void restart() {
        sink_.reset();
        hook().reset();
    }
    void open(const std::string& extra = "") {
        test::useDeckLinkDevices("[" + test::DeckLinkDeviceJson{.extra = extra}.text() + "]");
        sink_ = std::make_unique<BMDDeviceSink>(0);
        ASSERT_TRUE(sink_->initialize()) << sink_->lastError();
    }
    void configure25() { ASSERT_TRUE(sink_->configure({1920, 1080, 25.0, false})) << sink_->lastError(); }
    // Frames from..to-1 as the emit thread writes them: a slot wait, then the frame.
    void play(int from, int to) {
        const auto audio = engineAudio(kSampleFrames25);
        numberedPicture(from);
        for (int n = from; n < to; ++n) {
            sink_->waitForNextFrameTime();
            EXPECT_LE(sink_->deviceBufferLevel(), 4) << "no more than four frames ahead of the hardware";
            sink_->setNextFrameTimecode(10, 0, n / 25, n % 25, false);
            sink_->setNextFrameAnalogLTC(11, 0, n / 25, n % 25, false);
            ASSERT_TRUE(sink_->writeFrame(numberedPicture(n).get(), audio.data(), audio.size())) << n;
        }
    }
    std::vector<int64_t> frameNumbers() const {
        std::vector<int64_t> numbers;
        for (const OrveloSimDeckLinkFrame& frame : hook().frames()) numbers.push_back(frame.frameNumber);
        return numbers;
    }
    std::vector<int64_t> displayTimes() const {
        std::vector<int64_t> times;
        for (const OrveloSimDeckLinkFrame& frame : hook().frames()) times.push_back(frame.displayTime);
        return times;
    }

    std::unique_ptr<BMDDeviceSink> sink_;
};

TEST_F(DeckLinkSinkOutput, FirstWritePrimesThreeFramesThenEveryFrameFollowsInOrder) {
    // A write later than the frame it follows moves the schedule, as it should: judged in a
    // run where the machine held the writer back less than a frame.
    orvelo::test::judgeWhileMachineKeepsTime(kSlot25, [&](const orvelo::test::SchedulingJitterProbe&) {
        restart();
        open();
        configure25();
        log::Recorder recorder;
        play(0, 12);

        EXPECT_EQ(frameNumbers(), (std::vector<int64_t>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        std::vector<int64_t> expectedTimes;
        for (int64_t n = 0; n < 14; ++n) expectedTimes.push_back(n * kTicks25);
        EXPECT_EQ(displayTimes(), expectedTimes);
        EXPECT_EQ(recorder.linesTagged("[BMD-SINK]"),
                  std::vector<std::string>{"[BMD-SINK] timeline primed (3 frames) and started"});

        // The primed copies carry the first frame's pixels only.
        const std::vector<OrveloSimDeckLinkFrame> frames = hook().frames();
        for (size_t index : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
            SCOPED_TRACE(index);
            const OrveloSimDeckLinkFrame& frame = frames[index];
            const int n = int(frame.frameNumber);
            EXPECT_EQ(frame.pixelFormat, kPixelFormatV210);
            ASSERT_TRUE(frame.hasVitc && frame.hasLtc);
            EXPECT_EQ(std::vector<int32_t>(frame.vitc, frame.vitc + 4), (std::vector<int32_t>{10, 0, n / 25, n % 25}));
            EXPECT_EQ(std::vector<int32_t>(frame.ltc, frame.ltc + 4), (std::vector<int32_t>{11, 0, n / 25, n % 25}));
        }
        // The first frame's audio plays with the last primed copy, two frames in.
        const std::vector<OrveloSimDeckLinkAudioBlock> audio = hook().audioBlocks();
        ASSERT_EQ(audio.size(), 12u);
        for (size_t n = 0; n < audio.size(); ++n) {
            EXPECT_EQ(audio[n].streamTime, int64_t(2 + n) * kSampleFrames25) << n;
            EXPECT_EQ(audio[n].timeScale, 48000);
            EXPECT_EQ(audio[n].sampleFrames, kSampleFrames25);
            EXPECT_FALSE(audio[n].silent);
        }
        EXPECT_EQ(sink_->totalFramesWritten(), 12u);
        ASSERT_TRUE(test::waitUntil([&] { return sink_->observedFPS() > 0; }));
        EXPECT_NEAR(sink_->observedFPS(), 25.0, 2.5);
        sink_->shutdown();
        EXPECT_TRUE(recorder.contains("[BMD-SINK] Shutdown complete"));
        for (const OrveloSimDeckLinkFrame& frame : hook().frames())
            EXPECT_TRUE(frame.result == bmdOutputFrameCompleted || frame.result == bmdOutputFrameFlushed)
                << frame.frameNumber << " completed " << frame.result;
    });
}

TEST_F(DeckLinkSinkOutput, AStallMovesTheScheduleOnceAndRestartsTheAudioThere) {
    // The one stall is the test's own: judged in a run where the machine added none longer than a frame.
    orvelo::test::judgeWhileMachineKeepsTime(kSlot25, [&](const orvelo::test::SchedulingJitterProbe&) {
        restart();
        open();
        configure25();
        play(0, 5);
        std::this_thread::sleep_for(400ms);  // ten frames of the hardware's clock
        log::Recorder recorder;
        play(5, 10);

        const std::vector<std::string> lines = recorder.linesTagged("[BMD-SINK]");
        ASSERT_EQ(lines.size(), 1u) << "one resync, then the schedule is ahead again";
        EXPECT_EQ(lines[0].rfind("[BMD-SINK] resync: schedule fell behind hw clock (next=7000 hw=", 0), 0u) << lines[0];
        const std::vector<OrveloSimDeckLinkFrame> frames = hook().frames();
        ASSERT_EQ(frames.size(), 12u);
        const int64_t moved = frames[7].displayTime;
        EXPECT_EQ(moved % kTicks25, 0);
        EXPECT_GE(moved, 7000 + 8 * kTicks25) << "two frames past the hardware's frame";
        EXPECT_NE(lines[0].find("-> " + std::to_string(moved)), std::string::npos);
        for (size_t n = 8; n < frames.size(); ++n) EXPECT_EQ(frames[n].displayTime, moved + int64_t(n - 7) * kTicks25);
        const auto audio = hook().audioBlocks();
        ASSERT_EQ(audio.size(), 10u);
        EXPECT_EQ(audio[5].streamTime, moved * 48000 / 25000);
        const auto events = hook().events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "FlushBufferedAudioSamples"), 1);
    });
}

TEST_F(DeckLinkSinkOutput, FlushEmptiesTheTimelineAndTheNextWritePrimesAgain) {
    open();
    configure25();
    play(0, 6);
    log::Recorder recorder;
    sink_->flushPendingFrames();
    EXPECT_EQ(sink_->deviceBufferLevel(), 0);
    EXPECT_TRUE(
        recorder.contains("[BMD-SINK] flush: queue dropped, holding last frame (timeline re-primes on next write)"));
    const size_t before = hook().frames().size();
    play(6, 8);
    const std::vector<OrveloSimDeckLinkFrame> frames = hook().frames();
    ASSERT_EQ(frames.size(), before + 4);
    EXPECT_EQ(frames[before].displayTime, 0) << "the new timeline starts at 0";
    EXPECT_EQ(frames[before].frameNumber, 6);
    EXPECT_EQ(frames[before + 3].frameNumber, 7);
    EXPECT_TRUE(recorder.contains("[BMD-SINK] timeline primed (3 frames) and started"));
    EXPECT_EQ(hook().audioBlocks()[6].streamTime, 2 * int64_t(kSampleFrames25));
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                            [](const OrveloSimDeckLinkFrame& f) { return f.result == bmdOutputFrameFlushed; }));
}

TEST_F(DeckLinkSinkOutput, ADeviceThatStopsCompletingNeverHoldsTheWriterOrTheStop) {
    open(R"("faults": {"stopCompletionsAfter": 2})");
    configure25();
    std::atomic<bool> stopping{false};
    std::atomic<bool> waiting{false};
    std::thread writer([&] {
        const RetainedPixelBuffer& picture = numberedPicture(1);
        while (!stopping) {
            waiting = true;
            sink_->waitForNextFrameTime();
            waiting = false;
            if (!stopping) sink_->writeFrame(picture.get(), nullptr, 0);
        }
    });
    // The writer ends up waiting on a pool that no longer comes back.
    ASSERT_TRUE(test::waitUntil([&] { return waiting && sink_->deviceBufferLevel() >= 4; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(waiting);
    const auto start = Clock::now();
    stopping = true;
    sink_->abortWaits();
    writer.join();
    EXPECT_LT(Clock::now() - start, 1s);
    sink_->shutdown();
    EXPECT_LT(Clock::now() - start, 1500ms) << "the stop waits half a second for the frames, no longer";
}

TEST_F(DeckLinkSinkOutput, ADeviceThatStopsTakingFramesIsNotReadyUntilItTakesOneAgain) {
    const std::string stalledText =
        "The DeckLink device stopped taking frames \u2014 check the device and Desktop Video, then choose the output "
        "again in Settings \u2192 Output";
    open();
    configure25();
    std::atomic<bool> stopping{false};
    std::thread writer([&] {  // as the emit thread writes, asking after the device's state
        const RetainedPixelBuffer& picture = numberedPicture(1);
        while (!stopping) {
            sink_->waitForNextFrameTime();
            if (!stopping) sink_->writeFrame(picture.get(), nullptr, 0);
            sink_->isReady();
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return hook().frames().size() >= 10; }));
    EXPECT_TRUE(sink_->isReady());
    log::Recorder recorder;
    // The simulated device's clock is the steady clock, read here as the device reads it.
    const auto held = Clock::now();
    hook().holdCompletions(true);
    ASSERT_TRUE(test::waitUntil([&] { return !sink_->isReady(); }, 3s));
    const auto reported = Clock::now() - held;
    EXPECT_GE(reported, 400ms) << "half a second of the device's clock since the last frame it took";
    EXPECT_LT(reported, 1s);
    EXPECT_TRUE(sink_->isStalled());
    EXPECT_EQ(sink_->lastError(), stalledText);
    std::this_thread::sleep_for(400ms);  // asked all along by both threads
    EXPECT_FALSE(sink_->isReady());
    const auto errors = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : recorder.linesTagged("[BMD-SINK]"))
            if (line.rfind("[BMD-SINK] ERROR: ", 0) == 0) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(errors(), std::vector<std::string>{"[BMD-SINK] ERROR: " + stalledText});

    hook().holdCompletions(false);
    ASSERT_TRUE(test::waitUntil([&] { return sink_->isReady(); }, 2s));
    EXPECT_FALSE(sink_->isStalled());
    EXPECT_EQ(sink_->lastError(), "");
    // The line follows the flag: the writer reports once it has marked the device ready.
    EXPECT_TRUE(test::waitUntil([&] { return recorder.contains("[BMD-SINK] the device takes frames again"); }, 2s));
    const size_t resumed = hook().frames().size();
    EXPECT_TRUE(test::waitUntil([&] { return hook().frames().size() >= resumed + 10; })) << "frames go out again";
    stopping = true;
    sink_->abortWaits();
    writer.join();
    EXPECT_EQ(errors().size(), 1u) << "logged once";
}

TEST_F(DeckLinkSinkOutput, IdleFramesCarryTheCadencesSilenceAndNeverWaitForAFullPool) {
    // A device that gives no frame back: the pool fills and stays full.
    open(R"("faults": {"stopCompletionsAfter": 0})");
    ASSERT_TRUE(sink_->configure({1920, 1080, 29.97, false})) << sink_->lastError();
    log::Recorder recorder;
    int written = 0;
    while (written < 10 && sink_->writeIdleFrame()) ++written;
    EXPECT_EQ(written, 4) << "a prime of three, then the pool's other three frames";
    const auto start = Clock::now();
    EXPECT_FALSE(sink_->writeIdleFrame());
    EXPECT_LT(Clock::now() - start, 50ms) << "a full pool is not waited for";

    std::vector<uint32_t> silence;
    for (const OrveloSimDeckLinkAudioBlock& block : hook().audioBlocks()) {
        EXPECT_TRUE(block.silent);
        silence.push_back(block.sampleFrames);
    }
    EXPECT_EQ(silence, (std::vector<uint32_t>{1602, 1602, 1602, 1601}));
    EXPECT_EQ(hook().audioBlocks()[0].streamTime, 2 * 1001 * 48000 / 30000);
    EXPECT_TRUE(recorder.contains("[BMD-SINK] idle buffer rebuilt: black, 5529600 bytes"));
    EXPECT_TRUE(recorder.contains("[WIRE] start -> BLACK (frame 0, via writeIdleFrame)"));
    for (const OrveloSimDeckLinkFrame& frame : hook().frames())
        EXPECT_FALSE(frame.hasVitc) << "idle frames carry no timecode";
    EXPECT_EQ(sink_->samplesPerVideoFrame(3), 1601u);
}

TEST_F(DeckLinkSinkOutput, TheHoldPictureWinsAndOneThatCannotBeReadKeepsBlack) {
    open();
    configure25();
    sink_->setIdleContent(DeviceIdleKind::Text, "ORVELO");
    sink_->setHoldImage("/nonexistent/hold.png");
    log::Recorder recorder;
    ASSERT_TRUE(sink_->writeIdleFrame());
    EXPECT_EQ(recorder.linesTagged("[BMD-SINK]"),
              (std::vector<std::string>{
                  "[BMD-SINK] idle/hold image: failed to load '/nonexistent/hold.png' \u2014 keeping black",
                  "[BMD-SINK] idle buffer rebuilt: hold-still, 5529600 bytes",
                  "[BMD-SINK] timeline primed (3 frames) and started"}));
    sink_->clearHoldImage();
    ASSERT_TRUE(test::waitUntil([&] { return sink_->writeIdleFrame(); }, 2s));
    EXPECT_TRUE(recorder.contains("[BMD-SINK] idle buffer rebuilt: text, 5529600 bytes"));
}

TEST_F(DeckLinkSinkOutput, LateAndDroppedFramesCountFromTheBaselineUnlessSuppressed) {
    // Judged in a run where the machine held the writer back less than a frame.
    orvelo::test::judgeWhileMachineKeepsTime(kSlot25, [&](const orvelo::test::SchedulingJitterProbe&) {
        restart();
        open(R"("faults": {"lateEvery": 2})");
        configure25();
        const auto drained = [&] { return test::waitUntil([&] { return sink_->deviceBufferLevel() == 0; }, 3s); };
        play(0, 10);
        ASSERT_TRUE(drained());
        EXPECT_GE(sink_->framesDropped(), 5u);
        sink_->resetDropBaseline();
        EXPECT_EQ(sink_->framesDropped(), 0u);
        sink_->suppressDropReportingForFrames(3);
        play(10, 14);
        ASSERT_TRUE(drained());
        EXPECT_GT(sink_->framesDropped(), 0u) << "the window closed after three written frames";
        sink_->resetDropBaseline();
        sink_->suppressDropReportingForFrames(3);
        play(14, 16);
        ASSERT_TRUE(drained());
        EXPECT_EQ(sink_->framesDropped(), 0u) << "one frame of the window is left";
    });
}

// Every slot in which the device shows its last frame again counts once as dropped: the
// slots a writer that fell behind leaves empty when the schedule moves on past them, and
// the frames the device reports late. The count is the device's own record of its slots,
// however long the machine held the writer back.
TEST_F(DeckLinkSinkOutput, EverySlotTheDeviceRepeatsCountsOnceAsDropped) {
    struct Case {
        const char* name;
        const char* faults;
        // Pauses of the writer, each followed by four more frames.
        std::vector<std::chrono::milliseconds> stalls;
    };
    const Case cases[] = {
        {"the writer stalls once", "", {400ms}},
        {"the writer stalls again and again", "", {120ms, 300ms, 90ms}},
        {"the writer stalls on a device that also reports frames late", R"("faults": {"lateEvery": 3})", {200ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        open(c.faults);
        configure25();
        int next = 0;
        const auto playFour = [&] {
            play(next, next + 4);
            next += 4;
        };
        playFour();
        for (const auto stall : c.stalls) {
            std::this_thread::sleep_for(stall);
            playFour();
        }
        // Every frame has left the screen and reported how it went.
        ASSERT_TRUE(test::waitUntil([&] { return sink_->deviceBufferLevel() == 0; }, 10s));
        const test::OutputSlots slots = test::deckLinkOutputSlots(hook().frames());
        EXPECT_GT(slots.repeatedSlots, 0) << "the stalls left slots empty";
        EXPECT_EQ(sink_->framesDropped(), uint64_t(slots.repeatedSlots));
        sink_->resetDropBaseline();
        EXPECT_EQ(sink_->framesDropped(), 0u) << "the baseline covers the skipped slots too";
    }
}

TEST_F(DeckLinkSinkOutput, APictureOfAnotherFormatGoesOutBlack) {
    open();
    configure25();
    log::Recorder recorder;
    RetainedPixelBuffer grey = test::blackV210Picture(1920, 1080);
    for (int32_t line = 0; line < 1080; ++line) test::paintGreyWords(*grey, line, 64);
    ASSERT_TRUE(sink_->writeFrame(grey.get(), nullptr, 0));
    EXPECT_TRUE(recorder.contains("[WIRE] start -> CONTENT (frame 0, via writeFrame)"));
    const RetainedPixelBuffer bgra = test::bandedBgraPicture(5, 1920, 1080);
    ASSERT_TRUE(sink_->writeFrame(bgra.get(), nullptr, 0));
    EXPECT_TRUE(
        recorder.contains("[BMD-SINK] unexpected pixel format 0x42475241 (expected 0x76323130) \u2014 "
                          "outputting black"));
    EXPECT_TRUE(recorder.contains("[WIRE] CONTENT -> BLACK (frame 1, via writeFrame)"));
    const auto frames = hook().frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_NE(frames[0].checksum, frames[3].checksum);
}

}  // namespace
}  // namespace orvelo::engine
