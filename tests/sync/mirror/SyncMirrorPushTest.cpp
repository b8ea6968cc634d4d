// The Primary's side of the mirror: when a project is pushed, what the link's events start
// and stop, and where each message the link hands over goes.

#include "MirrorWorld.h"

#include "SyncPairingOfRole.h"
#include "log/Log.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::MirrorWorld;

// A forced link-up push is still withheld while the playlist is empty and nothing has been sent
// yet. Once a project has gone out, an empty playlist counts as an edit like any other, so the
// Backup learns that the rows were removed.
TEST(SyncMirrorPush, AnEmptyPlaylistIsNotPushedUntilSomethingWasThenItsEmptyingIs) {
    MirrorWorld primary(SyncRole::primary);
    primary.attach();
    primary.linkUp();
    EXPECT_TRUE(primary.pushes().empty());

    primary.addClips({"a.mov"});
    primary.time.advance(SyncMirror::kPushDebounce);
    ASSERT_EQ(primary.pushes().size(), 1u);
    // Emptying starts the same quiet time as adding. Revision 1 carried a.mov and revision 2
    // carries zero clips; if the empty check ignored what was sent before, the Backup would keep
    // a.mov.
    primary.playlist.setItems({});
    primary.time.advance(SyncMirror::kPushDebounce);
    ASSERT_EQ(primary.pushes().size(), 2u);
    EXPECT_EQ(primary.pushes().back().rev, 2);
    EXPECT_EQ(ProjectFile::decode(primary.pushes().back().json, nullptr)->clips.size(), 0);
}

TEST(SyncMirrorPush, EditsSettleIntoOnePushAfterTheQuietTimeAndAnUnchangedProjectSendsNothing) {
    MirrorWorld primary(SyncRole::primary);
    // Added before the link comes up, so the link-up push has a row to carry and takes revision 1.
    // The edits below can then be counted from a known start.
    primary.addClips({"a.mov"});
    primary.attach();
    log::Recorder log;
    primary.linkUp();
    ASSERT_EQ(primary.pushes().size(), 1u);  // the link-up push is forced
    EXPECT_EQ(primary.pushes()[0].projectName, "Untitled");

    primary.addClips({"b.mov"});
    // Each edit restarts the quiet time instead of letting the first one run out. b.mov comes at 0
    // ms and c.mov at 500 ms; at 1499 ms nothing has gone out, and the push leaves at 1500 ms, one
    // second after the last edit. A timer that was not restarted would have fired at 1000 ms,
    // within the 999 ms step.
    primary.time.advance(500ms);
    primary.addClips({"c.mov"});
    primary.time.advance(999ms);
    EXPECT_EQ(primary.pushes().size(), 1u);
    primary.time.advance(1ms);
    ASSERT_EQ(primary.pushes().size(), 2u);
    const SyncMessage::ProjectPush push = primary.pushes().back();
    EXPECT_EQ(push.rev, 2);
    // The push holds the whole project, not just the edits since revision 1: a.mov from before the
    // link-up is there beside b.mov and c.mov.
    EXPECT_EQ(ProjectFile::decode(push.json, nullptr)->clips.size(), 3);
    EXPECT_TRUE(log.contains(
        log::format("[SYNC-MIRROR] pushed project rev 2 (%lld bytes)", static_cast<long long>(push.json.size()))));
    // On a Primary the revision given to the engine is the last one sent, whether or not the peer
    // has acknowledged it; no acknowledgement arrives in this test.
    EXPECT_EQ(primary.engine.providers().projectRev(), 2);

    // A save changes the dates and the unsaved flag, never the digest.
    primary.project->setHasUnsavedChanges(true);
    // Twice the quiet time, so a push started by the flag change would have gone out by the time
    // the count is read.
    primary.time.advance(2s);
    primary.project->setHasUnsavedChanges(false);
    primary.time.advance(2s);
    EXPECT_EQ(primary.pushes().size(), 2u);
}

TEST(SyncMirrorPush, OnlyAConnectedPrimaryPushes) {
    struct Case {
        const char* name;
        SyncRole role;
        SyncLinkState state;
        bool pushes;
    };
    // The first case is the control: it proves that the same call does push when role and link are
    // both right. Each other case changes just one of the two, so either is enough to stop a push.
    for (const Case& c : {Case{"connected Primary", SyncRole::primary, SyncLinkState::connected, true},
                          Case{"connected Backup", SyncRole::backup, SyncLinkState::connected, false},
                          Case{"lost Primary", SyncRole::primary, SyncLinkState::lost, false},
                          Case{"searching Primary", SyncRole::primary, SyncLinkState::searching, false}}) {
        SCOPED_TRACE(c.name);
        MirrorWorld world(c.role);
        world.addClips({"a.mov"});
        world.attach();
        world.engine.setLinkState(c.state);
        // Called directly, so no quiet time has to pass before the pushes are counted. The role
        // and link checks therefore have to sit in this call itself and not only in the timer or
        // the link-up path that leads to it.
        world.mirror.pushIfPrimary(true, false);
        EXPECT_EQ(world.pushes().size(), c.pushes ? 1u : 0u);
    }
}

