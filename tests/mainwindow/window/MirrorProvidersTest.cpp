// What the window lends the mirror and drift enforcement, read over a real engine on an
// ffmpeg clip: the playhead samples of the frame marks with their end frame, the clip
// numbering both machines share, the drift's position and its look-up by identifier, the
// start gate a relayed play waits at, and how long the player's seeks take.

#include "mainwindow/window/MirrorProviders.h"

#include "../transport/TransportWorld.h"
#include "Patience.h"
#include "log/Log.h"
#include "model/UuidText.h"
#include "remote/osc/OSCCommand.h"
#include "sync/SyncClock.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvelo {
namespace {

using test::clipRow;
using test::transportClip;

// Reads the mirror's window providers and the drift providers against a transport world with a
// real player, and compares them with what the player and playlist hold. The fixture's helpers
// bring the player to a known frame or play state and wait until the published playback state
// agrees, since the tests read after that point. The later tests go the other way: they hold a
// play at the start gate through the mirror, then arm or cancel that gate and watch the engine's
// frames move on.
class MirrorProviders : public testing::Test {
protected:
    MirrorMarkSample sample() const { return world.mirror.windowProviders().markSample(); }
    std::optional<std::int64_t> clipIndex() const { return world.mirror.windowProviders().localClipIndex(); }
    std::optional<QString> clipId() const { return world.mirror.windowProviders().localClipId(); }

    // The row cued and parked on the frame, the published playback state caught up with it.
    void parkOn(const PlaylistItem& row, std::int64_t frame) {
        // An ASSERT that fails in here leaves only this helper: the failure is recorded, but the
        // calling test carries on with its next line.
        world.cueOnlyRow(row);
        ASSERT_TRUE(world.player->seekToFrame(frame));
        ASSERT_TRUE(world.settle());
        ASSERT_TRUE(publishedFrameIs(frame));
    }
    bool publishedFrameIs(std::int64_t frame) {
        // Each poll refreshes the published state before comparing it, so the wait does not depend
        // on anything else publishing the new frame.
        return QTest::qWaitFor(
            [&] {
                world.player->updatePlaybackState();
                return world.player->playbackState().currentFrame == frame;
            },
            test::kPatienceMs);
    }
    // Waits until the published state says the clip plays (or not).
    bool publishedPlaying(bool playing) {
        return QTest::qWaitFor(
            [&] {
                world.player->updatePlaybackState();
                const PlaybackState& state = world.player->playbackState();
                // Both flags count: a state with isPlaying and isPaused both set is taken as not
                // playing.
                return (state.isPlaying && !state.isPaused) == playing;
            },
            test::kPatienceMs);
    }
    // Makes the row current without the index observer loading it.
    void makeCurrent(int index) {
        // The mark has to be set before the index changes, because the change is what sets the
        // observer off.
        world.state.setCppHandledTransition(index);
        world.playlist.setCurrentIndex(index);
    }

