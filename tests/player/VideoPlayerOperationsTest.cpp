// VideoPlayer's operations over a real engine: background loads and their order, play's
// start-gate choice, seeks by time with their settle period, mutes and unloading.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <functional>
#include <limits>
#include <vector>

#include "ManualTime.h"
#include "Patience.h"
#include "PlayerWorld.h"
#include "TestMedia.h"
#include "VideoPlayerTestSupport.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "player/AudioMeterState.h"
#include "player/PollTimer.h"
#include "player/VideoFileInfoRecord.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "sync/SyncMirror.h"

namespace orvelo {
namespace {

using VideoPlayerLoad = test::PlayerWorldTest;
using VideoPlayerPlay = test::PlayerWorldTest;
using VideoPlayerSeek = test::PlayerWorldTest;
using VideoPlayerAudio = test::PlayerWorldTest;
using VideoPlayerOutput = test::PlayerWorldTest;

using std::chrono::milliseconds;

// Takes the last part of the path, "clip.mov" from "/a/clip.mov", which is the form
// fileInfo().filename and the load log use.
QString fileName(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

// The load's result reaches the player through the main event loop, so nothing is published until
// qWaitFor turns it. That is why isFileLoaded() can be checked as false right after the call
// without a race.
TEST_F(VideoPlayerLoad, RunsInTheBackgroundAndPublishesTheClipOnTheMainThread) {
    const std::string clip = test::playerTestClip(2);
    VideoPlayer player(world.services());
    bool publishedOnMain = false;
    // Connected without a context object, the lambda runs on whichever thread emits the signal, so
    // comparing threads here really tells where the player published.
    QObject::connect(&player, &VideoPlayer::isFileLoadedChanged,
                     [&] { publishedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread(); });
    ASSERT_TRUE(player.loadVideoFile(QString::fromStdString(clip)));
    EXPECT_FALSE(player.isFileLoaded());  // accepted, not yet done
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));
    EXPECT_TRUE(publishedOnMain);
    EXPECT_EQ(player.fileInfo().filename, fileName(clip));
    EXPECT_EQ(player.fileInfo().frameRate, 25.0);
    // Two seconds at 25 frames a second.
    EXPECT_EQ(player.fileInfo().totalFrames, 50);
    EXPECT_NE(player.findChild<PollTimer*>("updateTimer"), nullptr);
    // Freshness goes by path: the info counts as fresh for the clip it was read from and not for
    // another one.
    EXPECT_TRUE(player.isFileInfoFresh(QString::fromStdString(clip)));
    EXPECT_FALSE(player.isFileInfoFresh(QStringLiteral("/elsewhere/other.mov")));
}

// Both loads are issued without a turn of the event loop between them, so the first cannot publish
// before the second supersedes it, however quickly its file is read.
TEST_F(VideoPlayerLoad, ASecondLoadIssuedDuringTheFirstWinsAndTheFirstResultIsDropped) {
    const std::string first = test::playerTestClip(3);
    const std::string second = test::playerTestClip(2);
    VideoPlayer player(world.services());
    std::vector<QString> publishedNames;
    QObject::connect(&player, &VideoPlayer::fileInfoChanged,
                     [&] { publishedNames.push_back(player.fileInfo().filename); });
    log::Recorder recorder;
    ASSERT_TRUE(player.loadVideoFile(QString::fromStdString(first)));
    ASSERT_TRUE(player.loadVideoFile(QString::fromStdString(second)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isFileLoaded(); }, test::kPatienceMs));
    QTest::qWait(300);  // room for a late first result to show up

    // The list holds each name that was ever published, so a first clip shown only briefly would
    // fail here even though the final state is right. The frame count tells them apart as well: 50
    // for the two-second clip, where three seconds would give 75.
    EXPECT_EQ(publishedNames, std::vector<QString>{fileName(second)});
    EXPECT_EQ(player.fileInfo().totalFrames, 50);
    EXPECT_EQ(player.getCurrentFilePath(), QString::fromStdString(second));
    EXPECT_TRUE(
        recorder.contains("[LOAD-VIDEO] Dropping the result of a superseded load: " + fileName(first).toStdString()));
}

TEST_F(VideoPlayerLoad, AFailedLoadSaysSoAndLeavesTheClipStateAlone) {
    VideoPlayer player(world.services());
    // Nothing creates this file. loadVideoFile's true means only that the load was taken on; a
    // missing file shows up later, through errorMessage().
    const std::string missing = engine::test::scratchFolder() + "/missing clip.mov";
    ASSERT_TRUE(player.loadVideoFile(QString::fromStdString(missing)));  // accepted all the same
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.errorMessage().has_value(); }, test::kPatienceMs));
    // The engine's reason follows the name, telling the operator what to do.
    EXPECT_EQ(*player.errorMessage(),
              "Failed to load video file: missing clip.mov. The file \u201cmissing clip.mov\u201d "
              "was not found. Check that its drive is connected and that it was not moved or "
              "renamed.");
    EXPECT_FALSE(player.isFileLoaded());
    // A failure leaves the info of an empty player and creates no state poll, since that poll
    // comes only with a loaded clip.
    EXPECT_EQ(player.fileInfo(), unloadedVideoFileInfo());
    EXPECT_EQ(player.findChild<PollTimer*>("updateTimer"), nullptr);
}

