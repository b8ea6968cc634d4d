// The output meter between the writer thread that feeds it a card's status after every
// frame and the main thread that reads it and arms its windows meanwhile, as the engine
// does every 0.2 s and at every play start.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/output/aja/AjaOutputMeter.h"

namespace orvelo::engine {
namespace {

using devices::aja::AjaAutoCirculateState;
using devices::aja::AjaAutoCirculateStatus;

TEST(AjaOutputMeterThreads, ArmingWhileTheWriterFeedsItKeepsEveryReadingSane) {
    AjaOutputMeter meter;
    constexpr uint64_t kFrames = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        AjaAutoCirculateStatus status;
        status.state = AjaAutoCirculateState::Running;
        status.startFrame = 0;
        status.endFrame = 14;
        for (uint64_t frame = 1; frame <= kFrames; ++frame) {
            const double now = 100.0 + double(frame) * 0.02;
            status.framesProcessed = frame;
            status.framesDropped = frame / 100;
            status.bufferLevel = uint32_t(frame % 14);
            meter.recordFramePaced(now);
            meter.noteFrameStatus(status, now);
        }
        done = true;
    });
    while (!done) {
        meter.suppressDropReportingForFrames(3);
        meter.armFpsWarmupFrames(2);
        EXPECT_LE(meter.framesDropped(), kFrames / 100);
        EXPECT_GE(meter.observedFps(), 0.0);
        EXPECT_LE(meter.observedFps(), 51.0);
        EXPECT_GE(meter.smoothness(), 0.0);
        EXPECT_LE(meter.smoothness(), 1.0);
        EXPECT_LT(meter.bufferLevel(), 15);
        std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(meter.totalFramesWritten(), kFrames);
}

}  // namespace
}  // namespace orvelo::engine