    test::TransportWorld world;
    // Built from the world's context, so it must stay declared after world: members are
    // initialised in the order of their declaration.
    DriftWindowProviders drift = driftWindowProviders(world.context());
};

TEST_F(MirrorProviders, AParkedClipIsSampledOnItsFrameWithItsRateAndLastFrame) {
    parkOn(clipRow(transportClip()), 20);
    const MirrorMarkSample parked = sample();
    EXPECT_EQ(parked.frame, 20);
    EXPECT_EQ(parked.fps, 25.0);
    EXPECT_FALSE(parked.playing);
    EXPECT_TRUE(parked.parked);
    // The clip's frames run from 0 to 49, so the end frame is the last frame's number and not the
    // count of 50.
    EXPECT_EQ(parked.endFrame, 49);
}

TEST_F(MirrorProviders, TheSampleTellsHowLongThePlayersSeeksTookOnceItHasSought) {
    world.cueOnlyRow(clipRow(transportClip()));
    ASSERT_TRUE(world.settle());
    // Cueing and settling alone leave the figure at 0; only the seek below gives it a value.
    EXPECT_EQ(sample().seekNs, 0);
    ASSERT_TRUE(world.player->seekToFrame(30));
    ASSERT_TRUE(world.settle());
    EXPECT_GT(sample().seekNs, 0);
    EXPECT_EQ(sample().seekNs, world.player->recentSeekNs());
}

// OUT is exclusive. With frames 0 to 49, an OUT of 30 ends on 29 and one of 49 on 48. An OUT of 50
// or 80 lies past the last frame and one of -5 before the first, so the clip's own 49 holds. An
// OUT of 0 has no frame before it and gives 0, not -1.
TEST_F(MirrorProviders, TheEndFrameIsTheFrameBeforeAnOutInsideTheClipElseTheClipsLast) {
    parkOn(clipRow(transportClip()), 10);
    const struct {
        std::optional<std::int64_t> out;
        std::int64_t endFrame;
    } cases[] = {{std::nullopt, 49}, {30, 29}, {49, 48}, {50, 49}, {80, 49}, {0, 0}, {-5, 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out ? std::to_string(*c.out) : std::string("no OUT"));
        // A copy of the current row is edited and handed back through updateItem, so the sample
        // has to follow the playlist's row as it is now, not as it was when cued.
        PlaylistItem row = *world.playlist.currentItem();
        row.outFrame = c.out;
        world.playlist.updateItem(row);
        EXPECT_EQ(sample().endFrame, c.endFrame);
    }
}

// The two flags are not opposites: at 4x and at -2x both are false. A reader of the sample must
// not take "not playing" to mean "parked".
TEST_F(MirrorProviders, OnlyNormalForwardPlayCountsAsPlayingAndNeitherFlagHoldsWhileShuttling) {
    parkOn(clipRow(transportClip()), 5);
    world.playPause->togglePlayPause();
    ASSERT_TRUE(publishedPlaying(true));
    EXPECT_TRUE(sample().playing);
    EXPECT_FALSE(sample().parked);

    world.shuttle->applyShuttleSpeed(4);
    world.settle();
    EXPECT_FALSE(sample().playing) << "fast forward";
    EXPECT_FALSE(sample().parked);

    world.shuttle->applyShuttleSpeed(-2);
    world.settle();
    EXPECT_FALSE(sample().playing) << "reverse";
    EXPECT_FALSE(sample().parked);

    // Parked needs normal speed as well as a pause, so the shuttle is ended before the player is
    // paused.
    world.shuttle->stopJKLShuttle();
    world.player->pause();
    world.settle();
    ASSERT_TRUE(publishedPlaying(false));
    EXPECT_FALSE(sample().playing);
    EXPECT_TRUE(sample().parked) << "paused at normal speed";
}

TEST_F(MirrorProviders, WithNothingLoadedTheSampleHasNoRate) {
    // The rows are set but none is cued, so there is a playlist without a clip in the player.
    world.setRows({clipRow(transportClip())});
    EXPECT_EQ(sample().fps, 0.0);
    EXPECT_EQ(sample().endFrame, 0);
}

TEST_F(MirrorProviders, TheLoadedClipIsNumberedFromOneOverTheRowsThatAreNotFoldersAndNamedByItsId) {
    const QList<PlaylistItem> rows{PlaylistItem::folderNamed("Act 1"), clipRow(transportClip()),
                                   PlaylistItem::folderNamed("Act 2"), clipRow(transportClip())};
    world.setRows(rows);
    EXPECT_EQ(clipIndex(), std::nullopt) << "no current row";
    EXPECT_EQ(clipId(), std::nullopt) << "no current row";
    // Each pair is a row and its expected clip number. Row 3 is the second row that is not a
    // folder, so it is clip 2; rows 0 and 2 are folders and have neither number nor identifier.
    const std::pair<int, std::optional<std::int64_t>> cases[] = {{1, 1}, {3, 2}, {0, std::nullopt}, {2, std::nullopt}};
    for (const auto& [current, expected] : cases) {
        SCOPED_TRACE(current);
        makeCurrent(current);
        EXPECT_EQ(clipIndex(), expected);
        EXPECT_EQ(clipId(), expected ? std::optional(uuidText(rows[current].id)) : std::nullopt);
    }
}

TEST_F(MirrorProviders, AClipIdentifierFindsTheNumberOfTheFirstClipRowWithIt) {
    const PlaylistItem folder = PlaylistItem::folderNamed("Act 1");
    const PlaylistItem first = clipRow(transportClip());
    const PlaylistItem second = clipRow(transportClip());
    PlaylistItem again = clipRow(transportClip());
    again.id = second.id;  // a pasted copy that kept its identifier
    world.setRows({folder, first, second, again});

    // The folder takes no number, so first is 1 and second is 2. The copy in the last row would be
    // 3, but it shares second's identifier and the earlier row wins. Lower-case text matches too,
    // while a folder's identifier, an unknown one, malformed text and an empty string all give no
    // number.
    const std::pair<QString, std::optional<std::int64_t>> cases[] = {
        {uuidText(first.id), 1},
        {uuidText(second.id), 2},
        {uuidText(second.id).toLower(), 2},
        {uuidText(folder.id), std::nullopt},
        {uuidText(QUuid::createUuid()), std::nullopt},
        {QStringLiteral("not an identifier"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        // The drift look-up and the mirror's own are checked on the same text, because the two
        // must agree on a clip's number.
        EXPECT_EQ(drift.indexForClipUUID(text), expected);
        EXPECT_EQ(world.mirror.windowProviders().indexForClipId(text), expected) << "the frame marks' look-up";
    }
}

TEST_F(MirrorProviders, ACommandThatLoadsARowNamesThatRowsIdAsTheNavigatorAndTheLoadByNumberPickIt) {
    const QList<PlaylistItem> rows{clipRow(transportClip()), PlaylistItem::folderNamed("Act 2"),
                                   clipRow(transportClip()), clipRow(transportClip())};
    world.setRows(rows);
    using Case = OSCCommand::Case;
    struct Load {
        const char* name;
        int current;
        OSCCommand command;
        std::optional<int> row;
    };
    // The rows are clip, folder, clip, clip. Load number 2 therefore means row 2, where a plain
    // row index of 1 would hit the folder. There are three clips, so 4 is past the end, and 0 is
    // refused because numbers start at 1.
    const Load cases[] = {
        {"a load by number counts the clip rows", 0, OSCCommand::withInteger(Case::loadIndex, 2), 2},
        {"a load by number past the clips", 0, OSCCommand::withInteger(Case::loadIndex, 4), std::nullopt},
        {"a load by number below one", 0, OSCCommand::withInteger(Case::loadIndex, 0), std::nullopt},
        {"the next clip passes the folder", 0, OSCCommand::plain(Case::clipNext), 2},
        {"the previous clip passes the folder", 2, OSCCommand::plain(Case::clipPrev), 0},
        {"no clip before the first", 0, OSCCommand::plain(Case::clipPrev), std::nullopt},
        {"no clip after the last", 3, OSCCommand::plain(Case::clipNext), std::nullopt},
        {"a cue loads no row", 0, OSCCommand::plain(Case::jumpToStart), std::nullopt},
    };
    for (const Load& load : cases) {
        SCOPED_TRACE(load.name);
        // The commands are only asked about, not run, so each case sets its own current row first.
        makeCurrent(load.current);
        EXPECT_EQ(world.mirror.windowProviders().clipIdLoadedBy(load.command),
                  load.row ? std::optional(uuidText(rows[*load.row].id)) : std::nullopt);
    }
}

TEST_F(MirrorProviders, TheDriftPositionIsTheCurrentRowsIdentifierAndThePlayersFrame) {
    const PlaylistItem row = clipRow(transportClip());
    parkOn(row, 20);
    std::optional<DriftLocalPosition> position = drift.localPosition();
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->uuid, uuidText(row.id));
    EXPECT_EQ(position->frame, 20);
    EXPECT_EQ(position->fps, 25.0);
    EXPECT_FALSE(position->playing);

    world.playPause->togglePlayPause();
    ASSERT_TRUE(publishedPlaying(true));
    position = drift.localPosition();
    ASSERT_TRUE(position.has_value());
    EXPECT_TRUE(position->playing);
}

TEST_F(MirrorProviders, NoDriftPositionWhenTheCurrentIndexNamesNoRow) {
    world.setRows({clipRow(transportClip())});
    EXPECT_EQ(drift.localPosition(), std::nullopt);
    makeCurrent(0);
    EXPECT_TRUE(drift.localPosition().has_value());
    // The row goes while it is the current one, so the position has to vanish with it and not keep
    // the identifier it reported a moment ago.
    world.playlist.removeItem(0);
    EXPECT_EQ(drift.localPosition(), std::nullopt);
}

TEST_F(MirrorProviders, AHeldPlayReportsReadyThroughTheMirrorAndTheArmedInstantReleasesIt) {
    parkOn(clipRow(transportClip()), 0);
    // The following role is taken on before the relay comes in, because this test is about a play
    // that is held for an agreed instant.
    world.becomeFollowingBackup();
    // The delivery plays as the window's dispatcher does.
    world.mirror.setRelayDelivery([this](const OSCCommand&) { world.player->play(); });
    // Only the handshake is filled in. The delivery above ignores the command it is given and
    // simply plays, so the 7 is what ties the answer to this relay.
    SyncMessage::Relay play;
    play.handshake = 7;
    // Recording starts before the relay is handled, so no line about the gate can be missed.
    log::Recorder recorder;
    world.mirror.handle(SyncMessage{play});

    // Looks through everything sent so far for a PlayReady with the same handshake; other messages
    // may stand before or after it.
    const auto readyFor = [this](qint64 handshake) {
        for (const SyncMessage& message : world.sent)
            if (const auto* ready = std::get_if<SyncMessage::PlayReady>(&message.payload))
                if (ready->handshake == handshake) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return readyFor(7); }, test::kPatienceMs)) << "the primed gate told the mirror";

