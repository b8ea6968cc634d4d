#include <gtest/gtest.h>
#include <algorithm>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "RecordingSink.h"
#include "engine/base/FourCC.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"
#include "log/Log.h"

namespace orvelo::engine {
namespace {

using test::attachRecordingSink;
using test::RecordingSink;
using test::RecordingSinkLog;
using test::RecordingSinkOptions;

size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST(VideoFilePlayer, StartsWithTheDocumentedDefaults) {
    VideoFilePlayer player;
    PlayerParts parts = player.parts();
    const VideoFormatSpec outputFormat = parts.sink.outputFormat();
    EXPECT_EQ(outputFormat.width, 3840);
    EXPECT_EQ(outputFormat.height, 2160);
    EXPECT_DOUBLE_EQ(outputFormat.fps, 29.97);
    EXPECT_FALSE(outputFormat.keyFill);
    EXPECT_FALSE(parts.sink.fixedOutputFormat());
    EXPECT_EQ(parts.media.decodeFormat(), kPixelFormatV210);
    EXPECT_EQ(parts.media.audioReaderConfig(), 0);
    EXPECT_FALSE(parts.sink.keyEnabled());
    EXPECT_TRUE(parts.sink.keyExternal());
    EXPECT_EQ(parts.sink.idlePicture().kind, DeviceIdleKind::Black);
    ASSERT_TRUE(parts.sink.kind());
    EXPECT_EQ(*parts.sink.kind(), kSinkKindPreview);
    EXPECT_TRUE(parts.sink.isReady());
    EXPECT_EQ(player.activeOutputKind(), 0);
    EXPECT_EQ(player.playbackRate(), 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPaused());
    EXPECT_FALSE(player.isLooping());
    EXPECT_FALSE(player.syncCurrentFileInfo());
    EXPECT_EQ(player.getCurrentFrameNumber(), 0);
    EXPECT_FALSE(player.getCurrentFrameAsPixelBuffer());
}

TEST(VideoFilePlayer, CreatedAndDestroyedLeavesNoThreadBehind) {
    const size_t before = threadCount();
    for (int round = 0; round < 3; ++round) {
        auto player = std::make_unique<VideoFilePlayer>();
        player.reset();
    }
    // At most as many: a thread an earlier case started may end meanwhile.
    EXPECT_LE(threadCount(), before);
}

TEST(VideoFilePlayer, CleanupReleasesTheSinkOnceAndMayRunAgain) {
    VideoFilePlayer player;
    std::shared_ptr<RecordingSinkLog> log = attachRecordingSink(player);
    PlayerParts parts = player.parts();
    parts.media.markLoaded();
    parts.media.setDecodeFormat(kPixelFormatBGRA);
    player.cleanup();
    EXPECT_FALSE(parts.sink.kind());
    EXPECT_TRUE(log->destroyed);
    EXPECT_EQ(log->shutdownCalls, 1);
    EXPECT_FALSE(parts.media.loaded());
    EXPECT_EQ(parts.media.decodeFormat(), kPixelFormatV210);
    EXPECT_FALSE(parts.lifetime.cleanupInProgress());
    player.cleanup();
    EXPECT_EQ(log->shutdownCalls, 1);
    // Without a sink every query answers as with the preview.
    EXPECT_EQ(player.activeOutputKind(), 0);
    EXPECT_TRUE(player.deviceSupportsSDIEmbeddedAudio());
    parts.sink.abortWaits();
    parts.sink.clearHoldImage();
}

TEST(VideoFilePlayer, InstallingASinkShutsDownAndDeletesThePreviousOne) {
    VideoFilePlayer player;
    std::shared_ptr<RecordingSinkLog> first = attachRecordingSink(player);
    std::shared_ptr<RecordingSinkLog> second = attachRecordingSink(player, {.kind = kSinkKindDeckLink});
    EXPECT_EQ(first->shutdownCalls, 1);
    EXPECT_TRUE(first->destroyed);
    EXPECT_FALSE(second->destroyed);
    EXPECT_EQ(player.activeOutputKind(), kSinkKindDeckLink);
    player.parts().sink.install(nullptr);  // an attach releases the device before opening one again
    EXPECT_TRUE(second->destroyed);
    EXPECT_EQ(player.activeOutputKind(), 0);
}

TEST(VideoFilePlayer, PreviewAnswersCapabilityQueriesWithTheirFixedValues) {
    VideoFilePlayer player;
    EXPECT_TRUE(player.deviceSupportsAnalogLTCBNC());
    EXPECT_TRUE(player.deviceSupportsXLRBreakoutLTC());
    EXPECT_TRUE(player.deviceSupportsSDIEmbeddedAudio());
    EXPECT_TRUE(player.deviceSupportsOutputFormat(1920, 1080, 25));
    double referenceFps = 0;
    EXPECT_EQ(player.referenceLockCheck(25, &referenceFps), -1);
    EXPECT_EQ(player.alignedPlayDeadlineWallNs(100), 0);
    EXPECT_EQ(player.getGenlockStatus(), "");
    EXPECT_EQ(player.getGenlockFramerate(), 0);
    VideoFilePlayer::DeviceMetrics metrics;
    metrics.observedFPS = 99;
    EXPECT_FALSE(player.getDeviceMetrics(metrics));
    EXPECT_EQ(metrics.observedFPS, 99);
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_FALSE(player.isAJADevicePresentLive());
    EXPECT_FALSE(player.deviceSupportsKeying(true));
}

TEST(VideoFilePlayer, DeviceQueriesReachTheAttachedDevice) {
    VideoFilePlayer player;
    std::shared_ptr<RecordingSinkLog> log =
        attachRecordingSink(player, {.kind = kSinkKindAJA, .bufferLevel = 3, .bufferCapacity = 8, .canKey = true});
    EXPECT_EQ(player.activeOutputKind(), kSinkKindAJA);
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_TRUE(player.isAJADevicePresentLive());
    EXPECT_FALSE(player.deviceSupportsAnalogLTCBNC());
    EXPECT_FALSE(player.deviceSupportsSDIEmbeddedAudio());
    EXPECT_EQ(player.getGenlockStatus(), "Recording");
    VideoFilePlayer::DeviceMetrics metrics;
    ASSERT_TRUE(player.getDeviceMetrics(metrics));
    EXPECT_EQ(metrics.deviceBufferLevel, 3);
    EXPECT_EQ(metrics.deviceBufferCapacity, 8);
    EXPECT_EQ(metrics.observedSmoothness, 1.0);
    EXPECT_FALSE(player.deviceSupportsKeying(true)) << "only a DeckLink keys, whatever the card says";

    player.setKeyFill(true, false);
    EXPECT_TRUE(log->keyingEnabled);
    EXPECT_FALSE(log->keyingExternal);
    EXPECT_TRUE(player.parts().sink.keyEnabled());
    EXPECT_FALSE(player.parts().sink.keyExternal());

    player.parts().sink.clearHoldImage();
    EXPECT_EQ(log->holdImageClears, 1);
    player.parts().sink.abortWaits();
    EXPECT_EQ(log->abortCalls, 1);
}

TEST(VideoFilePlayer, DeviceThatIsGoneIsNotPresentLive) {
    VideoFilePlayer player;
    attachRecordingSink(player, {.kind = kSinkKindExternalDisplay, .present = false});
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_FALSE(player.isAJADevicePresentLive());
    EXPECT_EQ(player.activeOutputKind(), kSinkKindExternalDisplay);
}

TEST(VideoFilePlayer, DeckLinkKeyingFollowsTheDevice) {
    for (const bool canKey : {true, false}) {
        VideoFilePlayer player;
        attachRecordingSink(player, {.kind = kSinkKindDeckLink, .canKey = canKey});
        EXPECT_EQ(player.deviceSupportsKeying(true), canKey);
    }
}

TEST(VideoFilePlayer, AbortedWaitReturnsPromptly) {
    VideoFilePlayer player;
    auto sink = std::make_unique<RecordingSink>();
    RecordingSink* recording = sink.get();
    recording->holdWaits(true);
    player.parts().sink.install(std::move(sink));
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        recording->waitForNextFrameTime();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    player.parts().sink.abortWaits();
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST(VideoFilePlayer, CallbacksAreStoredAndTheEndedOneIsLogged) {
    VideoFilePlayer player;
    log::Recorder recorder;
    const VideoFilePlayer::Callback callback = [] {};
    player.setVideoEndedCallback(callback);
    player.setGateReadyCallback(callback);
    EXPECT_EQ(player.parts().transport.endedCallback(), callback);
    EXPECT_EQ(player.parts().startGate.readyCallback(), callback);
    ASSERT_EQ(recorder.linesTagged("[CALLBACK-SETUP]").size(), 1u);
    EXPECT_EQ(
        recorder.linesTagged("[CALLBACK-SETUP]")[0].rfind("[CALLBACK-SETUP] Setting video ended callback to: 0x", 0),
        0u);
    player.setVideoEndedCallback(nullptr);
    EXPECT_EQ(player.parts().transport.endedCallback(), nullptr);
}

TEST(VideoFilePlayer, DestructionWaitsForALivePushInside) {
    auto player = std::make_unique<VideoFilePlayer>();
    PlayerLifetime& lifetime = player->parts().lifetime;
    std::atomic<bool> inside{false};
    std::atomic<bool> pushFinished{false};
    std::thread pusher([&] {
        PlayerLifetime::LivePushScope push(lifetime);
        EXPECT_TRUE(push.admitted());
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pushFinished = true;
    });
    while (!inside) std::this_thread::yield();
    player.reset();
    EXPECT_TRUE(pushFinished) << "the player was torn down while a push was inside";
    pusher.join();
}

// Past its patience the teardown says so and keeps waiting: the push still inside
// would otherwise touch freed state.
TEST(VideoFilePlayer, TeardownWaitsPastItsPatienceForALivePushAndSaysSo) {
    PlayerLifetime lifetime(std::chrono::milliseconds(20));
    std::atomic<bool> inside{false};
    std::atomic<bool> pushFinished{false};
    std::atomic<bool> release{false};
    std::thread pusher([&] {
        PlayerLifetime::LivePushScope push(lifetime);
        inside = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pushFinished = true;
    });
    while (!inside) std::this_thread::yield();
    log::Recorder recorder;
    lifetime.beginTeardown();
    std::thread releaser([&] {
        while (!recorder.contains("[PLAYBACK] teardown still waiting for 1 live frame push(es) to finish"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        release = true;
    });
    lifetime.waitForLivePushes();
    EXPECT_TRUE(pushFinished) << "the wait ended while a push was inside";
    EXPECT_EQ(recorder.linesTagged("[PLAYBACK]").size(), 1u);
    releaser.join();
    pusher.join();
}

TEST(VideoFilePlayer, PushArrivingDuringDestructionIsRefused) {
    VideoFilePlayer player;
    PlayerLifetime& lifetime = player.parts().lifetime;
    lifetime.beginTeardown();
    {
        PlayerLifetime::LivePushScope push(lifetime);
        EXPECT_FALSE(push.admitted());
        EXPECT_EQ(lifetime.livePushesInFlight(), 1);
    }
    EXPECT_EQ(lifetime.livePushesInFlight(), 0);
}

TEST(VideoFilePlayer, FileInfoAndPathAreCopiesOfTheLoadedClip) {
    VideoFilePlayer player;
    VideoFileInfo info;
    info.filename = "clip.mov";
    info.frameRate = 25;
    player.parts().clipInfo.store(info, "/media/show/clip.mov");
    EXPECT_EQ(player.getFileInfo().filename, "clip.mov");
    EXPECT_EQ(player.getCurrentFilePath(), "/media/show/clip.mov");
}

TEST(VideoFilePlayer, PlaybackStateCountsTimeAndTimecodeAtTheClipRate) {
    VideoFilePlayer player;
    VideoFileInfo info;
    info.frameRate = 25;
    info.duration = 7200;
    player.parts().clipInfo.store(info, "/media/clip.mov");
    player.parts().transport.setFrame(90061);
    // A run that ended while paused.
    player.parts().transport.beginRun();
    player.parts().transport.pause();
    player.parts().transport.endRun();
    const PlaybackState state = player.getPlaybackState();
    EXPECT_FALSE(state.isPlaying);
    EXPECT_TRUE(state.isPaused);
    EXPECT_EQ(state.currentFrame, 90061);
    EXPECT_DOUBLE_EQ(state.currentTime, 3602.44);
    EXPECT_DOUBLE_EQ(state.remainingTime, 7200 - 3602.44);
    EXPECT_EQ(state.timecode, "01:00:02:11");

    info.frameRate = 29.97;  // transport timecode counts whole rates, never drop-frame
    player.parts().clipInfo.store(info, "/media/clip.mov");
    player.parts().transport.setFrame(1800);
    EXPECT_EQ(player.getPlaybackState().timecode, "00:01:00:00");
}

// Said once when the rate turns unusable, not on each of the window's sixty polls a second,
// and again after a usable rate.
TEST(VideoFilePlayer, PlaybackStateWithoutARateReadsTimeZeroAndSaysWhyOnce) {
    VideoFilePlayer player;
    player.parts().transport.setFrame(12);
    log::Recorder recorder;
    const PlaybackState state = player.getPlaybackState();
    EXPECT_EQ(state.currentTime, 0);
    EXPECT_EQ(state.timecode, "00:00:12:00");  // one frame to the second
    for (int poll = 0; poll < 60; ++poll) player.getPlaybackState();
    const std::string warning = "[PLAYBACK-STATE] WARNING: Invalid frame rate 0.000000, using time 0.0";
    const auto warnings = [&] {
        const std::vector<std::string> lines = recorder.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(warning) != std::string::npos; });
    };
    EXPECT_EQ(warnings(), 1);

    VideoFileInfo info;
    info.frameRate = 25;
    player.parts().clipInfo.store(info, "/media/clip.mov");
    player.getPlaybackState();
    player.parts().clipInfo.store(VideoFileInfo{}, "/media/other.mov");
    player.getPlaybackState();
    player.getPlaybackState();
    EXPECT_EQ(warnings(), 2);
}

TEST(VideoFilePlayer, CurrentFrameComesBackWithTheCallersOwnReference) {
    VideoFilePlayer player;
    PixelBuffer* picture = PixelBuffer::create(kPixelFormatV210, 320, 180);
    player.parts().preview.show(RetainedPixelBuffer::adopt(picture));
    RetainedPixelBuffer shown = player.getCurrentFrameAsPixelBuffer();
    EXPECT_EQ(shown.get(), picture);
    player.cleanup();  // drops the player's reference; the caller's stays valid
    EXPECT_EQ(shown->width(), 320);
}

}  // namespace
}  // namespace orvelo::engine
