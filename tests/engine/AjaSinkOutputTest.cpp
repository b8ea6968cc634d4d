// The AJA sink's frame output on a simulated card: played frames with their audio and
// timecodes, idle frames at the card's rate with the idle and hold pictures, drop
// reporting, and the software pacing before a configure. Pictures are real v210 frames
// made by ffmpeg that carry their frame number, which the card reads back.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "AjaSinkRig.h"
#include "FrameBand.h"
#include "JudgeWhileMachineKeepsTime.h"
#include "TestMedia.h"
#include "engine/base/FourCC.h"
#include "engine/base/PixelBuffer.h"
#include "engine/output/aja/AJADeviceSink.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

namespace aja = devices::aja;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint32_t kSampleFrames25 = 1920;  // 48 kHz at 25 fps

// `count` banded pictures of width × 1080 at 25 fps, as PixelBuffers whose rows are
// `bufferWidth` pixels long (wider rows leave padding the card must not see).
std::vector<RetainedPixelBuffer> bandedPictures(int width, int count, int bufferWidth, int height = 1080) {
    auto arguments = test::frameNumberedVideoInput("25", count / 25.0 + 0.2, width, height);
    arguments.insert(arguments.end(), {"-frames:v", std::to_string(count), "-c:v", "v210", "-f", "rawvideo"});
    const std::string path = test::testMediaPath(
        {"band" + std::to_string(width) + "x" + std::to_string(height) + "p25-sink.v210", arguments});
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    const size_t rowBytes = PixelBuffer::bytesPerRowFor(kPixelFormatV210, width);
    const auto lines = size_t(height);
    std::vector<RetainedPixelBuffer> pictures;
    if (bytes.size() != rowBytes * lines * size_t(count)) return pictures;
    for (int n = 0; n < count; ++n) {
        auto picture = RetainedPixelBuffer::adopt(PixelBuffer::create(kPixelFormatV210, bufferWidth, height));
        std::memset(picture->data(), 0, picture->dataSize());
        for (size_t line = 0; line < lines; ++line)
            std::memcpy(picture->row(int32_t(line)), bytes.data() + (size_t(n) * lines + line) * rowBytes, rowBytes);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<uint8_t> engineAudio(uint32_t sampleFrames) { return std::vector<uint8_t>(sampleFrames * 64, 0x21); }

class AjaSinkOutput : public testing::Test {
protected:
    void attach(const std::string& cardJson = "{}") {
        sink_.reset();
        rig_ = std::make_unique<test::AjaSinkRig>(cardJson);
        card().setFrameNumberReader(test::readV210FrameBand);
        sink_ = rig_->makeSink();
        ASSERT_TRUE(sink_->initialize()) << sink_->lastError();
    }
    void configure(int width, double fps) {
        ASSERT_TRUE(sink_->configure({width, 1080, fps, false})) << sink_->lastError();
        firstRecord_ = card().transfers().size();
    }
    aja::SimulatedAjaCard& card() const { return rig_->card(); }
    // What the card recorded since the last configure.
    std::vector<aja::TransferRecord> records() const {
        const auto all = card().transfers();
        return std::vector<aja::TransferRecord>(all.begin() + std::ptrdiff_t(firstRecord_), all.end());
    }
    // Idle frames as the engine's idle thread sends them, for `duration`.
    void runIdle(std::chrono::milliseconds duration) {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            sink_->waitForNextFrameTime();
            sink_->writeIdleFrame();
        }
    }

    std::unique_ptr<test::AjaSinkRig> rig_;
    std::unique_ptr<AJADeviceSink> sink_;
    size_t firstRecord_ = 0;
};

TEST_F(AjaSinkOutput, PlayedFramesReachTheCardInOrderWithTheirAudioAndTimecodes) {
    struct Case {
        const char* name;
        int width;
        int bufferWidth;
        uint32_t cardAudioBytes;  // per frame of 1920 sample frames
    };
    const Case cases[] = {
        {"1080p: the picture goes as it is, 16 channels", 1920, 1920, kSampleFrames25 * 64},
        {"1080p in padded rows: copied row by row", 1920, 1968, kSampleFrames25 * 64},
        {"2K-wide HD: the card takes 8 channels", 2048, 2048, kSampleFrames25 * 32},
    };
    constexpr int kFrames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attach();
        configure(c.width, 25.0);
        const auto pictures = bandedPictures(c.width, kFrames, c.bufferWidth);
        ASSERT_EQ(pictures.size(), size_t(kFrames)) << "ffmpeg's v210 rows differ from the engine's";
        const auto audio = engineAudio(kSampleFrames25);
        for (int n = 0; n < kFrames; ++n) {
            sink_->setNextFrameTimecode(10, 0, n, 0, false);
            sink_->setNextFrameAnalogLTC(11, 0, n, 0, false);
            ASSERT_TRUE(sink_->writeFrame(pictures[size_t(n)].get(), audio.data(), audio.size())) << n;
        }
        const auto recorded = records();
        ASSERT_EQ(recorded.size(), size_t(kFrames));
        for (int n = 0; n < kFrames; ++n) {
            const aja::TransferRecord& r = recorded[size_t(n)];
            EXPECT_EQ(r.frameNumber, n);
            EXPECT_EQ(r.videoBytes, aja::videoWriteSize(c.width == 1920 ? aja::AjaVideoFormat::F1080p2500
                                                                        : aja::AjaVideoFormat::F1080p2K2500,
                                                        aja::AjaPixelFormat::YCbCr10));
            EXPECT_EQ(r.audioBytes, c.cardAudioBytes);
            EXPECT_EQ(aja::readRp188(r.rp188, aja::AjaTimecodeFormat::Fps25), (aja::AjaTimecode{10, 0, n, 0, false}));
            EXPECT_EQ(aja::readRp188(r.ltc1, aja::AjaTimecodeFormat::Fps25), (aja::AjaTimecode{11, 0, n, 0, false}));
        }
        EXPECT_EQ(sink_->totalFramesWritten(), uint64_t(kFrames));
        EXPECT_EQ(sink_->deviceBufferCapacity(), 15);
        EXPECT_GT(sink_->deviceBufferLevel(), 0);
        sink_->shutdown();
    }
}

