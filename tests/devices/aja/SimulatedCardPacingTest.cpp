// AutoCirculate on the simulated card: a ring of 15 card frames that the card empties
// at the format's rate by its own clock, the output's vertical interrupts, drops, and the
// frames a flush withdrew.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "SimulatedCardSetup.h"
#include "devices/aja/CardClock.h"

namespace orvelo::devices::aja {
namespace {

using test::kChannel;
using test::kRingEnd;
using test::kRingStart;

const uint32_t k1080p50FrameBytes = videoWriteSize(AjaVideoFormat::F1080p5000A, AjaPixelFormat::YCbCr10);

// Channel 1 at the format with its ring set up but not started, so nothing is shown yet.
void setUpRing(AjaCard& card, AjaVideoFormat format) {
    ASSERT_TRUE(card.setVideoFormat({kChannel}, format));
    ASSERT_TRUE(card.subscribeOutputVerticalEvent(kChannel));
    ASSERT_TRUE(card.autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, kAutoCirculateWithRp188, 1,
                                                kRingStart, kRingEnd));
}

TEST(SimulatedCardPacing, TheRingTakesFourteenFramesBesideTheOneOnTheOutput) {
    const auto card = test::simulatedCard();
    setUpRing(*card, AjaVideoFormat::F1080p5000A);
    for (int frame = 0; frame < 14; ++frame) EXPECT_TRUE(test::transferBlank(*card, k1080p50FrameBytes)) << frame;
    EXPECT_FALSE(test::transferBlank(*card, k1080p50FrameBytes));
    const auto status = card->autoCirculateStatus(kChannel);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, AjaAutoCirculateState::Initializing);
    EXPECT_EQ(status->endFrame - status->startFrame + 1, 15);
    EXPECT_EQ(status->bufferLevel, 14u);
    EXPECT_EQ(status->framesProcessed, 0u);
    EXPECT_EQ(card->failedTransferCount(), 1u);
    // Each transfer filled the next card frame of the ring.
    const auto records = card->transfers();
    ASSERT_EQ(records.size(), 14u);
    for (size_t at = 0; at < records.size(); ++at) {
        EXPECT_EQ(records[at].sequence, at);
        EXPECT_EQ(records[at].cardFrame, int32_t(at));
    }
}

// One rate of the table below: the card shows one queued frame at each interrupt of its
// format, one frame period apart.
void checkPacing(AjaVideoFormat format) {
    const double periodMs = 1000.0 / framesPerSecond(frameRateOf(format));
    const auto card = test::simulatedCard();
    setUpRing(*card, format);
    for (int frame = 0; frame < 14; ++frame) ASSERT_TRUE(test::transferBlank(*card, k1080p50FrameBytes));
    ASSERT_TRUE(card->waitForOutputVerticalInterrupt(kChannel));
    ASSERT_TRUE(card->autoCirculateStart(kChannel));
    const uint64_t firstInterrupt = *card->outputVerticalInterruptCount(kChannel);
    const auto started = std::chrono::steady_clock::now();
    constexpr int kWaits = 8;
    for (int wait = 0; wait < kWaits; ++wait) ASSERT_TRUE(card->waitForOutputFieldId(0, kChannel));
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const uint64_t interrupts = *card->outputVerticalInterruptCount(kChannel) - firstInterrupt;
    const auto status = card->autoCirculateStatus(kChannel);
    ASSERT_TRUE(status);

    // Each wait ends at an interrupt (a busy machine may sleep through one).
    EXPECT_GE(interrupts, uint64_t(kWaits));
    EXPECT_NEAR(elapsedMs / periodMs, double(interrupts), 1.5);
    EXPECT_EQ(status->state, AjaAutoCirculateState::Running);
    EXPECT_EQ(status->framesProcessed, interrupts);
    EXPECT_EQ(status->bufferLevel, 14u - interrupts);
    EXPECT_EQ(status->activeFrame, int32_t(interrupts) - 1);
    EXPECT_EQ(status->framesDropped, 0u);
}

TEST(SimulatedCardPacing, TheCardShowsOneFramePerVerticalInterruptOfItsFormat) {
    for (const AjaVideoFormat format : {AjaVideoFormat::F1080p2398, AjaVideoFormat::F1080p2500,
                                        AjaVideoFormat::F1080p5000A, AjaVideoFormat::F1080p5994A}) {
        SCOPED_TRACE(videoFormatName(format));
        checkPacing(format);
    }
}