TEST(SyncMirrorPush, TheOperatorsPushGoesOutEvenForAnEmptyPlaylist) {
    MirrorWorld primary(SyncRole::primary);
    primary.attach();
    primary.linkUp();
    // The link-up before this sends nothing for an empty playlist, so the one push counted comes
    // from this call. The second argument marks the push as the operator's own, which lifts the
    // rule that holds back an empty project.
    primary.mirror.pushIfPrimary(true, true);
    EXPECT_EQ(primary.pushes().size(), 1u);
}

// The acknowledged revision is the highest one the peer accepted. 4 raises it from the start
// value, 2 arrives late and must not lower it, and 9 is a refusal with its reason, so it does not
// count although it is the highest number.
TEST(SyncMirrorPush, AcknowledgementsRaiseTheAckedRevisionOnly) {
    MirrorWorld primary(SyncRole::primary);
    primary.mirror.handle(SyncMessage{SyncMessage::ProjectAck{4, true, std::nullopt}});
    primary.mirror.handle(SyncMessage{SyncMessage::ProjectAck{2, true, std::nullopt}});
    primary.mirror.handle(SyncMessage{SyncMessage::ProjectAck{9, false, QStringLiteral("undecodable project")}});
    EXPECT_EQ(primary.mirror.peerAckedRev(), 4);
}

TEST(SyncMirrorLink, LinkUpAndDownStartAndStopTheTimingStackAndAFollowingBackupTakesLocalControl) {
    MirrorWorld backup(SyncRole::backup);
    // Following is set by hand because the link-down result depends on it: only a Backup that was
    // following when the link dropped has something to rejoin.
    backup.mirror.setLocalControl(false);
    backup.attach();
    backup.linkUp();
    EXPECT_TRUE(backup.mirror.timingStackRunning());
    backup.linkUp();  // a second link-up holds nothing twice
    backup.linkDown();
    EXPECT_FALSE(backup.mirror.timingStackRunning());
    // Two link-ups and one link-down leave exactly one hold and one release. A second hold would
    // show up as an extra true, and would need a release of its own that a single link-down does
    // not give.
    EXPECT_EQ(backup.activityHolds, (std::vector<bool>{true, false}));
    EXPECT_TRUE(backup.mirror.localControl());
    EXPECT_TRUE(backup.mirror.rejoinPending());

    // A Backup already under local control is not offered to rejoin.
    MirrorWorld local(SyncRole::backup);
    local.mirror.setLocalControl(true);
    local.linkUp();
    local.linkDown();
    EXPECT_FALSE(local.mirror.rejoinPending());
}

TEST(SyncMirrorLink, AWindowThatAppearsAfterTheLinkCameUpRunsTheLinkUpActionsOnce) {
    MirrorWorld primary(SyncRole::primary);
    primary.addClips({"a.mov"});
    // The state is set on the engine while the mirror has no window attached, so the link-up work
    // cannot have been done yet and is left for the attach to catch up on.
    primary.engine.setLinkState(SyncLinkState::connected);
    log::Recorder log;
    primary.attach();
    QCoreApplication::processEvents();
    // The notice must come first: the push that follows logs under the same tag, so checking only
    // that the line exists would not catch the actions running ahead of it.
    EXPECT_EQ(log.linesTagged("[SYNC-MIRROR]").front(),
              "[SYNC-MIRROR] link was up before the main view: running link-up actions now");
    EXPECT_TRUE(primary.mirror.linkUpHandled());
    EXPECT_EQ(primary.pushes().size(), 1u);
}

TEST(SyncMirrorLink, ANewPairingStartsUnmirroredAndForgetsWhatBlockedTheFollow) {
    MirrorWorld backup(SyncRole::backup);
    // Every value is set to the opposite of what is expected below, so the checks cannot pass on
    // defaults that the new pairing never touched.
    backup.mirror.setLocalControl(false);
    backup.mirror.setRejoinPending(true);
    backup.mirror.setFollowBlocked(QStringLiteral("a.mov"));
    backup.mirror.pairingEstablished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(backup.mirror.localControl());
    EXPECT_FALSE(backup.mirror.rejoinPending());
    EXPECT_FALSE(backup.mirror.followBlocked());
}

TEST(SyncMirrorLink, TheHeartbeatReportsTheRevisionOfThisMachinesRole) {
    MirrorWorld backup(SyncRole::backup);
    backup.attach();
    backup.linkUp();
    // Revision 7 is the first this Backup sees, and it is taken as it stands: revisions need not
    // start at 1 on the receiving side, and a push without clips is applied too.
    backup.mirror.handle(SyncMessage{MirrorWorld::pushOf(7, "Show", {})});
    EXPECT_EQ(backup.engine.providers().projectRev(), 7);
    // The same machine made Primary reports what it sent.
    backup.engine.setPairing(test::pairingOfRole(SyncRole::primary));
    // Sent and applied revisions are kept apart, and the role at the time of asking picks one.
    // This machine has applied 7 but sent nothing, so as a Primary it reports 0; reporting 7 would
    // claim a push that never went out.
    EXPECT_EQ(backup.engine.providers().projectRev(), 0);
}