TEST_F(AjaSinkOutput, ThePaddedPictureReachesTheCardAsTheUnpaddedOneDoes) {
    attach();
    configure(1920, 25.0);
    const auto plain = bandedPictures(1920, 2, 1920);
    const auto padded = bandedPictures(1920, 2, 1968);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(padded.size(), 2u);
    ASSERT_TRUE(sink_->writeFrame(plain[1].get(), nullptr, 0));
    ASSERT_TRUE(sink_->writeFrame(padded[1].get(), nullptr, 0));
    const auto recorded = records();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].videoCrc, recorded[1].videoCrc);
    EXPECT_EQ(recorded[1].audioBytes, 0u);
}

// The card's formats start at 1080p: a 720p picture fills the card's frame, whatever the
// frames before it left in the card's copy area.
TEST_F(AjaSinkOutput, APictureOfASmallerRasterFillsTheCardsFrame) {
    attach();
    configure(1920, 25.0);
    const auto small = bandedPictures(1280, 2, 1280, 720);
    const auto full = bandedPictures(1920, 3, 1968);
    ASSERT_EQ(small.size(), 2u);
    ASSERT_EQ(full.size(), 3u);
    for (const RetainedPixelBuffer* picture : {&small[1], &full[2], &small[1]})
        ASSERT_TRUE(sink_->writeFrame(picture->get(), nullptr, 0));
    const auto recorded = records();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].frameNumber, 1) << "the band read across the card's whole raster";
    EXPECT_EQ(recorded[1].frameNumber, 2);
    EXPECT_EQ(recorded[2].videoCrc, recorded[0].videoCrc) << "nothing of the frame before shows";
}

