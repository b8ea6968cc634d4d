// VideoPlayer's life: creation and the current instance, the four polls with real clips
// playing, the end-of-clip path and teardown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ManualTime.h"
#include "Patience.h"
#include "PlayerWorld.h"
#include "TestMedia.h"
#include "VideoPlayerTestSupport.h"
#include "log/Log.h"
#include "player/AudioMeterState.h"
#include "player/PollTimer.h"
#include "player/VideoPlayer.h"
#include "settings/SettingsNavigation.h"

namespace orvelo {
namespace {

using VideoPlayerLifecycle = test::PlayerWorldTest;

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

PollTimer* poll(const VideoPlayer& player, const char* name) { return player.findChild<PollTimer*>(name); }

bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

TEST_F(VideoPlayerLifecycle, CreationStartsTheDeviceSidePollsAndMakesThePlayerCurrent) {
    auto player = std::make_unique<VideoPlayer>(world.services());
    ASSERT_NE(player->playerRef(), nullptr);
    EXPECT_EQ(VideoPlayer::currentInstance(), player.get());

    struct Expected {
        const char* name;
        nanoseconds period;
    };
    for (const Expected& e :
         {Expected{"audioLevelsTimer", nanoseconds(1'000'000'000 / 30)},
          Expected{"deviceMetricsTimer", milliseconds(200)}, Expected{"genlockTimer", milliseconds(1000)}}) {
        SCOPED_TRACE(e.name);
        PollTimer* timer = poll(*player, e.name);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->period(), e.period);
    }
    // The state poll waits for a clip.
    EXPECT_EQ(poll(*player, "updateTimer"), nullptr);
    EXPECT_EQ(player->fileInfo().frameRate, 25.0);
    EXPECT_EQ(player->playbackState().currentTimecode, "00:00:00:00");

    auto newer = std::make_unique<VideoPlayer>(world.services());
    EXPECT_EQ(VideoPlayer::currentInstance(), newer.get());
    newer.reset();
    // A player that is gone is never the current one.
    EXPECT_EQ(VideoPlayer::currentInstance(), nullptr);
}

TEST_F(VideoPlayerLifecycle, WithoutADeviceTheMetricsPollPublishesNeutralDeviceValuesAndTheRamBuffer) {
    // Left by a device attached earlier: the poll must clear it.
    world.settingsNavigation.setAttachedDeviceName(QStringLiteral("Earlier device"));
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(2)));
    // The RAM buffer's depth comes from the engine within a poll or two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.deviceMetrics().ramBufferCapacity > 0; }, test::kPatienceMs));
    const DeviceMetrics& metrics = player.deviceMetrics();
    EXPECT_EQ(metrics.deviceFPS, 0);
    EXPECT_EQ(metrics.deviceSmoothness, 1.0);
    EXPECT_EQ(metrics.deviceFramesWritten, 0);
    EXPECT_EQ(metrics.deviceBufferCapacity, 0);
    EXPECT_EQ(world.settingsNavigation.attachedDeviceName(), "");
    EXPECT_FALSE(player.isAJADeviceReady());
    EXPECT_EQ(player.genlockStatusText(), "");
    EXPECT_EQ(player.genlockFramerate(), 0);
}

// Long enough that the clip still plays after the measured second even where the
// engine runs ahead of real time.
constexpr double kLongClipSeconds = 60;

TEST_F(VideoPlayerLifecycle, PlayingPublishesStateAtMostSixtyTimesASecondOnlyOnChangeAndLevelsAtThirty) {
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(kLongClipSeconds)));
    ASSERT_NE(poll(player, "updateTimer"), nullptr);
    EXPECT_EQ(poll(player, "updateTimer")->period(), nanoseconds(1'000'000'000 / 60));

    std::vector<PlaybackState> published;
    bool allOnMain = true;
    QObject::connect(&player, &VideoPlayer::playbackStateChanged, [&] {
        allOnMain = allOnMain && onMainThread();
        published.push_back(player.playbackState());
    });
    int levelUpdates = 0;
    QObject::connect(&world.audioMeters, &AudioMeterState::levelsChanged, [&] { ++levelUpdates; });

    ASSERT_TRUE(player.play());
    // Counted from the moment it plays (starting the threads is not measured) until the
    // position has moved on ten frames, however long a busy machine takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playbackState().isPlaying; }, test::kPatienceMs));
    const std::int64_t start = player.playbackState().currentFrame;
    published.clear();
    levelUpdates = 0;
    QElapsedTimer window;
    window.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::any_of(published.begin(), published.end(), [&](const PlaybackState& state) {
                return state.isPlaying && state.currentFrame >= start + 10;
            });
        },
        test::kPatienceMs));
    const double seconds = double(window.elapsed()) / 1000.0;

    EXPECT_TRUE(allOnMain);
    // The position is published as it changes, never twice alike, and no more often than
    // the 60 Hz poll (the levels' 30 Hz) however fast the engine moves.
    EXPECT_GE(published.size(), 2u);
    EXPECT_LE(double(published.size()), 60.0 * seconds + 1.0);
    for (std::size_t i = 1; i < published.size(); ++i) EXPECT_FALSE(published[i] == published[i - 1]) << i;
    EXPECT_LE(double(levelUpdates), 30.0 * seconds + 1.0);
}

