// The availability sweep on a real worker, stepped by the application's manual time: a
// clip whose file goes away turns offline at the next tick and back when it returns, only
// a change redraws, and a sweep held up by an unanswering check is never joined by another.

#include "ColumnWorld.h"
#include "mainwindow/playlist/AvailabilitySweep.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace orvelo {
namespace {

using std::chrono::milliseconds;

// Lets the worker's answer reach the main thread; the bound only keeps a broken sweep
// from hanging the test.
void finishSweep(const AvailabilitySweep& sweep) {
    const QDeadlineTimer bound(10000);
    while (sweep.isSweeping() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(sweep.isSweeping());
}

TEST(AvailabilitySweep, AFileThatGoesAwayTurnsItsRowOfflineAtTheNextTickAndBack) {
    test::ColumnWorld world;
    const QString movie = world.files.filePath(QStringLiteral("show.mov"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::ColumnWorld::twoSecondMovie()), movie));
    const QString away = movie + QStringLiteral(".away");
    world.playlist.setItems({world.folder(QStringLiteral("Act 1")),
                             PlaylistItem(QUrl::fromLocalFile(movie), test::ColumnWorld::movieInfo())});
    AvailabilitySweep sweep(world.playlist);
    sweep.start();
    sweep.start();
    QSignalSpy redraws(&world.playlist, &PlaylistManager::itemsChanged);

    world.time.advance(AvailabilitySweep::kInterval);
    finishSweep(sweep);
    EXPECT_TRUE(world.playlist.items()[1].isAvailable());
    EXPECT_EQ(redraws.count(), 0) << "a first answer for a path is no change";

    ASSERT_TRUE(QFile::rename(movie, away));
    world.time.advance(AvailabilitySweep::kInterval);
    finishSweep(sweep);
    EXPECT_FALSE(world.playlist.items()[1].isAvailable());
    EXPECT_EQ(redraws.count(), 1);

    world.time.advance(AvailabilitySweep::kInterval);
    finishSweep(sweep);
    EXPECT_EQ(redraws.count(), 1) << "the same answer again redraws nothing";

    ASSERT_TRUE(QFile::rename(away, movie));
    world.time.advance(AvailabilitySweep::kInterval);
    finishSweep(sweep);
    EXPECT_TRUE(world.playlist.items()[1].isAvailable());
    EXPECT_EQ(redraws.count(), 2);
}

// A check that holds until the test lets it go, as on a network mount that stopped answering.
class HeldCheck {
public:
    bool check(const QString&) {
        ++calls;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return open_; });
        return true;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }
    std::atomic<int> calls{0};

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

TEST(AvailabilitySweep, ATickWhileASweepHangsStartsNoOtherCheck) {
    test::ColumnWorld world;
    world.playlist.setItems({world.clip(QStringLiteral("a.mov"))});
    HeldCheck held;
    AvailabilitySweep sweep(world.playlist, [&held](const QString& path) { return held.check(path); });
    sweep.start();

    world.time.advance(AvailabilitySweep::kInterval);
    const QDeadlineTimer bound(10000);
    while (held.calls == 0 && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    world.time.advance(AvailabilitySweep::kInterval * 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(held.calls, 1);
    EXPECT_TRUE(sweep.isSweeping());

    held.release();
    finishSweep(sweep);
    world.time.advance(AvailabilitySweep::kInterval);
    finishSweep(sweep);
    EXPECT_EQ(held.calls, 2) << "the ticks check again once the held sweep is done";
}

TEST(AvailabilitySweep, APlaylistWithoutFileRowsStartsNoWork) {
    test::ColumnWorld world;
    world.playlist.setItems({world.folder(QStringLiteral("Act 1"))});
    world.playlist.addWebPage(QStringLiteral("https://example.org"));
    std::atomic<int> checks{0};
    AvailabilitySweep sweep(world.playlist, [&checks](const QString&) { return bool(++checks); });
    sweep.start();
    world.time.advance(AvailabilitySweep::kInterval * 3);
    EXPECT_FALSE(sweep.isSweeping());
    EXPECT_EQ(checks, 0);
}

}  // namespace
}  // namespace orvelo
