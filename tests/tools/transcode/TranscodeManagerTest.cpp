// The transcode manager over a real playlist and project, with conversions held in the
// middle by the test: the run's states and status texts, refusals, cancel, failures, where
// movies are written and what is deleted again, and the switch of rows to their movies.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include "HeldConversion.h"
#include "Patience.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "tools/transcode/TranscodeManager.h"

namespace orvelo {
namespace {

// Wires a manager to a playlist and a project, with a conversion that stops in the middle until
// the test releases it. That gives each test a fixed moment at which to look at the run or
// interfere with it. The waits below run the event loop, which the manager needs to move on.
class TranscodeManagerTest : public testing::Test {
protected:
    TranscodeManagerTest() {
        manager.setPlaylist(&playlist);
        manager.setProject(&project);
    }

    // A clip row over an empty file of that name in the test's folder.
    PlaylistItem clip(const QString& name) {
        // The file may stay empty because the held conversion takes the place of the real one. It
        // is closed on return, and the facts are given by hand: 25 frames a second for 10 seconds.
        // Each call makes a new row with a new id, also for a name used before.
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        VideoFileInfo info;
        info.frameRate = 25.0;
        info.duration = 10.0;
        return PlaylistItem(QUrl::fromLocalFile(file.fileName()), info);
    }

    void start(const QList<PlaylistItem>& rows) {
        // Everything is left at the original, so no rate tag enters the names and A.mp4 becomes
        // A_ProRes.mov.
        manager.start(rows, TranscodePreset::proResHQ, TranscodeResolution::original, TranscodeFrameRate::original);
    }

    bool waitUntilIdle() {
        return QTest::qWaitFor([&] { return !manager.isRunning(); }, test::kPatienceMs);
    }

    bool statusBecomes(const QUuid& id, const QString& status) {
        // An id without a status gives an empty text here, so waiting for a row that was never
        // queued runs into the timeout.
        return QTest::qWaitFor([&] { return manager.statusByItem().value(id) == status; }, test::kPatienceMs);
    }

    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files | QDir::System, QDir::Name); }

    QTemporaryDir folder;
    PlaylistManager playlist;
    ProjectManager project{ProjectServices{}};
    // Declared before the manager, which takes its conversion from it while being built. Members
    // are destroyed in reverse order, so the manager goes first, while the conversion, project and
    // playlist it works with still exist.
    test::HeldConversion conversion;
    TranscodeManager manager{nullptr, conversion.conversion()};
};

TEST_F(TranscodeManagerTest, ASecondStartAndAnEmptyListChangeNothing) {
    QSignalSpy changes(&manager, &TranscodeManager::changed);
    start({});
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(changes.count(), 0);

    const PlaylistItem a = clip(QStringLiteral("A.mp4"));
    const PlaylistItem b = clip(QStringLiteral("B.mp4"));
    playlist.setItems({a, b});
    start({a});
    // Waits until A is inside its conversion, so the second start surely meets a run in progress.
    ASSERT_TRUE(conversion.waitUntilHeld());
    // Signals sent so far are the first run's own; the refused start may add none to them.
    const int changesWhileRunning = int(changes.count());
    start({b});
    // The refused rows are not queued behind the running ones: the count stays at 1 and B gets no
    // status at all.
    EXPECT_EQ(manager.queuedCount(), 1);
    EXPECT_FALSE(manager.statusByItem().contains(b.id));
    EXPECT_EQ(changes.count(), changesWhileRunning);
    // The run is let go and waited for, so the test does not end with a conversion still held.
    conversion.release();
    ASSERT_TRUE(waitUntilIdle());
}