TEST(SyncMirrorDispatch, EachMessageReachesItsRoleOnly) {
    struct Case {
        const char* name;
        SyncRole role;
        SyncMessage message;
        const char* logLine;  // nullptr: nothing logged
        bool asksForUpdate;
        bool matchesOutput;
    };
    const std::vector<Case> cases = {
        {"update check on a Backup", SyncRole::backup, SyncMessage{SyncMessage::CheckUpdates{}},
         "[SYNC] remote update check requested", true, false},
        {"update check on a Primary", SyncRole::primary, SyncMessage{SyncMessage::CheckUpdates{}}, nullptr, false,
         false},
        {"output settings on a Backup", SyncRole::backup, SyncMessage{SyncMessage::OutputSettingsSnapshot{}},
         "[SYNC] primary asked to match output settings", false, true},
        {"output settings on a Primary", SyncRole::primary, SyncMessage{SyncMessage::OutputSettingsSnapshot{}}, nullptr,
         false, false},
        {"legacy media need", SyncRole::backup, SyncMessage{SyncMessage::MediaNeed{}},
         "[SYNC-MEDIA] ignoring legacy media frame from peer", false, false},
        {"legacy missing report", SyncRole::primary, SyncMessage{SyncMessage::MissingReport{}},
         "[SYNC-MEDIA] ignoring legacy media frame from peer", false, false},
        {"legacy approval", SyncRole::primary, SyncMessage{SyncMessage::MediaApprove{}},
         "[SYNC-MEDIA] ignoring legacy mediaApprove from peer", false, false},
        {"legacy verification result", SyncRole::primary, SyncMessage{SyncMessage::VerifyResult{}}, nullptr, false,
         false},
        {"heartbeat", SyncRole::backup, SyncMessage{SyncMessage::Heartbeat{}}, nullptr, false, false},
        {"a push on a Primary", SyncRole::primary, SyncMessage{MirrorWorld::pushOf(1, "Show", {})}, nullptr, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorWorld world(c.role);
        int outputMatches = 0;
        QSignalSpy updates(&world.mirror, &SyncMirror::orveloRemoteUpdateCheck);
        QSignalSpy applied(&world.mirror, &SyncMirror::revisionsChanged);
        // The services are built from nothing here, so the engine has to be named again beside the
        // one callback being counted.
        world.mirror.install([&] {
            SyncMirrorServices s;
            s.engine = &world.engine;
            s.applyOutputSettings = [&](const SyncMessage::OutputSettingsSnapshot&) { ++outputMatches; };
            return s;
        }());
        world.attach();
        // Started after the attach so that it holds only what handling the message logs. The
        // checks below compare the whole log, and a stray line from the setup would fail them.
        log::Recorder log;
        world.mirror.handle(c.message);
        if (c.logLine) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{c.logLine});
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        EXPECT_EQ(updates.count(), c.asksForUpdate ? 1 : 0);
        EXPECT_EQ(outputMatches, c.matchesOutput ? 1 : 0);
        // No message in the table may change a revision. For the push on a Primary this is the
        // main check, since a dropped push leaves no log line to look for.
        EXPECT_EQ(applied.count(), 0);
    }
}

TEST(SyncMirrorQueries, WebRowsAndLoopTransitionsAreFoundInThePlaylist) {
    struct Case {
        const char* name;
        PlaylistItemKind kind;
        bool looping;
        TransitionType transition;
        bool web;
        bool loopTransition;
    };
    // A loop transition needs all three at once: a clip, looping, and a transition other than
    // none. The middle rows each lack one of them, and the last has looping and a slide but is a
    // web page, so it counts as a web row only.
    for (const Case& c :
         {Case{"plain clip", PlaylistItemKind::clip, false, TransitionType::none, false, false},
          Case{"looping clip with a crossfade", PlaylistItemKind::clip, true, TransitionType::crossfade, false, true},
          Case{"looping clip without transition", PlaylistItemKind::clip, true, TransitionType::none, false, false},
          Case{"clip with a transition, not looping", PlaylistItemKind::clip, false, TransitionType::wipe, false,
               false},
          Case{"looping web page with a slide", PlaylistItemKind::web, true, TransitionType::slide, true, false}}) {
        SCOPED_TRACE(c.name);
        MirrorWorld world(SyncRole::primary);
        // Asked before the attach, when the mirror has no playlist to look in: the answer must be
        // a plain no.
        EXPECT_FALSE(world.mirror.projectHasWebRows());
        world.attach();
        // The web case keeps this local file address too, so it is the row's kind that decides and
        // not the form of its URL.
        PlaylistItem row(QUrl::fromLocalFile(QStringLiteral("/media/a.mov")));
        row.kind = c.kind;
        row.isLooping = c.looping;
        row.transitionType = c.transition;
        world.playlist.setItems({row});
        EXPECT_EQ(world.mirror.projectHasWebRows(), c.web);
        EXPECT_EQ(world.mirror.projectHasLoopTransitions(), c.loopTransition);
    }
}

}  // namespace
}  // namespace orvelo
