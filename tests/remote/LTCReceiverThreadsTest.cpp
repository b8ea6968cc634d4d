// The receiver while its input thread runs: reconfiguring and stopping never meet a block
// in progress (run under ThreadSanitizer too).

#include "ReceiverWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvelo {
namespace {

using test::kStereoInput;
using test::ReceiverWorld;

// The main thread changes device, channel and switch while another thread keeps delivering blocks.
// The expectations are loose on purpose: what counts is that the two can overlap at any moment.
TEST(LTCReceiverThreads, StopsAndRestartsWhileBlocksArriveFromAnotherThread) {
    ReceiverWorld world;
    world.listenTo(kStereoInput);
    const test::LtcSignal signal = test::encodeLtc({30, false}, 48000, {5, 0, 0, 0}, 60);
    const std::vector<float> interleaved = test::interleave(signal.samples, 0, int(signal.samples.size()), 2, 0);

    std::atomic<bool> done{false};
    std::atomic<int> delivered{0};
    std::thread input([&] {
        const int total = int(signal.samples.size());
        // The remainder keeps `first` below total - 512, so a block of 512 stays inside the
        // buffer. Blocks refused between captures are not counted.
        for (int first = 0; !done.load(); first = (first + 512) % (total - 512))
            if (world.inputs.deliver(interleaved.data() + std::size_t(first) * 2, 512)) ++delivered;
    });

    const QString other = QStringLiteral("scripted:Other");
    world.devices.inputs.append({other, QStringLiteral("Other"), 2});
    world.inputs.addDevice(other, {44100, 2});
    for (int round = 0; round < 40; ++round) {
        world.settings.ltcInputDeviceUID.set(round % 2 ? kStereoInput : other);
        world.settings.ltcInputChannel.set(round % 3);
        // Off from rounds 0, 10, 20 and 30, on again five rounds later. That leaves 20 rounds with
        // control on, each changing the device, and with the first open 21 in all, just above the
        // 20 checked below.
        if (round % 5 == 0) world.settings.tcControlEnabled.set(round % 10 != 0);
        ReceiverWorld::settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ReceiverWorld::settle();
    }
    done = true;
    // The thread uses the world and the buffers by reference, so it must end before they go;
    // without `done` set first, this would wait forever.
    input.join();

    EXPECT_GT(delivered.load(), 0);
    EXPECT_GT(world.inputs.openCount(), 20);
}

}  // namespace
}  // namespace orvelo