TEST_F(TranscodeManagerTest, ACancelDuringTheSecondOfThreeRowsKeepsTheFirstAndOpensNoMore) {
    const PlaylistItem a = clip(QStringLiteral("A.mp4"));
    const PlaylistItem b = clip(QStringLiteral("B.mp4"));
    const PlaylistItem c = clip(QStringLiteral("C.mp4"));
    playlist.setItems({a, b, c});
    start({a, b, c});
    // Every row has its status as soon as start() returns, including those that are not yet
    // reached.
    EXPECT_EQ(manager.statusByItem().value(c.id), TranscodeManager::kWaiting);
    ASSERT_TRUE(conversion.waitUntilHeld());
    // Lets only A's conversion through; the next one, B's, is held again.
    conversion.release();
    ASSERT_TRUE(statusBecomes(a.id, TranscodeManager::kReplaced));

    // The report comes from inside B's conversion and reaches the manager through the event loop,
    // hence the wait before its state is read. B is then known to be under way when the cancel
    // comes.
    ASSERT_TRUE(conversion.reportProgress(0.4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.currentProgress() == 0.4; }, test::kPatienceMs));
    EXPECT_EQ(manager.currentItemID(), b.id);
    EXPECT_EQ(manager.statusByItem().value(b.id), TranscodeManager::kTranscoding);
    EXPECT_EQ(manager.statusByItem().value(c.id), TranscodeManager::kWaiting);
    EXPECT_EQ(filesInFolder(), (QStringList{"A.mp4", "A_ProRes.mov", "B.mp4", "C.mp4"}))
        << "B's movie is named only once whole";

    // Nothing releases B here: the cancel alone has to end its conversion, and C has to be given
    // up without being started.
    manager.requestCancel();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(manager.statusByItem().value(a.id), TranscodeManager::kReplaced);
    EXPECT_EQ(manager.statusByItem().value(b.id), TranscodeManager::kCancelled);
    EXPECT_EQ(manager.statusByItem().value(c.id), TranscodeManager::kCancelled);
    // The finished count covers A alone, while the queued count keeps the whole run of three,
    // cancelled rows included.
    EXPECT_EQ(manager.finishedCount(), 1);
    EXPECT_EQ(manager.queuedCount(), 3);
    // Once idle, no row is current and the progress falls back to 0 from the 0.4 reported for B.
    EXPECT_FALSE(manager.currentItemID().has_value());
    EXPECT_EQ(manager.currentProgress(), 0.0);
    EXPECT_TRUE(manager.cancelRequested()) << "until the next start";
    EXPECT_EQ(filesInFolder(), (QStringList{"A.mp4", "A_ProRes.mov", "B.mp4", "C.mp4"}));
}

// Something else takes the movie's name while it is being written: it is left alone, and a
// finished movie takes the next name.
TEST_F(TranscodeManagerTest, ANameTakenMeanwhileIsLeftAlone) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        const PlaylistItem a = clip(QStringLiteral("A.mp4"));
        playlist.setItems({a});
        start({a});
        ASSERT_TRUE(conversion.waitUntilHeld());
        // The name was free when the run began and is taken only now, with the conversion held. A
        // name chosen at the start and then used blindly would overwrite this file.
        QFile other(folder.filePath(QStringLiteral("A_ProRes.mov")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("keep me");
        other.close();

        if (cancel)
            manager.requestCancel();
        else
            conversion.release();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), "keep me");
        other.close();
        if (cancel) {
            // The only ProRes name left is the other file's; the cancelled movie has left nothing.
            EXPECT_EQ(filesInFolder(), (QStringList{"A.mp4", "A_ProRes.mov"}));
        } else {
            // The finished movie moves on to number 2, and the row must point at that name and not
            // at the plain one.
            EXPECT_EQ(filesInFolder(), (QStringList{"A.mp4", "A_ProRes 2.mov", "A_ProRes.mov"}));
            EXPECT_EQ(playlist.items()[0].filePath(), folder.filePath(QStringLiteral("A_ProRes 2.mov")));
        }
        // Empties the folder, so that the second round finds the plain name free again.
        for (const QString& name : filesInFolder()) QFile::remove(folder.filePath(name));
    }
}

