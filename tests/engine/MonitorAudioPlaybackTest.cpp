// The monitor fed by a real playback run: every written frame's monitor block reaches
// it, whether the frame goes out once or is repeated for a faster output, and its lanes
// play the clip's own channels that the routing picks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrivenMonitorOutput.h"
#include "PlaybackTestSupport.h"
#include "engine/playback/PlayerParts.h"

namespace orvelo::engine {
namespace {

TEST(MonitorAudioPlayback, EveryWrittenFrameFeedsTheMonitorWholeOnceOrUpsampled) {
    struct Case {
        const char* name;
        double fixedOutputRate;  // 0: the output follows the clip
    };
    for (const Case& c : {Case{"at the clip's rate", 0}, Case{"25 repeated to 50", 50.0}}) {
        SCOPED_TRACE(c.name);
        auto recorded = test::loadWithRecordingSink(test::testMediaPath(test::frameNumberedClip("25", 0.6)));
        ASSERT_TRUE(recorded.player);
        VideoFilePlayer& player = *recorded.player;
        if (c.fixedOutputRate > 0) {
            VideoFormatSpec format = player.parts().sink.outputFormat();
            format.fps = c.fixedOutputRate;
            player.parts().sink.setOutputFormat(format);
            player.parts().sink.setFixedOutputFormat(true);
        }
        auto device = std::make_shared<test::DrivenMonitorDevice>();
        MonitorAudio& monitor = player.parts().monitorAudio;
        monitor.useOutputFactory(device->factory());
        player.setMonitorAudio(true, "");
        monitor.waitUntilApplied();
        const int64_t before = monitor.framesPushed();

        ASSERT_TRUE(player.play());
        EXPECT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));

        // 15 frames of 1920 sample frames each: less than the ring holds, so none is
        // dropped while the device takes nothing.
        EXPECT_EQ(monitor.framesPushed() - before, 15 * 1920);
    }
}

// 15 frames at 25 fps with six channels of ramps: less sound than the ring holds.
test::MediaRecipe sixChannelClip() {
    std::vector<std::string> arguments = test::frameNumberedVideoInput("25", 0.6);
    const std::vector<std::string> audio = test::audioRampInput(6, 48000, 0.6);
    arguments.insert(arguments.end(), audio.begin(), audio.end());
    arguments.insert(arguments.end(),
                     {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"});
    return {"monitor-six-channels-600ms.mov", arguments};
}

TEST(MonitorAudioPlayback, LanesPlayTheClipChannelsTheirRoutingPicks) {
    const std::string path = test::testMediaPath(sixChannelClip());
    ASSERT_FALSE(path.empty());
    auto recorded = test::loadWithRecordingSink(path);
    ASSERT_TRUE(recorded.player);
    recorded.log->keepAudio = true;
    VideoFilePlayer& player = *recorded.player;
    auto device = std::make_shared<test::DrivenMonitorDevice>();
    player.parts().monitorAudio.useOutputFactory(device->factory());
    // Channel 9 is not in the clip: a silent lane.
    const int32_t map[4] = {5, 0, 3, 9};
    player.setMonitorRouting(map, 4);
    player.setMonitorAudio(true, "");
    player.parts().monitorAudio.waitUntilApplied();

    ASSERT_TRUE(player.play());
    ASSERT_TRUE(test::waitUntil([&] { return !player.isPlaying(); }));
    std::vector<int32_t> programme;
    for (const test::RecordedFrame& frame : recorded.log->framesSnapshot())
        programme.insert(programme.end(), frame.audio.begin(), frame.audio.end());
    const int64_t frames = int64_t(programme.size() / 16);
    ASSERT_EQ(frames, 15 * 1920);

    // One buffer takes all of it, fading in over its first 512 frames.
    const std::vector<float> out = device->pull(frames);
    ASSERT_EQ(out.size(), size_t(frames) * 4);
    for (int64_t k = 0; k < frames; ++k) {
        const float gain = k < 512 ? 1.0F - float(512 - k) / 512.0F : 1.0F;
        for (int lane = 0; lane < 4; ++lane) {
            const int32_t source = map[lane] < 6 ? programme[size_t(k) * 16 + size_t(map[lane])] : 0;
            ASSERT_FLOAT_EQ(out[size_t(k) * 4 + size_t(lane)], float(double(source) / 2147483648.0) * gain)
                << "frame " << k << " lane " << lane;
        }
    }
}

}  // namespace
}  // namespace orvelo::engine