TEST(SimulatedCardPacing, AnInterruptWithoutANewFrameIsADropOnceFramesFlow) {
    const auto card = test::simulatedCard();
    setUpRing(*card, AjaVideoFormat::F1080p6000A);
    ASSERT_TRUE(card->autoCirculateStart(kChannel));
    for (int wait = 0; wait < 3; ++wait) ASSERT_TRUE(card->waitForOutputVerticalInterrupt(kChannel));
    EXPECT_EQ(card->autoCirculateStatus(kChannel)->framesDropped, 0u) << "nothing was sent yet";

    ASSERT_TRUE(test::transferBlank(*card, k1080p50FrameBytes));
    // Shown at the first interrupt after it arrived; a busy machine may pass an interrupt
    // between a wait's end and the next read, so the moments are taken from the card.
    const uint64_t shownAt = card->transfers().back().verticalInterrupt + 1;
    for (int wait = 0; wait < 5; ++wait) ASSERT_TRUE(card->waitForOutputVerticalInterrupt(kChannel));
    uint64_t now = 0;
    auto status = card->autoCirculateStatus(kChannel);
    do {
        now = *card->outputVerticalInterruptCount(kChannel);
        status = card->autoCirculateStatus(kChannel);
    } while (*card->outputVerticalInterruptCount(kChannel) != now);
    ASSERT_TRUE(status);
    const uint64_t emptyInterrupts = now - shownAt;
    EXPECT_GE(emptyInterrupts, 4u);
    EXPECT_EQ(status->framesProcessed, 1u);
    EXPECT_EQ(status->framesDropped, emptyInterrupts);
    EXPECT_EQ(status->bufferLevel, 0u);
}

TEST(SimulatedCardPacing, FlushStopAndWaitsRefuseWhatTheCardCannotDo) {
    const auto card = test::simulatedCard();
    EXPECT_FALSE(card->waitForOutputVerticalInterrupt(kChannel)) << "no format yet";
    EXPECT_FALSE(card->autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, 0, 1, 0, 14));
    ASSERT_TRUE(card->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2500));
    EXPECT_FALSE(card->waitForOutputVerticalInterrupt(kChannel)) << "not subscribed";
    EXPECT_FALSE(test::transferBlank(*card, k1080p50FrameBytes)) << "no ring";
    struct Ring {
        uint32_t frameCount;
        int32_t start;
        int32_t end;
        int32_t size;  // 0 = refused
    };
    for (const Ring& ring :
         {Ring{0, 14, 0, 0}, Ring{0, 3, 3, 0}, Ring{0, -1, 5, 0}, Ring{0, 100, 200, 0}, Ring{0, 20, 29, 10},
          Ring{5, 7, 0, 5}, Ring{200, 0, 0, 0}, Ring{0xFFFFFFFFu, 10, 0, 0}, Ring{5, 0x7FFFFFFF, 0, 0}}) {
        const bool made = card->autoCirculateInitForOutput(kChannel, ring.frameCount, AjaAudioSystem::System1, 0, 1,
                                                           ring.start, ring.end);
        EXPECT_EQ(made, ring.size > 0) << ring.frameCount << " " << ring.start << ".." << ring.end;
        const auto status = card->autoCirculateStatus(kChannel);
        if (made) {
            EXPECT_EQ(status->endFrame - status->startFrame + 1, ring.size);
        }
        ASSERT_TRUE(card->autoCirculateStop(kChannel, true));
    }
    setUpRing(*card, AjaVideoFormat::F1080p2500);
    EXPECT_FALSE(card->waitForOutputFieldId(1, kChannel)) << "progressive output has no second field";

    const size_t before = card->transfers().size();
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(test::transferBlank(*card, k1080p50FrameBytes));
    ASSERT_TRUE(card->autoCirculateFlush(kChannel, false));
    EXPECT_EQ(card->autoCirculateStatus(kChannel)->bufferLevel, 0u);
    // The record tells the frames the flush withdrew from those given after it.
    ASSERT_TRUE(test::transferBlank(*card, k1080p50FrameBytes));
    std::vector<bool> flushed;
    for (size_t index = before; index < card->transfers().size(); ++index)
        flushed.push_back(card->transfers()[index].flushed);
    EXPECT_EQ(flushed, (std::vector<bool>{true, true, true, true, true, false}));
    ASSERT_TRUE(card->autoCirculateFlush(kChannel, false));

    ASSERT_TRUE(card->autoCirculateStart(kChannel));
    EXPECT_FALSE(card->autoCirculateInitForOutput(kChannel, 0, AjaAudioSystem::System1, 0, 1, 0, 14))
        << "running rings are stopped first";
    ASSERT_TRUE(card->autoCirculateStop(kChannel, true));
    EXPECT_EQ(card->autoCirculateStatus(kChannel)->state, AjaAutoCirculateState::Disabled);
    EXPECT_FALSE(test::transferBlank(*card, k1080p50FrameBytes));
    // Stopping a channel that never ran is harmless, as a clean-up of every channel needs.
    EXPECT_TRUE(card->autoCirculateStop(AjaChannel::Channel4, true));
}

