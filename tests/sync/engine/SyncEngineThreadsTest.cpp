// The engine as the application runs it: the link on a thread of its own with the machine's
// clock, published values arriving on the main thread, providers read from the link's thread
// while the main thread changes what they report.

#include "SyncMachine.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <atomic>

namespace orvelo {
namespace {

using test::waitUntil;

// One machine whose link runs on its own thread in real time.
struct ThreadedMachine {
    explicit ThreadedMachine(const QString& name)
        : defaults(folder.filePath(QStringLiteral("defaults.json"))), store(defaults, folder.path(), 1) {
        engine.providers().setGenlock(
            [this] { return genlocked.load() ? QStringLiteral("locked") : QStringLiteral("unlocked"); });
        engine.providers().setIsPlaying([this] { return playing.load(); });
        SyncEngine::MainThreadHooks hooks;
        hooks.presenter = &presenter;
        engine.start(
            SyncEngine::LinkServices{store,
                                     [log = discovery] { return std::make_unique<test::ScriptedDiscovery>(log); }, name,
                                     QStringLiteral("320"), QStringLiteral("1.0"), 0, nullptr, nullptr},
            std::move(hooks));
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    SyncPairingStore store;
    std::shared_ptr<test::DiscoveryLog> discovery = std::make_shared<test::DiscoveryLog>();
    test::AnsweringOperator presenter;
    std::atomic<bool> genlocked{false};
    std::atomic<bool> playing{false};
    SyncEngine engine;
};

QStringList threadNames() {
    QStringList names;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly)) names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

TEST(SyncEngineThreads, TwoLinksOnTheirOwnThreadsPairAndCarryTheirStateInRealTime) {
    ThreadedMachine primary(QStringLiteral("Stage Left"));
    ThreadedMachine backup(QStringLiteral("Stage Right"));
    EXPECT_GE(threadNames().count(QStringLiteral("orvelo.sync.eng")), 2);
    primary.engine.configure(true, {});
    backup.engine.configure(true, {});
    ASSERT_TRUE(waitUntil([&] { return backup.engine.localPort() != 0 && primary.engine.localPort() != 0; }));

    primary.engine.beginPairing(QStringLiteral("127.0.0.1"), backup.engine.localPort());
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked(); }));
    backup.presenter.answer(true);
    ASSERT_TRUE(waitUntil([&] {
        return primary.engine.linkState() == SyncLinkState::connected &&
               backup.engine.linkState() == SyncLinkState::connected;
    }));

    // The main thread changes what the providers say while the links read them.
    for (int round = 0; round < 4; ++round) {
        const bool on = round % 2 == 0;
        primary.genlocked = on;
        primary.playing = on;
        ASSERT_TRUE(waitUntil([&] {
            return backup.engine.peerGenlock() == (on ? "locked" : "unlocked") && backup.engine.peerIsPlaying() == on;
        }));
    }
    primary.engine.stop();
    ASSERT_TRUE(waitUntil([&] { return backup.engine.linkState() == SyncLinkState::lost; }));
    backup.engine.stop();
    // The threads end (the kernel drops them a moment after they return).
    EXPECT_TRUE(waitUntil([] { return threadNames().count(QStringLiteral("orvelo.sync.eng")) == 0; }));
}

}  // namespace
}  // namespace orvelo