TEST_F(VideoPlayerLifecycle, APausedPlayerPublishesNothing) {
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(kLongClipSeconds)));
    ASSERT_TRUE(player.play());
    QTest::qWait(50);
    ASSERT_TRUE(player.pause());
    int updates = 0;
    QObject::connect(&player, &VideoPlayer::playbackStateChanged, [&] { ++updates; });
    // On a busy machine the pause lands a little later and the last frame or the sound's
    // start is still published after it: the count starts once nothing changed for half a
    // second. A player that keeps publishing while paused never gets there.
    const auto quietFor = [&](int ms) {
        const int before = updates;
        QTest::qWait(ms);
        return updates == before;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playbackState().isPaused && quietFor(500); }, 10'000));
    updates = 0;
    QTest::qWait(400);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(player.playbackState().isPaused);
}

TEST_F(VideoPlayerLifecycle, TheClipEndCallsTheHandlerOnceOnTheMainThread) {
    VideoPlayer player(world.services());
    int ends = 0;
    bool endOnMain = false;
    player.setOnVideoEnded([&] {
        ++ends;
        endOnMain = onMainThread();
    });
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(1)));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, test::kPatienceMs));
    QTest::qWait(500);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(endOnMain);
    EXPECT_TRUE(player.hasTriggeredEnd());
}

// A clip damaged in its middle plays to its real end: the published position never
// goes back, the end is reported once, and the position then stands on the clip's last
// frame (not where the damage began).
TEST_F(VideoPlayerLifecycle, ADamagedClipEndsOnItsLastFrameWithThePositionFollowing) {
    constexpr std::int64_t kFrames = 75;
    const std::string clip = test::proResPlayerTestClip(3);
    ASSERT_FALSE(clip.empty());
    const auto size = std::int64_t(std::filesystem::file_size(clip));
    const std::string damaged = engine::test::damagedCopy(clip, "player-damaged.mov", size / 2, size / 16);
    VideoPlayer player(world.services());
    int ends = 0;
    player.setOnVideoEnded([&] { ++ends; });
    std::vector<std::int64_t> published;
    QObject::connect(&player, &VideoPlayer::playbackStateChanged,
                     [&] { published.push_back(player.playbackState().currentFrame); });
    ASSERT_TRUE(test::loadAndWait(player, damaged));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, test::kPatienceMs));
    QTest::qWait(300);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(std::is_sorted(published.begin(), published.end()));
    EXPECT_FALSE(player.playbackState().isPlaying);
    EXPECT_EQ(player.playbackState().currentFrame, kFrames - 1);
}

TEST_F(VideoPlayerLifecycle, RepeatedEndReportsCallTheHandlerOncePerPlay) {
    VideoPlayer player(world.services());
    int ends = 0;
    player.setOnVideoEnded([&] { ++ends; });
    emit player.videoDidEnd();
    emit player.videoDidEnd();
    EXPECT_EQ(ends, 1);
    player.setHasTriggeredEnd(false);  // as a new play or cue does
    emit player.videoDidEnd();
    EXPECT_EQ(ends, 2);
}

