// Two paired machines over real sockets on loopback, each with its mirror: an edit on the
// Primary reaches the Backup's playlist and disk once the edits settle, and comes back
// acknowledged.

#include "MirrorWorld.h"

#include "../engine/SyncMachine.h"
#include "log/Log.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::MirrorWorld;
using test::SyncMachine;

TEST(SyncMirrorPair, AnEditOnThePrimaryIsAppliedOnTheBackupAndAcknowledged) {
    SyncMachine primaryMachine(QStringLiteral("Primary"));
    SyncMachine backupMachine(QStringLiteral("Backup"));
    primaryMachine.pairWith(backupMachine);
    ASSERT_EQ(primaryMachine.engine.linkState(), SyncLinkState::connected);

    MirrorWorld primary(primaryMachine.engine);
    // The newest time made is the application's: the mirrors' debounce runs on it.
    MirrorWorld backup(backupMachine.engine);
    primary.attach();
    backup.attach();
    QCoreApplication::processEvents();
    ASSERT_TRUE(primary.mirror.linkUpHandled());
    ASSERT_TRUE(backup.mirror.linkUpHandled());

    log::Recorder log;
    primary.addClips({"a.mov", "b.mov"});
    backup.time.advance(SyncMirror::kPushDebounce);
    ASSERT_EQ(primary.pushes().size(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return primary.mirror.peerAckedRev() == 1; }));
    EXPECT_EQ(backup.playlist.items().size(), 2);
    EXPECT_EQ(backup.mirror.lastAppliedRev(), 1);
    EXPECT_TRUE(log.contains("[SYNC-MIRROR] applied project rev 1 (2 rows)"));
    EXPECT_TRUE(QFile::exists(
        backup.folder.filePath(QStringLiteral("AppData/ORVELO/Mirror/Untitled/Untitled (Mirror).orvelo"))));

    // Nothing changed: nothing more goes out.
    primary.project->setHasUnsavedChanges(true);
    backup.time.advance(2s);
    EXPECT_EQ(primary.pushes().size(), 1u);
}

}  // namespace
}  // namespace orvelo
