// The end of a clip over a real engine: auto-follow rows playing through one after another,
// the fallback load when the switch fails, the start-in-black arrival, the rows that stop
// where they end, and the merge of fresh file information.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "OutputPicture.h"
#include "TestMedia.h"
#include "TransportWorld.h"
#include "log/Log.h"
#include "mainwindow/CurrentItemFileInfo.h"
#include "mainwindow/transport/TransportReadouts.h"
#include "mainwindow/window/CurrentClipSupport.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClipAt;

// Two-second clips end in real time; manual time moves along so that the follow-ups run.
constexpr int kChainTimeoutMs = 20'000;

// Tests reach the end of a clip in two ways: they let a two-second clip play out with `runUntil`,
// or they call the end handler directly and advance the manual clock. The second way is quicker
// and lets a test stop between the handler's steps.
class EndOfClip : public testing::Test {
protected:
    test::TransportWorld world;

    // Each test uses file names of its own, so the engine's current path tells which row's clip it
    // holds.
    std::string clipNamed(const std::string& name) {
        return transportClipAt(engine::test::scratchFolder() + "/end-of-clip", name);
    }

    PlaylistItem followingRow(const std::string& name) {
        PlaylistItem row = clipRow(clipNamed(name));
        row.autoplayNext = true;
        return row;
    }

    // Loads row 0 through the index observer, runs the load's follow-ups (the pre-roll of
    // its follow target among them) and plays.
    void startFirstRow() {
        world.playlist.setCurrentIndex(0);
        ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
        // The pre-roll is started by follow-ups on the manual clock, so time has to move before
        // there is anything to wait for. Playing without the finished pre-roll could make the
        // switch at the end fail and take the fallback path.
        world.advance(milliseconds(100));
        world.preloader->waitForPreRolls();
        ASSERT_TRUE(world.player->play());
        world.settle();
    }

    // Each poll moves the manual clock by 10 ms before it asks `done`, while the engine plays in
    // real time. Returns false after 20 seconds, so callers assert on the result.
    bool runUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                world.advance(milliseconds(10));
                return done();
            },
            kChainTimeoutMs);
    }
};

TEST_F(EndOfClip, AutoFollowRowsPlayThroughWithoutAReload) {
    const PlaylistItem last = clipRow(clipNamed("chain-c.mov"));
    world.setRows({followingRow("chain-a.mov"), followingRow("chain-b.mov"), last});
    startFirstRow();
    // Started after the first row's own load, so that a load line found later can only belong to a
    // row that followed.
    log::Recorder recorder;

    ASSERT_TRUE(runUntil([&] { return world.playlist.currentIndex() == 1; }));
    EXPECT_EQ(world.player->getCurrentFilePath(), world.playlist.items()[1].filePath());
    ASSERT_TRUE(runUntil([&] { return world.playlist.currentIndex() == 2; }));
    EXPECT_EQ(world.player->getCurrentFilePath(), last.filePath());

    // No load was logged, so rows 1 and 2 got on the engine by its own switch and not by a reload.
    EXPECT_FALSE(recorder.contains("[LOAD] Load result: SUCCESS"));
    EXPECT_FALSE(recorder.contains("[CALLBACK] C++ seamless switch failed, falling back to manual load"));
    // The mark that the engine made the transition must be used up by the row change; one left
    // over would affect a later change of row.
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
    // The last row has no auto mode: it stops where it ends, its end marked.
    ASSERT_TRUE(runUntil([&] {
        return recorder.contains("[CALLBACK] Not processing autoplay - autoplayNext: false, isLooping: false");
    }));
    // The end is marked by a delayed step on the manual clock, not in the moment the log line is
    // written.
    world.advance(milliseconds(70));
    EXPECT_TRUE(world.state.hasReachedEnd());
    EXPECT_EQ(world.playlist.currentIndex(), 2);
}