TEST_F(VideoPlayerLoad, UnloadingReturnsToTheEmptyStateAndStopsTheStatePoll) {
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(2)));
    // Set by hand so that unloading has an error to clear; the load before it succeeded and left
    // none of its own.
    player.setErrorMessage(QStringLiteral("an earlier problem"));
    // The checks below follow without turning the event loop, so unloadFile() must have reset
    // everything by the time it returns. The poll timer is then gone as a child object, not merely
    // stopped.
    player.unloadFile();
    EXPECT_FALSE(player.isFileLoaded());
    EXPECT_EQ(player.fileInfo(), unloadedVideoFileInfo());
    EXPECT_EQ(player.fileInfo().frameRate, 25.0);
    EXPECT_EQ(player.playbackState(), PlaybackState{});
    EXPECT_FALSE(player.errorMessage().has_value());
    EXPECT_EQ(player.findChild<PollTimer*>("updateTimer"), nullptr);
}

TEST_F(VideoPlayerPlay, WithoutAClipRefusesWithAMessage) {
    VideoPlayer player(world.services());
    EXPECT_FALSE(player.play());
    EXPECT_EQ(player.errorMessage(), QStringLiteral("Cannot play: file not loaded"));
}

TEST_F(VideoPlayerPlay, APendingSyncGateBeatsAQuantizedStartAndIsUsedOnce) {
    // Turned on before the first play, so that both kinds of start gate are on offer and the
    // choice between them shows.
    world.settings.quantizedPlayStart.set(true);
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(3)));
    log::Recorder recorder;

    // Each step waits for the one before on the player's worker.
    const auto settled = [&player] { return QTest::qWaitFor([&player] { return !player.clipWorkPending(); }); };
    // Set after the load and directly before play(), which takes the gate and puts it back to 0
    // before it returns.
    world.syncMirror.setPendingPlayGateNs(SyncMirror::kHoldGate);
    player.play();
    EXPECT_EQ(world.syncMirror.pendingPlayGateNs(), 0);
    EXPECT_TRUE(recorder.linesTagged("[PLAY] quantized start armed").empty());
    ASSERT_TRUE(settled());

    // The pause has to land before the next play, or that play would not be a fresh start. With
    // the sync gate used up, the second play falls back to the quantized start.
    player.pause();
    ASSERT_TRUE(settled());
    player.play();
    const auto armed = recorder.linesTagged("[PLAY] quantized start armed");
    ASSERT_EQ(armed.size(), 1u);
    int aheadMs = 0;
    ASSERT_EQ(std::sscanf(armed[0].c_str(), "[PLAY] quantized start armed (+%d ms)", &aheadMs), 1) << armed[0];
    // A 500 ms grid with a 100 ms lead puts the start from 100 to just under 600 ms ahead. The
    // lower bound gives one millisecond of slack.
    EXPECT_GE(aheadMs, 99);
    EXPECT_LE(aheadMs, 600);
}

TEST_F(VideoPlayerSeek, ASeekByTimeQuietensTheStatePollUntilItSettles) {
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(2)));
    // Made after the load, so that only the seek's settle period runs on the hand-moved clock.
    test::ManualTime time;
    log::Recorder recorder;

    // Raised by hand to show that a seek clears it; otherwise the next end of the clip would not
    // reach the handler.
    player.setHasTriggeredEnd(true);
    ASSERT_TRUE(player.seekToTime(1.0));  // 25.02 → frame 25
    EXPECT_TRUE(player.isInternalSeeking());
    EXPECT_FALSE(player.hasTriggeredEnd());
    const PlaybackState before = player.playbackState();
    // Called directly, as the poll's tick would. While the player is seeking, the update returns
    // early and leaves the published state as it was.
    player.updatePlaybackState();
    EXPECT_TRUE(recorder.contains("[PLAYBACK-UPDATE] Skipping update while seeking"));
    EXPECT_EQ(player.playbackState(), before);

    // The settle period runs from the engine's landing on the worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.clipWorkPending(); }, test::kPatienceMs));
    // The settle period is 150 ms: at 149 the player still reads as seeking, and one more
    // millisecond ends it. The wait above must come first, because time advanced before the
    // landing would not count towards the period.
    time.advance(milliseconds(149));
    EXPECT_TRUE(player.isInternalSeeking());
    // Let the engine settle on the frame, in real time, before the settle step reads it.
    QTest::qWait(200);
    time.advance(milliseconds(1));
    EXPECT_FALSE(player.isInternalSeeking());
    EXPECT_EQ(player.playbackState().currentFrame, 25);
}

