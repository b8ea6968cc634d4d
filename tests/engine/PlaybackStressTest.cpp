// Transport from one thread against the decoder and emit threads: seeks, pauses,
// rates, buffer depths and loads while playing, in a fixed pseudo-random order. Run
// under ThreadSanitizer by `scripts/test --tsan`.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "PlaybackTestSupport.h"
#include "engine/media/ReaderFaults.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

using namespace std::chrono_literals;

// Every fatal assertion stands before the drain thread starts: one that failed later would return
// with the thread still joinable, and its destructor would terminate the whole test program.
TEST(PlaybackStress, TransportAgainstRunningThreadsStaysConsistent) {
    const std::string first = test::testMediaPath(test::frameNumberedClip("25", 10));
    const std::string second = test::testMediaPath(test::frameNumberedClip("30000/1001", 2));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    auto recorded = test::loadWithRecordingSink(first);
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;
    std::thread previewDrain;
    std::atomic<bool> draining{true};
    // The on-screen preview drains at its own pace on its own thread.
    previewDrain = std::thread([&] {
        // The drain hands over references along with the pictures, so every moved picture and the
        // current one must be released here or they would leak.
        PixelBuffer* pictures[8];
        while (draining) {
            PixelBuffer* current = nullptr;
            const int moved = player.drainPreviewFrames(pictures, 8, &current, nullptr);
            for (int i = 0; i < moved; ++i) pictures[i]->release();
            if (current != nullptr) current->release();
            std::this_thread::sleep_for(4ms);
        }
    });

    // The constant seed gives the same operations on every run; only how they interleave with the
    // player's threads differs.
    std::mt19937 random(20261212);
    for (int operation = 0; operation < 400; ++operation) {
        switch (random() % 9) {
        case 0: player.play(); break;
        case 1: player.pause(); break;
        // Targets run from -20 to 279 while the long clip has frames 0 to 249, so some seeks fall
        // before the start and some past the end. The cast comes before the subtraction because
        // the generator's result is unsigned and would wrap instead of going negative.
        case 2: player.seekToFrame(int64_t(random() % 300) - 20); break;
        // Tenths of a second from 0.0 to 11.9, again reaching past a ten-second clip.
        case 3: player.seekToTime(double(random() % 120) / 10.0); break;
        case 4: player.setPlaybackRate(1 + int(random() % 4)); break;
        case 5: player.setRamBufferDepth(2 + int(random() % 20)); break;
        case 6: player.setLooping(random() % 2 == 0); break;
        case 7: player.loadVideoFile(random() % 2 == 0 ? first : second); break;
        case 8: player.stop(); break;
        }
        // Between 0 and 14 ms: some operations follow at once, while others leave the threads time
        // to decode and emit.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
    }
    player.stop();
    draining = false;
    // The drain thread uses the player by reference, so it must have ended before the player is
    // destroyed at the end of the test.
    previewDrain.join();

    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.parts().run.emitActive());
    EXPECT_FALSE(player.parts().run.decoderActive());
    for (const test::RecordedFrame& frame : recorded.log->framesSnapshot()) ASSERT_GE(frame.frameNumber, 0);
}

// Seeks and loads while the readers now and then refuse to start, fail, come up empty
// or stall a little: recoveries, retries and escalations run against the transport.
// A stopped seek that succeeds shows the frame the counter reports.
TEST(PlaybackStress, SeeksAndLoadsAgainstInjectedRefusals) {
    const std::string first = test::testMediaPath(test::frameNumberedClip("25", 10));
    const std::string second = test::testMediaPath(test::frameNumberedClip("25", 2));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    auto recorded = test::loadWithRecordingSink(first);
    ASSERT_TRUE(recorded.player);
    VideoFilePlayer& player = *recorded.player;

    // Installed after the first load, which therefore meets no faults. The lambda owns a generator
    // apart from the one choosing operations, so the number of reader calls can't shift the order
    // of the transport.
    ScopedReaderFaults faults([random = std::mt19937(7)](const ReaderCallSite& site) mutable -> ReaderFaultAction {
        const unsigned roll = random() % 1000;
        switch (site.call) {
        case ReaderCall::Open: return roll < 30 ? ReaderFaultAction{ReaderFault::Stall, 15ms} : ReaderFaultAction{};
        case ReaderCall::Start: return roll < 150 ? ReaderFaultAction{ReaderFault::Refuse} : ReaderFaultAction{};
        // The limits add up over one roll of 0 to 999: 0 to 9 fails, 10 to 19 refuses, 20 to 24
        // stalls, and the rest read normally.
        case ReaderCall::Read:
            if (roll < 10) return {ReaderFault::Fail};
            if (roll < 20) return {ReaderFault::Refuse};
            if (roll < 25) return {ReaderFault::Stall, 20ms};
            return {};
        }
        return {};
    });
    std::mt19937 random(20261213);
    for (int operation = 0; operation < 200; ++operation) {
        switch (random() % 6) {
        case 0: player.play(); break;
        case 1: player.pause(); break;
        case 2: {
            // Only a seek from standstill is compared, since a running emit thread could write
            // more frames between the seek and the check.
            const bool stopped = !player.isPlaying() && !player.parts().run.emitActive();
            const size_t before = test::writtenCount(*recorded.log);
            const bool sought = player.seekToFrame(int64_t(random() % 260));
            // The count must have grown, or back() would show a frame from before the seek, or
            // read an empty list.
            if (stopped && sought && test::writtenCount(*recorded.log) > before) {
                EXPECT_EQ(test::writtenFrameNumbers(*recorded.log).back(), player.getCurrentFrameNumber());
            }
            break;
        }
        case 3: player.seekToTime(double(random() % 100) / 10.0); break;
        case 4: player.loadVideoFile(random() % 2 == 0 ? first : second); break;
        case 5: player.stop(); break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
    }
    player.stop();
    EXPECT_FALSE(player.parts().run.emitActive());
    EXPECT_FALSE(player.parts().run.decoderActive());
    // Without a single injected fault the test would pass having tried nothing.
    EXPECT_GT(faults.faultsGiven(), 0);
    for (const test::RecordedFrame& frame : recorded.log->framesSnapshot()) ASSERT_GE(frame.frameNumber, 0);
}

}  // namespace
}  // namespace orvelo::engine
