/*
 * Checks that updateItem() called on a worker thread takes effect only when the main event loop
 * runs, on the main thread, and not at all if the playlist is destroyed first. Each test lets the
 * worker finish before the loop is pumped, so the state between the call and its delivery can be
 * examined.
 */
#include "model/PlaylistManager.h"

#include "PlaylistRows.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <QUndoStack>

#include <memory>

namespace orvelo {
namespace {

TEST(PlaylistUpdateFromWorker, LandsOnTheMainThreadAndChangesNothingElse) {
    QUndoStack undo;
    PlaylistManager playlist;
    playlist.setUndoStack(&undo);
    playlist.setItems(test::layout({"m:r0", "F:F", "m:f2@F", "s:s3", "a+:a4"}));
    playlist.activateItem(2);
    playlist.setSelectedIndices({0, 2});
    const auto before = playlist.items();

    QList<QThread*> changedOn;
    // A direct connection runs the lambda on the emitting thread. The default would queue a signal
    // from the worker over to the main thread and so hide a wrong one.
    QObject::connect(
        &playlist, &PlaylistManager::itemsChanged, &playlist, [&] { changedOn.append(QThread::currentThread()); },
        Qt::DirectConnection);

    PlaylistItem renamed = before[2];
    renamed.displayName = QStringLiteral("Renamed on a worker");
    std::unique_ptr<QThread> worker(
        QThread::create([&] { playlist.updateItem(renamed, QStringLiteral("Rename Clip")); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));

    // Nothing happens until the main loop runs the re-posted call.
    EXPECT_EQ(playlist.items(), before);
    EXPECT_EQ(undo.count(), 0);

    QCoreApplication::processEvents();
    ASSERT_EQ(changedOn.size(), 1);
    EXPECT_EQ(changedOn.first(), QThread::currentThread());
    EXPECT_EQ(undo.undoText(), QStringLiteral("Rename Clip"));
    auto expected = before;
    expected[2] = renamed;
    EXPECT_EQ(playlist.items(), expected);
    EXPECT_EQ(playlist.currentIndex(), 2);
    EXPECT_EQ(playlist.selectedIndex(), 2);
    EXPECT_EQ(playlist.selectedIndices(), PlaylistManager::IndexSet({0, 2}));
}

TEST(PlaylistUpdateFromWorker, ACallForAPlaylistThatIsGoneIsDropped) {
    QUndoStack undo;  // outlives the playlist: a call that still ran would leave its step here
    auto playlist = std::make_unique<PlaylistManager>();
    playlist->setUndoStack(&undo);
    playlist->setItems(test::layout({"m:r0"}));
    PlaylistItem renamed = playlist->items()[0];
    renamed.displayName = QStringLiteral("Renamed on a worker");
    // A plain pointer, so the worker shares no ownership and reset() below really destroys the
    // playlist.
    PlaylistManager* target = playlist.get();
    std::unique_ptr<QThread> worker(
        QThread::create([target, renamed] { target->updateItem(renamed, QStringLiteral("Rename Clip")); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    // The worker has already returned, so only the posted call is still waiting when the playlist
    // goes.
    playlist.reset();
    QCoreApplication::processEvents();  // must not touch the destroyed playlist
    EXPECT_EQ(undo.count(), 0);
}

}  // namespace
}  // namespace orvelo
