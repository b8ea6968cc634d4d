// A DeckLink device of the simulated DeckLink library attached to the player as the
// application attaches it, by its stable identifier: it idles on its own completions,
// then a clip made by ffmpeg plays through it, primed, then every frame once and in
// order with its audio at the cadence's positions and its timecodes. A device that
// refuses the clip's format, or the output, or a frame, leaves the preview in place with
// the device's text; one that stops taking frames while a clip plays is reported not
// ready with its reason and gives way to the preview. Every DeckLink object the player
// obtained is released.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DeckLinkSinkRig.h"
#include "OutputFixtures.h"
#include "PlaybackTestSupport.h"
#include "engine/playback/PlayerParts.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::kSampleFrames25;

class AttachedDeckLink : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook().loaded());
        test::useAjaCards("", "");
        test::installScreens({{"eDP-1", 1}});
        hook().reset();
    }
    void TearDown() override {
        player_.reset();
        EXPECT_EQ(hook().liveObjects(), 0) << "every DeckLink object obtained is released";
        EXPECT_EQ(hook().framesHeld(), 0);
    }
    static const test::SimulatedDeckLinkHook& hook() { return test::simulatedDeckLink(); }
    void useDevice(const test::DeckLinkDeviceJson& device) { test::useDeckLinkDevices("[" + device.text() + "]"); }
    size_t frameCount() const { return hook().frames().size(); }

    std::unique_ptr<VideoFilePlayer> player_ = std::make_unique<VideoFilePlayer>();
};

TEST_F(AttachedDeckLink, IdlesThenPlaysAClipPrimedThenFrameByFrame) {
    useDevice({});
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 25);
    ASSERT_TRUE(player.initializeOutputByStableID("bmd:1001")) << player.getLastAJAError();
    EXPECT_EQ(player.activeOutputKind(), kSinkKindDeckLink);
    EXPECT_EQ(player.getAttachedDeviceName(), "DeckLink Duo 2");
    EXPECT_EQ(player.getAttachNotice(), "");
    ASSERT_TRUE(test::waitUntil([&] { return frameCount() >= 10; }));
    for (const OrveloSimDeckLinkAudioBlock& block : hook().audioBlocks()) EXPECT_TRUE(block.silent);

    player.setSDITimecodeEmbedEnabled(true);
    player.setSDITimecodeAbsoluteMode(true);
    ASSERT_TRUE(player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 1, 128, 1920, 1080))));
    ASSERT_TRUE(test::waitUntil([&] { return !player.parts().idleOutput.running(); }));
    const size_t before = frameCount();
    const size_t audioBefore = hook().audioBlocks().size();
    ASSERT_TRUE(test::playFromFullQueue(player));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto frames = hook().frames();
        return std::any_of(frames.begin() + std::ptrdiff_t(before), frames.end(),
                           [](const OrveloSimDeckLinkFrame& f) { return f.frameNumber == 24; });
    }));
    player.stop();

    const std::vector<OrveloSimDeckLinkFrame> all = hook().frames();
    std::vector<OrveloSimDeckLinkFrame> played(all.begin() + std::ptrdiff_t(before), all.end());
    played.erase(
        std::remove_if(played.begin(), played.end(), [](const OrveloSimDeckLinkFrame& f) { return f.frameNumber < 0; }),
        played.end());
    // Every frame once and in order on consecutive slots; the first one either primes a
    // new timeline (two more copies of it) or follows the idle pictures' timeline.
    ASSERT_GE(played.size(), 25u);
    const size_t copies = played.size() >= 27 && played[2].frameNumber == 0 ? 2 : 0;
    std::vector<int64_t> numbers;
    for (size_t n = copies; n < copies + 25; ++n) numbers.push_back(played[n].frameNumber);
    std::vector<int64_t> expected;
    for (int64_t n = 0; n < 25; ++n) expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    for (size_t n = 1; n < copies + 25; ++n) EXPECT_EQ(played[n].displayTime, played[n - 1].displayTime + 1000) << n;
    for (size_t n = copies; n < copies + 25; ++n) {
        const int f = int(played[n].frameNumber);
        EXPECT_EQ(std::vector<int32_t>(played[n].vitc, played[n].vitc + 4),
                  (std::vector<int32_t>{0, 0, f / 25, f % 25}))
            << f;
    }
    // Each frame's audio is placed at the display time of its picture's last copy.
    const std::vector<OrveloSimDeckLinkAudioBlock> audio = hook().audioBlocks();
    ASSERT_GE(audio.size(), audioBefore + 25);
    for (size_t n = 0; n < 25; ++n) {
        const OrveloSimDeckLinkAudioBlock& block = audio[audioBefore + n];
        EXPECT_EQ(block.sampleFrames, kSampleFrames25) << n;
        EXPECT_EQ(block.streamTime, played[copies + n].displayTime * 48000 / 25000) << n;
    }
    VideoFilePlayer::DeviceMetrics metrics;
    ASSERT_TRUE(player.getDeviceMetrics(metrics));
    EXPECT_EQ(metrics.framesDropped, 0u);
}

