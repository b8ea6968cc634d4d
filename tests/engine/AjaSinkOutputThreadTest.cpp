// The AJA sink as the engine's threads meet it: the idle thread waits and writes idle
// frames without the engine's sink mutex while the main thread, holding it, changes the
// idle and hold pictures, sets timecodes and arms the drop windows, and polls the status.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "AjaSinkRig.h"
#include "TestMedia.h"

namespace orvelo::engine {
namespace {

TEST(AjaSinkOutputThreads, IdleFramesFlowWhileTheMainThreadChangesPicturesAndPolls) {
    test::AjaSinkRig rig;
    auto sink = rig.makeSink();
    ASSERT_TRUE(sink->initialize()) << sink->lastError();
    ASSERT_TRUE(sink->configure({1920, 1080, 50.0, false})) << sink->lastError();
    const std::string red =
        test::testMediaPath({"red-64x48.png", {"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1"}});
    ASSERT_FALSE(red.empty());

    std::mutex sinkMutex;  // the engine's, which the idle thread does not take
    std::atomic<bool> stop{false};
    std::atomic<int> idleFrames{0};
    std::thread idle([&] {
        while (!stop) {
            sink->waitForNextFrameTime();
            if (sink->writeIdleFrame()) ++idleFrames;
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        {
            std::lock_guard lock(sinkMutex);
            switch (round % 4) {
            case 0: sink->setIdleContent(DeviceIdleKind::Text, "round " + std::to_string(round)); break;
            case 1: sink->setHoldImage(red); break;
            case 2: sink->clearHoldImage(); break;
            case 3: sink->setIdleContent(DeviceIdleKind::Black, ""); break;
            }
            sink->setNextFrameAnalogLTC(1, 0, round % 60, 0, false);
            sink->suppressDropReportingForFrames(2);
        }
        EXPECT_LE(sink->deviceBufferLevel(), 15);
        EXPECT_EQ(sink->framesDropped(), 0u);
        EXPECT_GE(sink->observedSmoothness(), 0.0);
        EXPECT_EQ(sink->genlockStatus(), "Freerun (no genlock)");
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    stop = true;
    idle.join();
    // Each change renders the picture anew at 1080p (slowly under a sanitizer), so only
    // some of the 75 frame slots get a frame; what matters is that frames keep going out.
    EXPECT_GE(idleFrames.load(), 2);
    EXPECT_EQ(rig.card().transfers().size(), size_t(idleFrames.load()));
}

}  // namespace
}  // namespace orvelo::engine