TEST_F(AjaSinkOutput, SdiTimecodeCanBeLeftOutWhileLtcStays) {
    attach();
    configure(1920, 25.0);
    sink_->setSDITimecodeEmbedEnabled(false);
    EXPECT_FALSE(sink_->isSDITimecodeEmbedEnabled());
    sink_->setNextFrameAnalogLTC(3, 2, 1, 0, false);
    const auto pictures = bandedPictures(1920, 1, 1920);
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_TRUE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
    const auto recorded = records();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_FALSE(recorded[0].rp188.isValid());
    EXPECT_EQ(aja::readRp188(recorded[0].ltc1, aja::AjaTimecodeFormat::Fps25), (aja::AjaTimecode{3, 2, 1, 0, false}));
}

TEST_F(AjaSinkOutput, NothingIsWrittenBeforeAConfigureOrToACardThatIsGone) {
    attach();
    const auto pictures = bandedPictures(1920, 1, 1920);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
    EXPECT_FALSE(sink_->writeIdleFrame());
    EXPECT_EQ(sink_->samplesPerVideoFrame(0), 0u);
    configure(1920, 25.0);
    EXPECT_FALSE(sink_->writeFrame(nullptr, nullptr, 0));
    card().setPluggedIn(false);
    EXPECT_FALSE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
    EXPECT_FALSE(sink_->writeIdleFrame());
    EXPECT_TRUE(records().empty());
}

TEST_F(AjaSinkOutput, AFailedTransferIsReportedAndTheNextFrameTriesAgain) {
    attach();
    configure(1920, 25.0);
    const auto pictures = bandedPictures(1920, 2, 1920);
    ASSERT_EQ(pictures.size(), 2u);
    card().failTransfers(1);
    log::Recorder recorder;
    EXPECT_FALSE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
    EXPECT_TRUE(recorder.contains("[AJA-SINK] AutoCirculateTransfer failed"));
    EXPECT_TRUE(sink_->writeFrame(pictures[1].get(), nullptr, 0));
    EXPECT_EQ(sink_->totalFramesWritten(), 1u);
}