// A refused seek must leave no trace. A seeking flag left standing would make each state update
// skip, with no landing to clear it.
TEST_F(VideoPlayerSeek, WithoutAClipEverySeekIsRefusedAtOnce) {
    VideoPlayer player(world.services());  // no clip, none on its way
    test::ManualTime time;
    const std::function<bool()> seeks[] = {[&] { return player.seekToTime(1.0); },
                                           [&] { return player.seekToFrame(10); },
                                           [&] { return player.seekToFrameInBlack(10); }};
    for (const auto& seek : seeks) {
        EXPECT_FALSE(seek());
        EXPECT_FALSE(player.isInternalSeeking());
        EXPECT_FALSE(player.clipWorkPending());
    }
    // A seek by time normally schedules a settle step on this clock; none may be left from a
    // refused one.
    EXPECT_EQ(time.pendingTasks(), 0u);
}

TEST_F(VideoPlayerSeek, APendingSeekGateIsUsedOnce) {
    VideoPlayer player(world.services());
    ASSERT_TRUE(test::loadAndWait(player, test::playerTestClip(2)));
    world.syncMirror.setPendingSeekGateNs(123'456'789);
    // The gate is read back without waiting for the worker, so seekToFrame() must take it during
    // the call. A gate left behind would also hold back the next seek.
    player.seekToFrame(10);
    EXPECT_EQ(world.syncMirror.pendingSeekGateNs(), 0);
}

TEST_F(VideoPlayerAudio, MutingZeroesTheMeterAtOnceAndOutOfRangeChannelsAreIgnored) {
    VideoPlayer player(world.services());
    AudioMeterState::Levels levels;
    // Every channel starts at the same level, so a mute that touched a neighbour would show on
    // channel 4.
    levels.fill(0.5f);
    world.audioMeters.setLevels(levels);

    player.setAudioChannelMuted(3, true);
    EXPECT_TRUE(player.audioChannelMuted()[3]);
    EXPECT_EQ(world.audioMeters.levels()[3], 0.0f);
    EXPECT_EQ(world.audioMeters.levels()[4], 0.5f);

    // Channel 3 is raised again, so that the check below can tell an unmute that leaves the meter
    // alone from one that writes to it.
    world.audioMeters.setLevels(levels);
    player.setAudioChannelMuted(3, false);  // unmuting leaves the meter to the next poll
    EXPECT_FALSE(player.audioChannelMuted()[3]);
    EXPECT_EQ(world.audioMeters.levels()[3], 0.5f);

    int changes = 0;
    QObject::connect(&player, &VideoPlayer::audioChannelMutedChanged, [&] { ++changes; });
    // Channels run from 0 to 15. One past the end and one below the start are ignored without a
    // change signal, and 15, the last valid one, then gives exactly one.
    player.setAudioChannelMuted(16, true);
    player.setAudioChannelMuted(-1, true);
    player.toggleAudioChannelMute(16);
    EXPECT_EQ(changes, 0);
    player.toggleAudioChannelMute(15);
    EXPECT_TRUE(player.audioChannelMuted()[15]);
    EXPECT_EQ(changes, 1);
}

TEST_F(VideoPlayerOutput, WithoutADeviceTheOutputIsThePreview) {
    VideoPlayer player(world.services());
    EXPECT_EQ(player.activeOutputKindString(), "none");
    // Synthetic clips are made at the output's default format; an unset one reads as
    // 1920 × 1080 at 30.
    OutputRaster raster = player.synthOutputRaster();
    EXPECT_EQ(raster.width, 3840);
    EXPECT_EQ(raster.height, 2160);
    EXPECT_EQ(raster.fps, 29.97);
    // The raster follows the default format at once, with no clip loaded and no device attached.
    player.setDefaultOutputFormat(AJAOutputFormat::hd1080p25);
    raster = player.synthOutputRaster();
    EXPECT_EQ(raster.width, 1920);
    EXPECT_EQ(raster.height, 1080);
    EXPECT_EQ(raster.fps, 25.0);
    // Goes to the engine directly, since the player's own setter takes only named formats and
    // cannot express an unset one.
    player_set_default_output_format(player.playerRef(), 0, 0, 0);
    raster = player.synthOutputRaster();
    EXPECT_EQ(raster.width, 1920);
    EXPECT_EQ(raster.height, 1080);
    EXPECT_EQ(raster.fps, 30.0);
    player.shutdownAJADevice();
    EXPECT_FALSE(player.isAJADeviceReady());
}

}  // namespace
}  // namespace orvelo