TEST_F(TranscodeManagerTest, AFailedConversionSaysWhyAndLeavesNoBrokenMovie) {
    const PlaylistItem a = clip(QStringLiteral("A.mp4"));
    playlist.setItems({a});
    start({a});
    ASSERT_TRUE(conversion.waitUntilHeld());
    // Passing a text makes the held conversion fail with it; the manager puts its prefix in front
    // to form the status.
    conversion.release(QStringLiteral("decode failed"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(manager.statusByItem().value(a.id), QStringLiteral("Failed: decode failed"));
    EXPECT_EQ(manager.finishedCount(), 0);
    EXPECT_EQ(filesInFolder(), QStringList{"A.mp4"}) << "the next run takes the plain name again";
    // The row is compared as a whole: it still plays its source, under its old id.
    EXPECT_EQ(playlist.items()[0], a);
}

TEST_F(TranscodeManagerTest, AFinishedMovieSwitchesItsRowOrIsKeptBesideIt) {
    struct Case {
        const char* name;
        // What happens to the playlist while the row converts.
        std::function<void(PlaylistManager&, TranscodeManager&, const PlaylistItem& converting)> meanwhile;
        QString status;
        int switchedIndex;  // -1: no row switched
    };
    // A row is looked for by its id first and then by the file it plays, as the third case shows
    // with a new id over the same file. If neither is found, or there is no playlist, the movie is
    // still saved and only the status says that no row was switched.
    const Case cases[] = {
        {"the row is found by its id", [](PlaylistManager&, TranscodeManager&, const PlaylistItem&) {},
         TranscodeManager::kReplaced, 1},
        {"deleted meanwhile",
         [](PlaylistManager& rows, TranscodeManager&, const PlaylistItem&) { rows.setItems({rows.items()[0]}); },
         TranscodeManager::kSavedNotSwitched, -1},
        {"deleted, but another row plays the same file",
         [](PlaylistManager& rows, TranscodeManager&, const PlaylistItem& converting) {
             PlaylistItem again = converting;
             again.id = QUuid::createUuid();
             rows.setItems({rows.items()[0], again});
         },
         TranscodeManager::kReplaced, 1},
        {"the playlist is gone",
         [](PlaylistManager&, TranscodeManager& manager, const PlaylistItem&) { manager.setPlaylist(nullptr); },
         TranscodeManager::kSavedNotSwitched, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One case takes the playlist away from the manager, so it is set again each time, and the
        // cases do not depend on their order.
        manager.setPlaylist(&playlist);
        // Cleared so that a change seen at the end of the case was made by this case's switch.
        project.setHasUnsavedChanges(false);
        const PlaylistItem first = clip(QStringLiteral("First.mp4"));
        PlaylistItem converting = clip(QStringLiteral("Intro.mp4"));
        // Gives the row something besides its path to lose, so the switch can be seen to carry
        // bookmarks over.
        converting.bookmarks.push_back(TimecodeBookmark{});
        playlist.setItems({first, converting});
        // Badges left by an earlier case would upset the checks below, which expect exactly one
        // badge or none.
        manager.clearCompletedBadges();

        start({converting});
        ASSERT_TRUE(conversion.waitUntilHeld());
        const QString movie = folder.filePath(QStringLiteral("Intro_ProRes.mov"));
        // Runs while the conversion is held, so the playlist changes after the row was queued and
        // before its movie is done.
        c.meanwhile(playlist, manager, converting);
        conversion.release();
        ASSERT_TRUE(waitUntilIdle());

        // The status stays under the id the row was queued with, even when the switched row has
        // another.
        EXPECT_EQ(manager.statusByItem().value(converting.id), c.status);
        // A saved movie counts as finished whether or not a row was switched to it.
        EXPECT_EQ(manager.finishedCount(), 1);
        EXPECT_TRUE(QFile::exists(movie));
        if (c.switchedIndex >= 0) {
            const PlaylistItem& switched = playlist.items()[c.switchedIndex];
            EXPECT_EQ(switched.filePath(), movie);
            // The switched row does not go by the queued id, and the badge is kept under the id it
            // has now. Code that holds on to the old id will not find the row in the playlist any
            // more.
            EXPECT_NE(switched.id, converting.id);
            EXPECT_EQ(manager.recentlyCompletedIDs(), QSet<QUuid>{switched.id});
            EXPECT_EQ(switched.bookmarks, converting.bookmarks);
            EXPECT_TRUE(project.hasUnsavedChanges());
        } else {
            EXPECT_TRUE(manager.recentlyCompletedIDs().isEmpty());
        }
        // Frees the plain name, so that the next case's movie is not given a number.
        QFile::remove(movie);
    }
}

// The finished movie is read off the window's thread; its row takes what was read.
TEST_F(TranscodeManagerTest, TheFinishedMovieIsReadOffTheMainThread) {
    // Atomic because the probe may write it on another thread while this one reads it.
    std::atomic<bool> readOnMainThread = false;
    // Stands in for the global probe. It notes whether it was called on the application's own
    // thread and reports 50 frames a second, which differs from the 25 that clip() gives.
    setMetadataProbe([&readOnMainThread](const QString& path) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) readOnMainThread = true;
        VideoFileInfo info;
        info.filename = QFileInfo(path).fileName();
        info.frameRate = 50.0;
        return info;
    });
    const PlaylistItem converting = clip(QStringLiteral("Intro.mp4"));
    playlist.setItems({converting});

    start({converting});
    ASSERT_TRUE(conversion.waitUntilHeld());
    conversion.release();
    ASSERT_TRUE(waitUntilIdle());
    // The probe refers to a local variable of this test, so it has to be taken out before the test
    // ends.
    setMetadataProbe({});

    EXPECT_FALSE(readOnMainThread);
    // Shows that the probe was really used: the row would otherwise not have changed from 25 to
    // 50.
    EXPECT_EQ(playlist.items()[0].fileInfo.frameRate, 50.0);
}

// A converter faster than the window: its reports wait as one, carrying the newest fraction,
// so that a burst costs the window one redraw, not one per picture; and the finished movie
// takes its row where it stands in the list, which is not copied for it.
TEST_F(TranscodeManagerTest, ABurstOfProgressCostsTheWindowOneRedrawAndTheRowChangesInPlace) {
    constexpr int kReports = 1000;
    std::atomic<bool> burstDone = false;
    std::atomic<bool> mayFinish = false;
    // A manager of its own, since the fixture's conversion sends one report at a time. This one
    // sends 1000 in a row, from 0.001 up to exactly 1.0, and then waits, so that the run does not
    // end and reset the progress before the test has seen it.
    TranscodeManager fast(nullptr,
                          [&](const TranscodeRequest&, const std::atomic<bool>&,
                              const TranscodeProgress& progress) -> std::optional<QString> {
                              for (int report = 1; report <= kReports; ++report) progress(double(report) / kReports);
                              burstDone = true;
                              while (!mayFinish) QThread::msleep(1);
                              return std::nullopt;
                          });
    fast.setPlaylist(&playlist);
    fast.setProject(&project);
    const PlaylistItem converting = clip(QStringLiteral("Burst.mp4"));
    playlist.setItems({clip(QStringLiteral("Before.mp4")), converting});
    // The address of the list's storage. constData() never detaches the list, so a different
    // address later means that the rows were copied.
    const PlaylistItem* listed = playlist.items().constData();

    fast.start({converting}, TranscodePreset::proResHQ, TranscodeResolution::original, TranscodeFrameRate::original);
    // The window is busy while the burst comes: nothing of it is taken yet.
    while (!burstDone) QThread::msleep(1);
    // Attached after the burst has been sent, so it counts only what the window gets once it
    // handles events again.
    QSignalSpy changes(&fast, &TranscodeManager::changed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fast.currentProgress() == 1.0; }, test::kPatienceMs));
    // A few signals are allowed for other changes of state; without merging, there would be about
    // 1000.
    EXPECT_LE(changes.count(), 3) << "one redraw per report";
    mayFinish = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fast.isRunning(); }, test::kPatienceMs));
    EXPECT_EQ(fast.statusByItem().value(converting.id), TranscodeManager::kReplaced);
    // The row did change, so the unmoved storage checked next is not merely the result of nothing
    // having happened.
    EXPECT_NE(playlist.items()[1].filePath(), converting.filePath());
    EXPECT_EQ(playlist.items().constData(), listed) << "the list was copied to switch one row";
}