// A frame whose transfer failed never reaches the output, and with a writer that keeps one
// frame ahead the card shows its last frame again in that frame's slot and counts it: the
// sink counts each refused frame once, the slot repeated for it included. A card that takes
// no frame for half a second of its own clock (its output interrupts) is not ready, says
// why in lastError() and logs it once; the first frame it takes makes it ready again.
TEST_F(AjaSinkOutput, FailedTransfersCountOnceEachAndACardThatTakesNoneIsNotReady) {
    struct Case {
        const char* name;
        uint32_t failing;
        bool stalls;
    };
    const Case cases[] = {
        {"a few transfers fail: the slots repeated, still ready", 3, false},
        {"every transfer fails: a repeat at every slot, not ready within a second of the card's clock",
         aja::kEveryTransfer, true},
    };
    // Frames the card shows before the failures start, so that its ring is flowing.
    constexpr int kGoodSlots = 5;
    constexpr int kSlots = 40;  // 1.6 s of 25 fps
    const std::string stalledText =
        "The AJA card takes no frames: every transfer to it fails \u2014 check the card and its driver, then choose "
        "the output again in Settings \u2192 Output";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The card's clock runs on while the writer may be held off the processor: judged in
        // a run where it was held off less than two frames. A writer held off a frame leaves
        // the ring dry too, and the card counts that slot as well.
        orvelo::test::judgeWhileMachineKeepsTime(80ms, [&](const orvelo::test::SchedulingJitterProbe&) {
            attach();
            configure(1920, 25.0);
            const auto pictures = bandedPictures(1920, 2, 1920);
            ASSERT_EQ(pictures.size(), 2u);
            const auto interrupts = [&] { return *card().outputVerticalInterruptCount(aja::AjaChannel::Channel1); };
            const auto cardDropped = [&] {
                return card().autoCirculateStatus(aja::AjaChannel::Channel1)->framesDropped;
            };
            const uint64_t droppedAtConfigure = cardDropped();
            const auto writeSlot = [&](int slot) {
                sink_->waitForNextFrameTime();
                return sink_->writeFrame(pictures[size_t(slot % 2)].get(), nullptr, 0);
            };
            for (int slot = 0; slot < kGoodSlots; ++slot) ASSERT_TRUE(writeSlot(slot)) << slot;
            log::Recorder recorder;
            const uint64_t refusedBefore = card().failedTransferCount();
            card().failTransfers(c.failing);
            const uint64_t failingFrom = interrupts();
            std::optional<uint64_t> notReadyAt;
            uint64_t lastWriteFrom = 0;
            for (int slot = kGoodSlots; slot < kSlots; ++slot) {
                lastWriteFrom = interrupts();
                writeSlot(slot);
                if (!notReadyAt && !sink_->isReady()) notReadyAt = interrupts();
            }
            // The sink read the card's count at its last write; the card counts on by at
            // most one a slot.
            const uint64_t repeated = cardDropped() - droppedAtConfigure;
            const uint64_t refused = card().failedTransferCount() - refusedBefore;
            const uint64_t slotsSinceLastWrite = interrupts() - lastWriteFrom;
            EXPECT_GE(sink_->framesDropped(), refused) << "every refused frame counts";
            EXPECT_LE(sink_->framesDropped(), std::max(refused, repeated)) << "a slot repeated for one counts with it";
            EXPECT_GE(sink_->framesDropped() + slotsSinceLastWrite, repeated);
            const auto errors = [&] {
                int count = 0;
                for (const std::string& line : recorder.linesTagged("[AJA-SINK]"))
                    count += line.rfind("[AJA-SINK] ERROR: ", 0) == 0 ? 1 : 0;
                return count;
            };
            if (!c.stalls) {
                EXPECT_FALSE(notReadyAt);
                EXPECT_GT(sink_->framesDropped(), 0u) << "the ring ran dry";
                EXPECT_EQ(sink_->totalFramesWritten(), uint64_t(kSlots - 3));
                EXPECT_EQ(sink_->lastError(), "");
                EXPECT_EQ(errors(), 0);
                return;
            }
            ASSERT_TRUE(notReadyAt) << "still ready after " << kSlots - kGoodSlots << " refused frames";
            EXPECT_GE(*notReadyAt - failingFrom, 12u) << "reported before half a second of the card's clock";
            EXPECT_LE(*notReadyAt - failingFrom, 25u) << "not reported within a second of the card's clock";
            EXPECT_GE(sink_->framesDropped(), 12u) << "a repeat at every slot once the ring ran dry";
            EXPECT_EQ(sink_->totalFramesWritten(), uint64_t(kGoodSlots));
            EXPECT_TRUE(sink_->isStalled());
            EXPECT_EQ(sink_->lastError(), stalledText);
            EXPECT_EQ(errors(), 1) << "the stall is logged once";
            EXPECT_EQ(recorder.linesTagged("[AJA-SINK]").front(), "[AJA-SINK] AutoCirculateTransfer failed");

            card().failTransfers(0);
            sink_->waitForNextFrameTime();
            ASSERT_TRUE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
            EXPECT_TRUE(sink_->isReady()) << "ready again at the first frame the card takes";
            EXPECT_FALSE(sink_->isStalled());
            EXPECT_EQ(sink_->lastError(), "");
            EXPECT_TRUE(recorder.contains("[AJA-SINK] the card takes frames again"));
        });
    }
}