    // The instant is 50 ms ahead of the sync clock. On a slow run it may have passed by the time
    // the engine looks, so the wait below accepts either log line.
    world.mirror.windowProviders().armPlayGate(SyncClock::nowNs() + 50'000'000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> lines = recorder.linesTagged("[SYNC-DIAG]");
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("gate released") != std::string::npos ||
                       line.find("gate was already past") != std::string::npos;
            });
        },
        test::kPatienceMs))
        << "the armed instant reached the engine's gate";
    // A log line alone would not show movement: ten frames at 25 fps are 400 ms of actual play.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.engineFrame() >= 10; }, test::kPatienceMs));
}

TEST_F(MirrorProviders, TheCancelledGateLetsAHeldPlayGoAndThePreviewAlignsNoDeadline) {
    parkOn(clipRow(transportClip()), 0);
    bool primed = false;
    world.player->setOnGateReady([&] { primed = true; });
    // The hold has to be pending before play() is called, so that the play meets it and waits.
    world.mirror.setPendingPlayGateNs(SyncMirror::kHoldGate);
    log::Recorder recorder;
    ASSERT_TRUE(world.player->play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return primed; }, test::kPatienceMs));
    // Cancelled only after the gate reported ready, so the play is known to be waiting there when
    // it is let go.
    world.mirror.windowProviders().cancelPlayGate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.engineFrame() >= 5; }, test::kPatienceMs));
    EXPECT_TRUE(recorder.linesTagged("[SYNC-DIAG]").empty()) << "released by the cancel, not by the 2.5 s limit";

    EXPECT_EQ(world.mirror.windowProviders().alignedPlayDeadline(100), 0) << "the preview has no frame grid";
}

}  // namespace
}  // namespace orvelo