TEST(SimulatedCardPacing, TheInterruptCountGoesOnAcrossAFormatChange) {
    const auto card = test::simulatedCard();
    ASSERT_TRUE(card->setVideoFormat({kChannel}, AjaVideoFormat::F1080p6000A));
    ASSERT_TRUE(card->subscribeOutputVerticalEvent(kChannel));
    for (int wait = 0; wait < 3; ++wait) ASSERT_TRUE(card->waitForOutputVerticalInterrupt(kChannel));
    const uint64_t before = *card->outputVerticalInterruptCount(kChannel);
    EXPECT_GE(before, 3u);
    ASSERT_TRUE(card->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2398));
    const uint64_t after = *card->outputVerticalInterruptCount(kChannel);
    EXPECT_GE(after, before);
    EXPECT_LE(after, before + 1);
    ASSERT_TRUE(card->waitForOutputVerticalInterrupt(kChannel));
    EXPECT_GT(*card->outputVerticalInterruptCount(kChannel), after);
}

// Two cards whose outputs were set up half a frame apart: locked to a reference, their
// interrupts fall together (one count difference at every instant, as two outputs on one
// house sync); running free, each keeps the phase it was set up with.
TEST(SimulatedCardPacing, OutputsLockedToTheReferenceShareItsPhase) {
    const struct {
        const char* name;
        const char* cardJson;
        AjaReferenceSource source;
        bool locked;
    } cases[] = {
        {"locked to the reference", R"({"reference": "1080p25"})", AjaReferenceSource::External, true},
        {"reference chosen without a signal", "{}", AjaReferenceSource::External, false},
        {"running free beside a reference", R"({"reference": "1080p25"})", AjaReferenceSource::FreeRun, false},
    };
    constexpr int64_t kPeriodNs = 40'000'000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = test::simulatedCard(c.cardJson);
        const auto second = test::simulatedCard(c.cardJson);
        const int64_t firstSetUp = cardClockNowNs();
        ASSERT_TRUE(first->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2500));
        std::this_thread::sleep_for(std::chrono::nanoseconds(kPeriodNs / 2));
        const int64_t secondSetUp = cardClockNowNs();
        ASSERT_TRUE(second->setVideoFormat({kChannel}, AjaVideoFormat::F1080p2500));
        ASSERT_TRUE(first->setReference(c.source));
        ASSERT_TRUE(second->setReference(c.source));

        // The count differences seen over five frames, each read between two equal reads of
        // the first card so that no interrupt of it fell between.
        std::set<int64_t> differences;
        const int64_t until = cardClockNowNs() + 5 * kPeriodNs;
        while (cardClockNowNs() < until) {
            const uint64_t before = *first->outputVerticalInterruptCount(kChannel);
            const uint64_t other = *second->outputVerticalInterruptCount(kChannel);
            if (*first->outputVerticalInterruptCount(kChannel) == before)
                differences.insert(int64_t(before) - int64_t(other));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (c.locked) {
            EXPECT_EQ(differences.size(), 1u);
            continue;
        }
        // Free outputs differ by about half a frame: judged when the set-ups were that far apart.
        const int64_t phase = (secondSetUp - firstSetUp) % kPeriodNs;
        if (phase > kPeriodNs / 8 && phase < kPeriodNs * 7 / 8) {
            EXPECT_EQ(differences.size(), 2u);
        }
    }
}

// The emit thread's pattern (wait for the field, transfer) beside the main thread's status
// polls and a test reading the records, as the sink runs them.
TEST(SimulatedCardThreads, AWriterAndPollersShareTheCard) {
    const auto card = test::simulatedCard();
    ASSERT_TRUE(test::startOutput(*card, AjaVideoFormat::F1080p6000A));
    constexpr int kFrames = 45;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            card->waitForOutputFieldId(0, kChannel);
            // One frame ahead, so a late wake-up does not leave the ring empty.
            test::transferBlank(*card, k1080p50FrameBytes);
            if (frame == 0) test::transferBlank(*card, k1080p50FrameBytes);
        }
        writing = false;
    });
    uint64_t polls = 0;
    while (writing) {
        const auto status = card->autoCirculateStatus(kChannel);
        ASSERT_TRUE(status);
        EXPECT_LE(status->bufferLevel, 14u);
        (void)card->transfers().size();
        (void)card->outputVerticalInterruptCount(kChannel);
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    writer.join();
    EXPECT_GT(polls, 0u);
    const auto records = card->transfers();
    ASSERT_EQ(records.size(), size_t(kFrames + 1));
    for (size_t at = 0; at < records.size(); ++at) EXPECT_EQ(records[at].cardFrame, int32_t(at % 15));
}

}  // namespace
}  // namespace orvelo::devices::aja