TEST_F(VideoPlayerLifecycle, EachPlayerHearsOnlyTheEndOfItsOwnClip) {
    VideoPlayer playing(world.services());
    VideoPlayer idle(world.services());  // created last: the current instance
    int playingEnds = 0;
    int idleEnds = 0;
    playing.setOnVideoEnded([&] { ++playingEnds; });
    idle.setOnVideoEnded([&] { ++idleEnds; });
    ASSERT_TRUE(test::loadAndWait(playing, test::playerTestClip(1)));
    ASSERT_TRUE(test::loadAndWait(idle, test::playerTestClip(1)));
    ASSERT_TRUE(playing.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return playingEnds > 0; }, test::kPatienceMs));
    QTest::qWait(300);
    EXPECT_EQ(playingEnds, 1);
    EXPECT_EQ(idleEnds, 0);
}

TEST_F(VideoPlayerLifecycle, TearingDownWhileALoadRunsWaitsForItAndPublishesNothing) {
    const std::string clip = test::playerTestClip(2);
    auto player = std::make_unique<VideoPlayer>(world.services());
    int published = 0;
    QObject::connect(player.get(), &VideoPlayer::fileInfoChanged, [&] { ++published; });
    ASSERT_TRUE(player->loadVideoFile(QString::fromStdString(clip)));
    player.reset();
    QTest::qWait(100);
    EXPECT_EQ(published, 0);
}

TEST_F(VideoPlayerLifecycle, AnUnloadRightAfterALoadWinsOverTheLoad) {
    VideoPlayer player(world.services());
    player.loadVideoFile(QString::fromStdString(test::playerTestClip(2)));
    player.unloadFile();
    QTest::qWait(300);
    EXPECT_FALSE(player.isFileLoaded());
}

TEST_F(VideoPlayerLifecycle, AStateHandlerMayStopTheStatePollFromInsideItsTick) {
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(kLongClipSeconds)));
    int unloads = 0;
    QObject::connect(&player, &VideoPlayer::playbackStateChanged, [&] {
        if (player.playbackState().isPlaying && unloads++ == 0) player.unloadFile();
    });
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return unloads > 0; }, test::kPatienceMs));
    QTest::qWait(100);
    EXPECT_FALSE(player.isFileLoaded());
}

TEST_F(VideoPlayerLifecycle, ThePreviewSourceDrainsFramesWhilePlayingAndNothingOnceThePlayerIsGone) {
    auto player = std::make_unique<VideoPlayer>(world.services());
    const std::shared_ptr<PreviewFrameSource> source = player->previewFrameSource();
    ASSERT_TRUE(test::loadAndWait(*player, test::playerTestClip(2)));
    ASSERT_TRUE(player->play());
    std::vector<EnginePicture> frames;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            source->drainPreviewFrames(frames);
            return !frames.empty();
        },
        test::kPatienceMs));

    player.reset();
    frames.clear();
    const PreviewDrain drain = source->drainPreviewFrames(frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(drain.current);
    EXPECT_EQ(drain.paceFps, 0);
}

TEST_F(VideoPlayerLifecycle, PollDiagnosticsLogOneLinePer120StatePolls) {
    test::ManualTime time;
    setenv("BRENNASCOPE_POLLDIAG", "", 1);  // set, even empty, turns it on
    VideoPlayer player(world.services());
    unsetenv("BRENNASCOPE_POLLDIAG");  // read as the player is made: the players after it log nothing
    ASSERT_TRUE(player.pollDiagOn());
    log::Recorder recorder;
    for (int i = 0; i <= 120; ++i) {
        player.updatePlaybackState();
        time.advance(milliseconds(16));
    }
    const auto lines = recorder.linesTagged("[POLLDIAG]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[POLLDIAG] n=120 mean=16.0ms median=16.0 p95=16.0 max=16.0  >25ms=0/120");
}

}  // namespace
}  // namespace orvelo