TEST_F(EndOfClip, FailedSwitchAdvancesAndLoadsTheTargetOnce) {
    const PlaylistItem target = clipRow(clipNamed("fallback-b.mov"));
    world.setRows({followingRow("fallback-a.mov"), target});
    startFirstRow();
    // Throws away the target that `startFirstRow` had waited for, so the engine has nothing to
    // switch to when the clip ends.
    world.player->clearNextVideoPreload();
    log::Recorder recorder;

    ASSERT_TRUE(runUntil(
        [&] { return recorder.contains("[CALLBACK] C++ seamless switch failed, falling back to manual load"); }));
    // The row moves on although the switch failed, and the load then follows from the new row.
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    world.advance(milliseconds(100));
    EXPECT_TRUE(world.waitForLoaded(target.filePath()));
    // Counts every load result, not just successes, so a failed first try followed by a second one
    // would show up as 2.
    std::size_t loads = 0;
    for (const std::string& line : recorder.lines())
        if (line.find("[LOAD] Load result") != std::string::npos) ++loads;
    EXPECT_EQ(loads, 1u);
}

TEST_F(EndOfClip, StartInBlackTargetArrivesPausedOnItsClampedInAndStaysThere) {
    PlaylistItem target = clipRow(clipNamed("black-b.mov"));
    // A start-in-black row must not roll on arrival, although the row before it follows on
    // automatically.
    target.startInBlack = true;
    target.inFrame = 80;  // past the 50-frame file: the arrival clamps it to the last frame
    world.setRows({followingRow("black-a.mov"), target});
    startFirstRow();
    log::Recorder recorder;

    ASSERT_TRUE(runUntil([&] { return world.playlist.currentIndex() == 1; }));
    // Runs the delayed steps of both the arrival and the old clip's end, so the checks below see
    // the state after either could have changed it.
    world.advance(milliseconds(100));
    EXPECT_EQ(world.state.scrubFrame(), 49.0);
    EXPECT_TRUE(world.waitForEngineFrame(49));
    // Being on frame 49 is not enough, since a clip that played to its end would stand there too;
    // the engine must also be paused.
    EXPECT_FALSE(world.engineRolling());
    // The end marker of the clip before lands after the arrival and leaves the new row alone.
    EXPECT_FALSE(world.state.hasReachedEnd());
}

TEST_F(EndOfClip, TheHandOverKeepsPicturesOnTheOutputAndTheReadoutsFollowTheNewClip) {
    // The window's current-row observer, which puts the playhead on the new row's start.
    CurrentClipSupport support{world.context(), *world.preloader};
    // Must come before the first row is made current, so that the observer sees both row changes.
    support.watchCurrentRow();
    const PlaylistItem target = clipRow(clipNamed("hand-over-b.mov"));
    world.setRows({followingRow("hand-over-a.mov"), target});
    startFirstRow();
    log::Recorder recorder;

    // Watched through the end of the first clip and into the second.
    int blackSamples = 0;
    // The output is sampled on every poll until the second clip has reached frame 5, so the
    // hand-over itself falls inside the watched stretch.
    ASSERT_TRUE(runUntil([&] {
        if (test::outputIsBlack(*world.player)) ++blackSamples;
        return world.playlist.currentIndex() == 1 && world.player->playbackState().currentFrame >= 5;
    }));
    EXPECT_EQ(blackSamples, 0);
    const std::vector<std::string> lines = recorder.lines();
    // Finds a whole logged line and gives its position, or `lines.end()` when it was never logged.
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    // The end handler handed the switch over; the advance came with the engine's answer.
    EXPECT_LT(at("[CALLBACK] Attempting C++ seamless switch to next video"),
              at("[CALLBACK] C++ switchToNextVideo result: true"));
    // A missing answer would stand at `lines.end()`, which is later than the attempt and would
    // satisfy the order check above, so its presence is checked separately.
    EXPECT_NE(at("[CALLBACK] C++ switchToNextVideo result: true"), lines.end());
    EXPECT_EQ(world.player->getCurrentFilePath(), target.filePath());
    EXPECT_EQ(world.player->fileInfo().filename.toStdString(), "hand-over-b.mov");
    // Frame 25 is the middle of the 50-frame clip. The first clip ended near frame 49, so a
    // playhead that was never reset would be above the limit.
    EXPECT_LT(world.state.scrubFrame(), 25.0) << "the playhead still stands on the first clip";
    const std::string remaining =
        displayRemainingText(readoutSource(world.state, world.playlist.currentItem())).toStdString();
    // At most two seconds are left and the text rounds up, so either value is right, depending on
    // when the poll caught it.
    EXPECT_TRUE(remaining == "00:02" || remaining == "00:01") << remaining;
}