// A device that lists only 25p and 50p modes is attached while the default output format is
// 1080p 29.97: before its first configure it is given the nearest format it lists of those
// offered, so that nothing fails on the way and it idles in that format at once.
TEST_F(AttachedDeckLink, ADeviceWithoutTheDefaultFormatIsGivenTheNearestItListsBeforeItsFirstConfigure) {
    test::DeckLinkDeviceJson device;
    device.displayModes = R"([
        {"code": "Hp25", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 25000},
        {"code": "Hp50", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 50000},
        {"code": "4k25", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 25000},
        {"code": "4k50", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 50000}])";
    useDevice(device);
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 29.97);
    // Nearest first, as the application orders them: the rate, then the raster.
    player.setOutputFormatFallbacks(
        {{3840, 2160, 29.97, false}, {1920, 1080, 30, false}, {1920, 1080, 25, false}, {3840, 2160, 25, false}});
    log::Recorder recorder;
    ASSERT_TRUE(player.initializeOutputByStableID("bmd:1001")) << player.getLastAJAError();
    ASSERT_TRUE(test::waitUntil([&] { return frameCount() >= 5; })) << "the device idles";

    const VideoFormatSpec given = player.parts().sink.outputFormat();
    EXPECT_EQ(given.width, 1920);
    EXPECT_EQ(given.height, 1080);
    EXPECT_EQ(given.fps, 25);
    // Each "EnableVideoOutput 'code' flags=…" line names the mode asked for.
    std::vector<std::string> modesAsked;
    for (const std::string& event : hook().events())
        if (event.rfind("EnableVideoOutput '", 0) == 0) modesAsked.push_back(event.substr(19, 4));
    EXPECT_EQ(modesAsked, std::vector<std::string>{"Hp25"});
    // What the attach, the device and its idle picture said.
    for (const std::string& line : recorder.lines()) {
        if (line.rfind("[SINK]", 0) != 0 && line.rfind("[BMD-SINK]", 0) != 0 && line.rfind("[IDLE]", 0) != 0) continue;
        for (const char* failure : {"failed", "rejected", "Unsupported"})
            EXPECT_EQ(line.find(failure), std::string::npos) << line;
    }
    EXPECT_TRUE(test::loggedWith(recorder,
                                 "the output device does not list 1920x1080 @ 29.970 fps \u2014 using "
                                 "1920x1080 @ 25.000 fps, the nearest format it lists"));
}

TEST_F(AttachedDeckLink, ADeviceThatRefusesTheClipLeavesAWorkingPreview) {
    struct Case {
        const char* name;
        test::DeckLinkDeviceJson device;
        int width;
        std::string error;
    };
    const Case cases[] = {
        {"a raster without a display mode", {}, 2048, "Unsupported display mode 2048x1080@25.000"},
        {"the output refused",
         {.extra = R"("faults": {"refuseOutput": true})"},
         1920,
         "This device can't output 1920x1080 @ 25.00 fps \u2014 choose a different Format in Settings \u2192 Output "
         "(or the output is in use by another app)"},
        {"a frame not made", {.extra = R"("faults": {"failFrameCreationAt": 4})"}, 1920, "CreateVideoFrame failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player_ = std::make_unique<VideoFilePlayer>();
        useDevice(c.device);
        ASSERT_TRUE(
            player_->loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 0.4, 128, c.width, 1080))));
        log::Recorder recorder;
        EXPECT_FALSE(player_->initializeOutputByStableID("bmd:1001"));
        EXPECT_EQ(player_->getLastAJAError(), c.error);
        EXPECT_TRUE(test::loggedWith(recorder, "[SINK] device configure() rejected current clip: " + c.error));
        EXPECT_TRUE(recorder.contains("[BMD-SINK] Shutdown complete"));
        EXPECT_EQ(player_->activeOutputKind(), kSinkKindPreview);
        EXPECT_TRUE(player_->parts().sink.isReady());
        EXPECT_TRUE(player_->play());
        player_->stop();
    }
}

TEST_F(AttachedDeckLink, ADeviceThatStopsTakingFramesIsReportedAndGivesWayToThePreview) {
    const std::string stalledText =
        "The DeckLink device stopped taking frames \u2014 check the device and Desktop Video, then choose the output "
        "again in Settings \u2192 Output";
    useDevice({});
    VideoFilePlayer& player = *player_;
    player.setDefaultOutputFormat(1920, 1080, 25);
    ASSERT_TRUE(player.initializeOutputByStableID("bmd:1001")) << player.getLastAJAError();
    ASSERT_TRUE(player.loadVideoFile(test::testMediaPath(test::flatFrameNumberedClip("25", 3, 128, 1920, 1080))));
    ASSERT_TRUE(player.play());
    const size_t before = frameCount();
    ASSERT_TRUE(test::waitUntil([&] { return frameCount() >= before + 10; }));
    EXPECT_TRUE(player.isAJADevicePresentLive());

    log::Recorder recorder;
    hook().holdCompletions(true);
    ASSERT_TRUE(test::waitUntil([&] { return !player.isAJADevicePresentLive(); }, std::chrono::seconds(2)));
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_EQ(player.getLastAJAError(), stalledText);
    // The thread that finds the stall first writes its line; the query above may come first.
    EXPECT_TRUE(test::waitUntil([&] { return recorder.contains("[BMD-SINK] ERROR: " + stalledText); }));

    // What the application's presence poll does with a device that is no longer there.
    player.shutdownAJADevice();
    EXPECT_EQ(player.activeOutputKind(), kSinkKindPreview);
    EXPECT_EQ(player.getLastAJAError(), stalledText) << "the reason stays for the operator";
    int errors = 0;
    for (const std::string& line : recorder.linesTagged("[BMD-SINK]"))
        errors += line.rfind("[BMD-SINK] ERROR: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 1) << "the stall is logged once";
    // The clip plays on in the preview.
    EXPECT_TRUE(player.play());
    player.stop();
}

}  // namespace
}  // namespace orvelo::engine