TEST_F(AjaSinkOutput, IdleFramesGoAtTheCardsRateWithSilenceInItsChannelCount) {
    // Judged on the card's own clock, in a run where the machine held the idle writer back
    // less than half a frame: a longer stall, with the wake after an interrupt and the
    // write's own time, makes it miss the next interrupt however right it is.
    orvelo::test::judgeWhileMachineKeepsTime(20ms, [&](const orvelo::test::SchedulingJitterProbe&) {
        struct Case {
            int width;
            uint32_t bytesPerSampleFrame;
        };
        constexpr size_t kIdleFrames = 25;
        for (const Case& c : {Case{1920, 64}, Case{2048, 32}}) {
            SCOPED_TRACE(c.width);
            attach();
            configure(c.width, 25.0);
            sink_->setNextFrameAnalogLTC(9, 8, 7, 6, false);
            for (size_t frame = 0; frame < kIdleFrames; ++frame) {
                sink_->waitForNextFrameTime();
                sink_->writeIdleFrame();
            }
            const auto recorded = records();
            ASSERT_EQ(recorded.size(), kIdleFrames);
            // One frame in each of the card's vertical interrupts: none missed, none twice.
            for (size_t index = 1; index < recorded.size(); ++index)
                EXPECT_EQ(recorded[index].verticalInterrupt, recorded[index - 1].verticalInterrupt + 1)
                    << "idle frame " << index;
            for (const auto& r : recorded) {
                EXPECT_EQ(r.audioBytes, kSampleFrames25 * c.bytesPerSampleFrame);
                EXPECT_TRUE(r.audioSilent);
                EXPECT_FALSE(r.rp188.isValid()) << "idle frames carry no SDI timecode";
                EXPECT_EQ(aja::readRp188(r.ltc1, aja::AjaTimecodeFormat::Fps25), (aja::AjaTimecode{9, 8, 7, 6, false}));
            }
            EXPECT_EQ(sink_->observedFPS(), 0.0) << "idle frames are not measured";
            EXPECT_EQ(sink_->framesDropped(), 0u);
            EXPECT_EQ(sink_->totalFramesWritten(), 0u);
            sink_->shutdown();
        }
    });
}

TEST_F(AjaSinkOutput, TheIdlePictureFollowsItsSettersAndIsRenderedOncePerChange) {
    attach();
    configure(1920, 25.0);
    const std::string red =
        test::testMediaPath({"red-64x48.png", {"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"}});
    ASSERT_FALSE(red.empty());
    log::Recorder recorder;
    auto idleCrc = [&] {
        EXPECT_TRUE(sink_->writeIdleFrame());
        return records().back().videoCrc;
    };
    auto rebuilds = [&] { return recorder.linesTagged("[AJA-SINK]").size(); };

    const uint32_t black = idleCrc();
    EXPECT_TRUE(recorder.contains("[AJA-SINK] idle buffer rebuilt: black, 5529600 bytes"));
    sink_->setIdleContent(DeviceIdleKind::Text, "Back soon");
    const uint32_t logo = idleCrc();
    EXPECT_NE(logo, black);
    sink_->setIdleContent(DeviceIdleKind::Text, "Back later");  // the text is kept, the picture stays the logo
    EXPECT_EQ(idleCrc(), logo);
    sink_->setIdleImagePath(red);  // kind is text: no rebuild
    const size_t before = rebuilds();
    EXPECT_EQ(idleCrc(), logo);
    EXPECT_EQ(rebuilds(), before);

    sink_->setHoldImage(red);
    const uint32_t hold = idleCrc();
    EXPECT_NE(hold, logo);
    const size_t afterHold = rebuilds();
    sink_->setHoldImage(red);  // the same hold image again does not rebuild
    EXPECT_EQ(idleCrc(), hold);
    EXPECT_EQ(rebuilds(), afterHold);
    sink_->clearHoldImage();
    EXPECT_EQ(idleCrc(), logo);

    sink_->setIdleContent(DeviceIdleKind::Image, "");
    EXPECT_EQ(idleCrc(), hold) << "the image fitted as the hold image was";
    EXPECT_TRUE(recorder.contains("[AJA-SINK] idle buffer rebuilt: image, 5529600 bytes"));
}