// The row the engine switches to is found by its id when the engine answers: the operator
// may have moved it, or deleted it (then what follows now is loaded).
TEST_F(EndOfClip, ATargetMovedOrDeletedDuringTheSwitchIsFoundAgainByItsId) {
    // `landsOn` is the row's index after the list was changed, and `clip` the file that must be on
    // the engine by then.
    struct Case {
        const char* name;
        bool deleted;
        int landsOn;
        const char* clip;
    };
    // From rows a, b, c, moving b behind c gives a, c, b, so the target is found at index 2.
    // Deleting b gives a, c, so c now follows and sits at index 1. Both cases share one world, and
    // each sets its rows anew.
    for (const Case c : {Case{"moved", false, 2, "during-b.mov"}, Case{"deleted", true, 1, "during-c.mov"}}) {
        SCOPED_TRACE(c.name);
        world.setRows(
            {followingRow("during-a.mov"), clipRow(clipNamed("during-b.mov")), clipRow(clipNamed("during-c.mov"))});
        world.playlist.setCurrentIndex(0);
        ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
        world.advance(milliseconds(100));  // the pre-roll of the target
        world.preloader->waitForPreRolls();
        log::Recorder recorder;

        world.endOfClip->handleVideoEnded();
        // Only the handler's own queued step runs: the switch is handed over, not yet answered.
        QCoreApplication::sendPostedEvents(world.endOfClip);
        // These two checks make sure the list is changed in the gap the test is about: the switch
        // has been asked for, but its answer is still pending.
        ASSERT_TRUE(recorder.contains("[CALLBACK] Attempting C++ seamless switch to next video"));
        ASSERT_TRUE(world.player->clipWorkPending());
        if (c.deleted)
            world.playlist.removeItem(1);
        else
            world.playlist.moveItem({1}, 3);

        // All three conditions are needed: the index can already be right while the engine still
        // works on the switch or on the load that replaces it.
        ASSERT_TRUE(runUntil([&] {
            return world.playlist.currentIndex() == c.landsOn && !world.player->clipWorkPending() &&
                   world.player->getCurrentFilePath() == QString::fromStdString(clipNamed(c.clip));
        }));
        // Compared with `c.deleted`, so the line must appear for the deleted row and must be
        // absent for the moved one.
        EXPECT_EQ(recorder.contains("[CALLBACK] The follow target was removed during the switch"), c.deleted);
        EXPECT_EQ(world.playlist.currentItem()->filePath(), QString::fromStdString(clipNamed(c.clip)));
    }
}

TEST_F(EndOfClip, AfterTheEngineSwitchedByItselfTheRowCatchesUpAndTheNextEndIsReportedAgain) {
    const PlaylistItem target = clipRow(clipNamed("self-b.mov"));
    world.setRows({followingRow("self-a.mov"), target});
    world.playlist.setCurrentIndex(0);
    ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
    world.advance(milliseconds(100));  // the pre-roll of the target
    world.preloader->waitForPreRolls();
    // Switches the engine behind the playlist's back: it now holds row 1's file while row 0 is
    // still current.
    ASSERT_TRUE(world.player->switchToNextVideo());
    ASSERT_TRUE(world.settle());
    // Stands for an end that was already reported. If the handler left it set, the end of the new
    // clip could go unreported.
    world.player->setHasTriggeredEnd(true);
    log::Recorder recorder;

    world.endOfClip->handleVideoEnded();
    world.advance(milliseconds(10));
    EXPECT_TRUE(recorder.contains("[CALLBACK] C++ seamless switch detected: true"));
    // The handler must notice that the engine is already on the target and only move the row; a
    // second switch would be one too many.
    EXPECT_FALSE(recorder.contains("[CALLBACK] Attempting C++ seamless switch to next video"));
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    EXPECT_EQ(world.player->getCurrentFilePath(), target.filePath());
    EXPECT_FALSE(world.player->hasTriggeredEnd());
    EXPECT_FALSE(recorder.contains("[LOAD] Load result: SUCCESS"));
}