TEST_F(TranscodeManagerTest, OnlySwitchingTheLoadedRowAsksForItToBeCuedAgain) {
    // B at index 1 is the row converted in both rounds; it is the loaded one in the first round
    // and not in the second.
    for (const int current : {1, 0}) {
        SCOPED_TRACE(current);
        const PlaylistItem a = clip(QStringLiteral("A.mp4"));
        const PlaylistItem b = clip(QStringLiteral("B.mp4"));
        playlist.setItems({a, b});
        playlist.setCurrentIndex(current);
        // Made anew in each round, so the count starts at zero.
        QSignalSpy reloads(&manager, &TranscodeManager::reloadCurrentClipRequested);
        start({b});
        ASSERT_TRUE(conversion.waitUntilHeld());
        conversion.release();
        ASSERT_TRUE(waitUntilIdle());
        // The clip is asked for again only because the loaded row now plays another file. With A
        // loaded, a request would disturb a clip that has not changed.
        EXPECT_EQ(reloads.count(), current == 1 ? 1 : 0);
    }
}

TEST_F(TranscodeManagerTest, ClearingNoBadgesPublishesNothing) {
    // The manager is new and has completed nothing, so there is no badge to clear and no reason
    // for a redraw.
    QSignalSpy changes(&manager, &TranscodeManager::changed);
    manager.clearCompletedBadges();
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace
}  // namespace orvelo