TEST_F(AjaSinkOutput, DropsAreReportedOnceThroughTheSuppressWindow) {
    attach();
    configure(1920, 25.0);
    const auto pictures = bandedPictures(1920, 1, 1920);
    ASSERT_EQ(pictures.size(), 1u);
    // Frames flow, then the writer stalls for about ten frames: the card repeats its last.
    // A busy machine can stretch the stall; the frames it spans are counted from its length.
    std::chrono::steady_clock::duration stalled{};
    auto stallAndWrite = [&] {
        ASSERT_TRUE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
        const auto began = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_TRUE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
        stalled = std::chrono::steady_clock::now() - began;
    };
    stallAndWrite();
    const uint64_t reported = sink_->framesDropped();
    const auto framesSpanned = uint64_t(stalled / std::chrono::milliseconds(40));
    EXPECT_GE(reported, 5u);
    EXPECT_LE(reported, framesSpanned + 2) << "at most the frames the stall spanned";

    sink_->resetDropBaseline();
    EXPECT_EQ(sink_->framesDropped(), 0u);
    sink_->suppressDropReportingForFrames(2);
    stallAndWrite();
    EXPECT_EQ(sink_->framesDropped(), 0u) << "suppressed";
    ASSERT_TRUE(sink_->writeFrame(pictures[0].get(), nullptr, 0));
    EXPECT_EQ(sink_->framesDropped(), 0u) << "counting starts from the card's count at the last suppressed frame";
}

// Windows of two seconds: the first after a configure is logged as the reference, a
// window with failed transfers as slow, the next good one as back to normal, and a
// healthy output after that stays quiet.
TEST_F(AjaSinkOutput, TheIoWindowsLogTheReferenceSlowAndBackToNormalOnly) {
    attach();
    configure(1920, 50.0);
    log::Recorder recorder;
    auto windowLabels = [&] {
        std::vector<std::string> labels;
        for (const std::string& line : recorder.linesTagged("[AJA-IO]"))
            labels.push_back(line.substr(9, line.find(':') - 9));
        return labels;
    };
    runIdle(std::chrono::milliseconds(2100));
    ASSERT_EQ(windowLabels(), std::vector<std::string>{"reference"});
    const std::string reference = recorder.linesTagged("[AJA-IO]")[0];
    EXPECT_NE(reference.find("fmt=23 50.00 fps"), std::string::npos) << reference;
    EXPECT_NE(reference.find("failed 0"), std::string::npos) << reference;
    EXPECT_NE(reference.find("ring="), std::string::npos) << reference;

    card().failTransfers(3);
    runIdle(std::chrono::milliseconds(2000));
    runIdle(std::chrono::milliseconds(2000));
    runIdle(std::chrono::milliseconds(2000));
    EXPECT_EQ(windowLabels(), (std::vector<std::string>{"reference", "SLOW", "back to normal"}));
}

// Without a card clock to wait on (before a configure, or with the card gone) the waits
// are paced in software at the output's rate, never returning at once.
TEST_F(AjaSinkOutput, WithoutTheCardsClockTheWaitsArePacedInSoftware) {
    struct Case {
        const char* name;
        double configuredFps;  // 0 = not configured
        bool unplug;
        double intervalMs;
    };
    const Case cases[] = {
        {"before a configure: 30 frames a second", 0, false, 1000.0 / 30},
        {"configured at 25, card gone", 25.0, true, 40.0},
        {"configured at 25, card there", 25.0, false, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attach();
        if (c.configuredFps > 0) configure(1920, c.configuredFps);
        if (c.unplug) card().setPluggedIn(false);
        sink_->waitForNextFrameTime();
        const auto start = Clock::now();
        for (int i = 0; i < 6; ++i) sink_->waitForNextFrameTime();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        EXPECT_GE(ms, 5.5 * c.intervalMs);
        EXPECT_LT(ms, 6 * c.intervalMs + 60);
    }
}

TEST_F(AjaSinkOutput, TheGenlockTextsNameTheReference) {
    struct Case {
        const char* cardJson;
        const char* status;
        double rate;
    };
    const Case cases[] = {
        {R"({"reference": "1080p25"})", "Locked: External @ 1080p25", 25.0},
        {"{}", "Freerun (no genlock)", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cardJson);
        attach(c.cardJson);
        configure(1920, 25.0);
        EXPECT_EQ(sink_->genlockStatus(), c.status);
        EXPECT_EQ(sink_->genlockFramerate(), c.rate);
        sink_->shutdown();
        EXPECT_EQ(sink_->genlockStatus(), "\u2014");
    }
}

}  // namespace
}  // namespace orvelo::engine