TEST_F(EndOfClip, AnAutoFirstRowThatFollowsItselfLeavesNoHandshakeBehind) {
    PlaylistItem only = clipRow(clipNamed("first-only.mov"));
    // The row asks for the first row to follow, and it is the first row itself. The engine
    // therefore switches, but the index stays 0.
    only.autoplayFirst = true;
    world.setRows({only, clipRow(clipNamed("first-other.mov"))});
    world.playlist.setCurrentIndex(0);
    ASSERT_TRUE(world.waitForLoaded(only.filePath()));
    world.advance(milliseconds(100));
    world.preloader->waitForPreRolls();
    log::Recorder recorder;

    world.endOfClip->handleVideoEnded();
    world.advance(milliseconds(10));
    EXPECT_TRUE(recorder.contains("[CALLBACK] C++ successfully switched to next video seamlessly"));
    EXPECT_EQ(world.playlist.currentIndex(), 0);
    // With no change of index, no row change comes to use up the transition mark, so the handler
    // has to clear it itself.
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
    // So a later change of the row by the operator still loads it.
    world.playlist.setCurrentIndex(1);
    // The recorder began after the first load, so this success belongs to row 1. A leftover mark
    // would have made the change pass for one the engine had already handled.
    EXPECT_TRUE(recorder.contains("[LOAD] Load result: SUCCESS"));
}

// A still whose attached music runs 3.4 s, after a 2 s movie that follows on by itself.
struct StillArrivalCase {
    const char* name;
    AJAOutputMode mode;
};

// Uses the rows and helpers of `EndOfClip`, run once for each output mode.
class StillArrival : public EndOfClip, public testing::WithParamInterface<StillArrivalCase> {
protected:
    // Must match the duration written out in the arguments of `music()` below, since the expected
    // lengths are worked out from it.
    static constexpr double kMusicSeconds = 3.4;

    // A single 320x180 picture without any length of its own, so the row's duration has to come
    // from the attached music.
    static std::string stillImage() {
        return engine::test::testMediaPath(
            {"end-of-clip-still.png", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=1", "-frames:v", "1"}});
    }
    static std::string music() {
        return engine::test::testMediaPath(
            {"end-of-clip-music.wav",
             {"-f", "lavfi", "-i", "sine=frequency=440:duration=3.4", "-ac", "2", "-ar", "48000"}});
    }
    static PlaylistItem rowOf(const std::string& path) {
        return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(path)));
    }

    // Gives the row as it is at the time of the call, so a later call sees file information that
    // was stored in between.
    std::optional<PlaylistItem> current() const { return world.playlist.currentItem(); }
    std::string remainingText() const {
        const std::optional<PlaylistItem> row = current();
        return displayRemainingText(readoutSource(world.state, row)).toStdString();
    }
};

