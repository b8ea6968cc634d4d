/*
 * Exercises the audio monitor from the player's side: through the C setters, the player's delay
 * setter, the frame writer and the clip operations. A driven device takes the place of the sound
 * output, and the sound is read by pulling buffers from it, so nothing plays until the test asks.
 * A recording sink logs the extra picture latency the player sends to its output. Monitor settings
 * are applied on a worker thread, so each test waits for them before it pushes or checks the
 * device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DrivenMonitorOutput.h"
#include "MonitorSignal.h"
#include "RecordingSink.h"
#include "TestMedia.h"
#include "engine/api/PlayerApiSupport.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine {
namespace {

using test::attachRecordingSink;
using test::DrivenMonitorDevice;
using test::kBuffer;
using test::kPrime;
using test::RecordingSink;
using test::RecordingSinkLog;
using test::RecordingSinkOptions;

// Call this before the monitor is turned on, so that its first opening already goes to the driven
// device. The caller shares ownership and can still read the device after the player closes it.
std::shared_ptr<DrivenMonitorDevice> driveMonitorOf(VideoFilePlayer& player) {
    auto device = std::make_shared<DrivenMonitorDevice>();
    player.parts().monitorAudio.useOutputFactory(device->factory());
    return device;
}

// The comparison is exact: one sample that is not zero, however faint, counts as sound.
bool silent(const std::vector<float>& out) {
    for (float sample : out)
        if (sample != 0.0F) return false;
    return true;
}

TEST(MonitorAudioPlayer, TheCInterfaceSettersReachTheMonitor) {
    orvelo_player* handle = player_create();
    ASSERT_NE(handle, nullptr);
    VideoFilePlayer& player = *playerFrom(handle);
    const std::shared_ptr<DrivenMonitorDevice> device = driveMonitorOf(player);
    const std::shared_ptr<RecordingSinkLog> sinkLog = attachRecordingSink(player);

    // Only the first 16 of a longer map are read.
    std::vector<int32_t> map(20, 99);
    // Lanes 0 to 15 take channels 15 down to 0, and entries 16 to 19 keep 99, so a lane count or
    // source taken from the tail would show.
    for (int lane = 0; lane < 16; ++lane) map[size_t(lane)] = 15 - lane;
    player_set_monitor_routing(handle, map.data(), 20);
    // The rate first: set after the monitor is on, it opens the device again at the new rate,
    // once or twice as the monitor's worker meets the two calls.
    player_set_monitor_sample_rate(handle, 44100);
    // A null device identifier asks for the system default, which reaches the device as the empty
    // string.
    player_set_monitor_audio(handle, true, nullptr);
    player_set_monitor_audio_delay_ms(handle, -120);

    MonitorAudio& monitor = player.parts().monitorAudio;
    monitor.waitUntilApplied();
    EXPECT_EQ(monitor.laneCount(), 16);
    EXPECT_EQ(monitor.sourceChannel(0), 15);
    EXPECT_EQ(monitor.sourceChannel(15), 0);
    // One request only: lanes and rate were set while the monitor was off, so nothing had to be
    // reopened.
    EXPECT_EQ(device->openRequests(), std::vector<std::string>{""});
    EXPECT_EQ(device->channels(), 16);
    EXPECT_EQ(device->sampleRate(), 44100U);
    EXPECT_EQ(monitor.delayMs(), -120);
    EXPECT_EQ(sinkLog->extraVideoLatenciesMs, std::vector<int>{120});

    // Turned off before the player is destroyed, so the closing can be checked while the monitor
    // reference is still valid.
    player_set_monitor_audio(handle, false, "");
    monitor.waitUntilApplied();
    EXPECT_EQ(device->channels(), 0);
    player_destroy(handle);
}

TEST(MonitorAudioPlayer, ANegativeDelayHoldsTheAttachedDevicesPictureBack) {
    struct Case {
        int ms;
        int expectedLatencyMs;
    };
    VideoFilePlayer player;
    const std::shared_ptr<RecordingSinkLog> sinkLog = attachRecordingSink(player);
    // One player runs through all the cases, so 150 and 0 must also take back the latency set
    // before them. -900 is limited to 500.
    for (const Case& c : {Case{-200, 200}, Case{150, 0}, Case{-900, 500}, Case{0, 0}}) {
        player.setMonitorAudioDelayMs(c.ms);
        // The log grows with the calls, and back() on an empty vector is undefined, hence the
        // fatal check first.
        ASSERT_FALSE(sinkLog->extraVideoLatenciesMs.empty());
        EXPECT_EQ(sinkLog->extraVideoLatenciesMs.back(), c.expectedLatencyMs) << c.ms;
    }

    // The preview is no device: only the monitor's delay changes.
    VideoFilePlayer previewed;
    const std::shared_ptr<RecordingSinkLog> previewLog =
        attachRecordingSink(previewed, RecordingSinkOptions{.kind = kSinkKindPreview});
    previewed.setMonitorAudioDelayMs(-200);
    EXPECT_TRUE(previewLog->extraVideoLatenciesMs.empty());
    EXPECT_EQ(previewed.parts().monitorAudio.delayMs(), -200);
}

TEST(MonitorAudioPlayer, WrittenFramesCarryTheirMonitorSoundUnlessSilenced) {
    struct Case {
        bool reviewMode;
        bool afterSeek;
        bool heard;
    };
    // Only a frame written after a seek in review mode is silent; either condition alone leaves
    // the sound on.
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << "review " << c.reviewMode << ", after a seek " << c.afterSeek);
        VideoFilePlayer player;
        const std::shared_ptr<DrivenMonitorDevice> device = driveMonitorOf(player);
        player.setMonitorAudio(true, "");
        player.parts().monitorAudio.waitUntilApplied();
        player.setReviewMode(c.reviewMode);
        // One block is a 25 fps frame's sound. Two make 3840 sample frames, enough to prime the
        // monitor; with fewer, silence would prove nothing.
        const std::vector<int32_t> block = test::monitorBlock(0, 1920, 2);
        for (int frame = 0; frame < 2; ++frame)
            player.parts().writer.emitFrameWithAudio({}, nullptr, 0, c.afterSeek,
                                                     reinterpret_cast<const uint8_t*>(block.data()),
                                                     block.size() * sizeof(int32_t), 2);
        const std::vector<float> out = device->pull(kBuffer);
        ASSERT_EQ(out.size(), size_t(kBuffer * 2));
        EXPECT_EQ(!silent(out), c.heard);
        if (c.heard) {
            // Frame 1023 lies past the 512-frame fade-in, so its level must arrive unscaled.
            EXPECT_FLOAT_EQ(out[1023 * 2 + 1], test::monitorLevel(1023, 1));
        }
    }
}

TEST(MonitorAudioPlayer, LoadingUnloadingOrPlayingAClipSkipsTheSoundBufferedBefore) {
    const std::string first = test::testMediaPath(test::media::h264LongGop25());
    const std::string second = test::testMediaPath(test::media::proRes4444Opaque());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    struct Case {
        const char* name;
        std::function<void(VideoFilePlayer&)> operation;
    };
    const std::vector<Case> cases = {
        {"load", [&](VideoFilePlayer& player) { ASSERT_TRUE(player.loadVideoFile(second)); }},
        {"unload", [](VideoFilePlayer& player) { player.unloadFile(); }},
        {"play",
         [](VideoFilePlayer& player) {
             // No buffer is pulled while the clip plays, so the old sound leaves the ring only if
             // playing marks it to be skipped.
             ASSERT_TRUE(player.play());
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             player.stop();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFilePlayer player;
        ASSERT_TRUE(player.loadVideoFile(first));
        const std::shared_ptr<DrivenMonitorDevice> device = driveMonitorOf(player);
        MonitorAudio& monitor = player.parts().monitorAudio;
        // Held back by the delay, the old clip's sound is still in the ring at the change.
        monitor.setDelayMs(250);
        monitor.setMonitorAudio(true, "");
        monitor.waitUntilApplied();
        const std::vector<int32_t> old = test::monitorBlock(0, 20000, 2);
        monitor.push(old.data(), old.size() * sizeof(int32_t), 2);
        // Of the 20000 frames, 12000 stay behind the 250 ms delay and 8000 can play. Hearing them
        // first proves the monitor was running, so the silence below comes from the operation.
        ASSERT_FALSE(silent(device->pull(kBuffer)));

        c.operation(player);
        // The new position's sound: silence here, as long as the old sound was.
        const std::vector<int32_t> quiet(old.size(), 0);
        // These frames push the old ones out from behind the delay. Without the skip, the old
        // sound would now become playable and be heard in the loop below.
        monitor.push(quiet.data(), quiet.size() * sizeof(int32_t), 2);
        for (int64_t played = 0; played < 20000 + kPrime; played += kBuffer)
            ASSERT_TRUE(silent(device->pull(kBuffer))) << "buffer at " << played;
    }
}

}  // namespace
}  // namespace orvelo::engine
