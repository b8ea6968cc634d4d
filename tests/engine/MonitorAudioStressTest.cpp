#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "DrivenMonitorOutput.h"
#include "MonitorSignal.h"
#include "engine/audio/MonitorAudio.h"

namespace orvelo::engine {
namespace {

using test::DrivenMonitorDevice;

// The device's thread may still be inside a buffer when the device is closed, and the
// emit thread inside a push when the monitor turns off: a rebuild of the ring (and of the
// resampler, at another stream rate) must wait for both, or they write into freed storage
// (which the sanitizers report).
TEST(MonitorAudioStress, RebuildingTheRingWhilePushesAndBuffersRunKeepsItIntact) {
    auto device = std::make_shared<DrivenMonitorDevice>();
    MonitorAudio monitor;
    monitor.useOutputFactory(device->factory());
    monitor.setMonitorAudio(true, "");
    monitor.waitUntilApplied();

    std::atomic<bool> stop{false};
    std::atomic<int64_t> pushes{0};
    std::atomic<int64_t> buffers{0};
    std::atomic<int64_t> outOfRange{0};
    std::thread emit([&] {
        const std::vector<int32_t> block = test::monitorBlock(0, 1920, MonitorAudio::kMaxLanes);
        for (int lanes = 1; !stop.load(); lanes = lanes % MonitorAudio::kMaxLanes + 1) {
            monitor.push(block.data(), 1920 * size_t(lanes) * sizeof(int32_t), lanes);
            ++pushes;
        }
    });
    std::thread callback([&] {
        std::vector<float> out(1024 * MonitorAudio::kMaxLanes);
        while (!stop.load()) {
            std::fill(out.begin(), out.end(), 0.0F);
            device->pullInto(out.data(), 1024);
            // The signal is positive and below full scale, whatever gain a fade gives it;
            // resampled, it rings a little past its jumps.
            for (float sample : out)
                if (!(sample > -0.5F && sample < 1.5F)) ++outOfRange;
            ++buffers;
        }
    });

    for (int round = 0; round < 300; ++round) {
        monitor.setRouting(nullptr, 1 + round % MonitorAudio::kMaxLanes);
        if (round % 7 == 0) {
            monitor.setMonitorAudio(false, "");
            monitor.setMonitorAudio(true, "");
        }
        if (round % 5 == 0) monitor.markFlush();
        monitor.setSampleRate(round % 3 == 0 ? 44100 : 0);
        monitor.setDelayMs((round % 3) * 100);
        // Each round's reconfiguration runs while the two threads do.
        monitor.waitUntilApplied();
    }
    stop = true;
    emit.join();
    callback.join();

    EXPECT_GT(pushes.load(), 0);
    EXPECT_GT(buffers.load(), 0);
    EXPECT_EQ(outOfRange.load(), 0);
}

}  // namespace
}  // namespace orvelo::engine