TEST_P(StillArrival, TheReadoutsAndTheRowTakeTheStillsOwnLengthFromTheSwitchOn) {
    // The window's current-row observer, which puts the playhead on the new row's start.
    CurrentClipSupport support{world.context(), *world.preloader};
    support.watchCurrentRow();
    world.settings.outputMode.set(GetParam().mode);
    PlaylistItem attached = rowOf(music());
    // Ties the music to the still above it, so row 2 is sound for row 1 and not a clip to follow
    // on to.
    attached.audioLinkedToPrev = true;
    world.setRows({followingRow("before-still.mov"), rowOf(stillImage()), attached});
    startFirstRow();
    ASSERT_TRUE(runUntil([&] { return world.playlist.currentIndex() == 1; }));

    // From the switch on: the row holds the still's reading, its length the music's.
    const PlaylistItem still = *current();
    EXPECT_EQ(world.player->getCurrentFilePath(), still.filePath());
    EXPECT_NEAR(still.fileInfo.duration, kMusicSeconds, 0.05);
    // The frame count must agree with the length at the row's own rate. At 25 frames a second, 3.4
    // s would be 85 frames.
    EXPECT_EQ(still.fileInfo.totalFrames, std::llround(still.fileInfo.frameRate * still.fileInfo.duration));
    EXPECT_EQ(remainingText(), "00:04") << "3.4 s rounded up, not the movie's 2 s";

    // The playhead goes on past the length of the movie before, and the remaining time with it.
    const double movieEnd = 2.0 * still.fileInfo.frameRate;
    // The five extra frames show that the playhead really passed the old length. At 25 frames a
    // second the movie ends at 50, so this waits for more than 55 of 85 frames, with under 1.2 s
    // left: 00:02, or 00:01 if the poll comes later.
    ASSERT_TRUE(runUntil([&] { return world.state.scrubFrame() > movieEnd + 5; }))
        << "the playhead stayed at " << world.state.scrubFrame();
    const std::string remaining = remainingText();
    EXPECT_TRUE(remaining == "00:02" || remaining == "00:01") << remaining;
    EXPECT_NEAR(current()->fileInfo.duration, kMusicSeconds, 0.05) << "the row keeps its own length";
}

INSTANTIATE_TEST_SUITE_P(OutputModes, StillArrival,
                         testing::Values(StillArrivalCase{"FollowSource", AJAOutputMode::followSource},
                                         StillArrivalCase{"Fixed", AJAOutputMode::fixed}),
                         [](const testing::TestParamInfo<StillArrivalCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores, each name once.
                             return std::string(info.param.name);
                         });

// `looping` and `autoNext` shape row 0 only; `startRow` is the row whose end is reported, and
// `line` the log line that gives the reason for stopping.
struct StoppingCase {
    const char* name;
    bool looping;
    bool autoNext;
    int startRow;
    const char* line;
};

class EndOfClipStops : public EndOfClip, public testing::WithParamInterface<StoppingCase> {};

TEST_P(EndOfClipStops, RowStaysWhereItEndedWithItsEndMarked) {
    const StoppingCase& c = GetParam();
    PlaylistItem first = clipRow(clipNamed("stop-a.mov"));
    first.isLooping = c.looping;
    first.autoplayNext = c.autoNext;
    // Row 1 has auto-follow set in all cases, so when it is the row that ends, only the lack of a
    // row after it can stop it.
    PlaylistItem second = followingRow("stop-b.mov");
    world.setRows({first, second});
    world.playlist.setCurrentIndex(c.startRow);
    ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[c.startRow].filePath()));
    log::Recorder recorder;

    // The clip is loaded but never played: the handler decides from the row's settings, so the end
    // can be reported by hand.
    world.endOfClip->handleVideoEnded();
    world.advance(milliseconds(70));
    EXPECT_TRUE(recorder.contains(c.line));
    EXPECT_EQ(world.playlist.currentIndex(), c.startRow);
    EXPECT_TRUE(world.state.hasReachedEnd());
    // Without a transition no mark may be set, or the operator's next change of row would meet it.
    EXPECT_FALSE(world.state.cppHandledTransition().has_value());
}

// Looping has auto-follow set as well, which shows that looping takes precedence. LastRow ends row
// 1, so its two flags have no part in the result.
INSTANTIATE_TEST_SUITE_P(
    Rows, EndOfClipStops,
    testing::Values(StoppingCase{"Looping", true, true, 0,
                                 "[CALLBACK] Not processing autoplay - autoplayNext: true, isLooping: true"},
                    StoppingCase{"NoAutoMode", false, false, 0,
                                 "[CALLBACK] Not processing autoplay - autoplayNext: false, isLooping: false"},
                    StoppingCase{"LastRow", false, true, 1, "[CALLBACK] No auto-follow target available"}),
    [](const testing::TestParamInfo<StoppingCase>& info) { return std::string(info.param.name); });

TEST_F(EndOfClip, EndWithoutACurrentRowReportsItAndChangesNothing) {
    // There is a row in the list, but none is made current, and that is the case the handler has
    // to catch.
    world.setRows({followingRow("none-a.mov")});
    log::Recorder recorder;
    world.endOfClip->handleVideoEnded();
    world.advance(milliseconds(70));
    EXPECT_TRUE(recorder.contains("[CALLBACK] PlaylistView:607 - ERROR: No current item in video ended callback"));
    // With no row to mark, even the delayed step leaves the end marker unset.
    EXPECT_FALSE(world.state.hasReachedEnd());
}

TEST_F(EndOfClip, ReverseShuttleStateIsClearedBeforeTheAdvance) {
    world.setRows({clipRow(clipNamed("shuttle-a.mov"))});
    world.playlist.setCurrentIndex(0);
    ASSERT_TRUE(world.waitForLoaded(world.playlist.items()[0].filePath()));
    // Starts well inside the 50-frame clip, so the reverse shuttle has frames to run back through
    // before the end is reported.
    ASSERT_TRUE(world.player->seekToFrame(40));
    world.settle();
    world.shuttle->applyShuttleSpeed(-4);
    world.settle();
    world.endOfClip->handleVideoEnded();
    // Only queued events run and the manual clock stands still, so the shuttle has to be cleared
    // in the handler's first step and not in a delayed one.
    QCoreApplication::processEvents();
    EXPECT_EQ(world.state.jklSpeed(), 0);
    EXPECT_FALSE(world.shuttle->hasReverseWatch());
}

// `stored` and `incoming` go into all three text fields alike, and `merged` is what each of them
// must hold afterwards.
struct MergeCase {
    const char* name;
    QString stored;
    QString incoming;
    QString merged;
};

class FileInfoMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(FileInfoMerge, BlankTextsKeepTheStoredNameAndEverythingElseIsIncoming) {
    const MergeCase& c = GetParam();
    VideoFileInfo stored;
    stored.format = stored.containerFormat = stored.pixelFormat = c.stored;
    // The version and the frame count differ on the two sides, so the checks show that they come
    // from the incoming side whatever the texts do.
    stored.fileInfoVersion = QStringLiteral("old");
    stored.totalFrames = 10;
    VideoFileInfo incoming;
    incoming.format = incoming.containerFormat = incoming.pixelFormat = c.incoming;
    incoming.fileInfoVersion = QStringLiteral("new");
    incoming.totalFrames = 50;

    const VideoFileInfo merged = mergedFileInfo(stored, incoming);
    EXPECT_EQ(merged.format, c.merged);
    EXPECT_EQ(merged.containerFormat, c.merged);
    EXPECT_EQ(merged.pixelFormat, c.merged);
    EXPECT_EQ(merged.fileInfoVersion, QStringLiteral("new"));
    EXPECT_EQ(merged.totalFrames, 50);
}

// An incoming text counts as blank when it is empty, "Unknown", a dash or "0", with spaces and
// tabs around it ignored. A line break is not ignored, so "0\n" counts as a name and replaces
// "avc1". When the stored text is blank too there is nothing worth keeping, and "0" replaces
// "Unknown".
INSTANTIATE_TEST_SUITE_P(Texts, FileInfoMerge,
                         testing::Values(MergeCase{"UnknownKeepsStored", "avc1", "Unknown", "avc1"},
                                         MergeCase{"PaddedZeroKeepsStored", "avc1", " \t0 ", "avc1"},
                                         MergeCase{"DashKeepsStored", "avc1", QStringLiteral("\u2014"), "avc1"},
                                         MergeCase{"EmptyKeepsStored", "avc1", "", "avc1"},
                                         MergeCase{"LineBreakIsNotTrimmed", "avc1", "0\n", "0\n"},
                                         MergeCase{"NamedIncomingWins", "avc1", "hvc1", "hvc1"},
                                         MergeCase{"BlankOverBlankTakesIncoming", "Unknown", "0", "0"}),
                         [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvelo
