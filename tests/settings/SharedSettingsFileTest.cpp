// Two copies of the program (a Primary and its Backup on one machine) share one settings
// file: real processes write different keys in turn and at the same time, and no save drops
// a key the other wrote.
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace orvelo {
namespace {

class StoreProcess {
public:
    explicit StoreProcess(const QString& settingsPath) {
        process_.setProgram(QStringLiteral(ORVELO_SETTINGS_WRITER));
        process_.setArguments({settingsPath});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~StoreProcess() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    bool started() { return process_.waitForStarted(5000); }

    void send(const QString& command) { process_.write((command + QLatin1Char('\n')).toUtf8()); }
    // The answer to the oldest command not yet answered.
    QString answer() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000)) return QStringLiteral("no answer");
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    QString ask(const QString& command) {
        send(command);
        return answer();
    }

private:
    QProcess process_;
};

TEST(SharedSettingsFile, CopiesWritingInTurnKeepEachOthersKeys) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        UserDefaults earlier(path);
        earlier.setString(QStringLiteral("appSettings.sync.enabled"), QStringLiteral("before"));
        earlier.setString(QStringLiteral("appSettings.osc.host"), QStringLiteral("gone-soon"));
    }
    StoreProcess primary(path);
    StoreProcess backup(path);
    ASSERT_TRUE(primary.started() && backup.started());

    EXPECT_EQ(primary.ask(QStringLiteral("set appSettings.sync.localMachineID primary-id")), "ok");
    EXPECT_EQ(backup.ask(QStringLiteral("set appSettings.sync.localMachineID-2 backup-id")), "ok");
    EXPECT_EQ(primary.ask(QStringLiteral("remove appSettings.osc.host")), "ok");
    EXPECT_EQ(backup.ask(QStringLiteral("set appSettings.sync.leadMs 250")), "ok");
    EXPECT_EQ(primary.ask(QStringLiteral("set appSettings.sync.interface eth1")), "ok");

    // Each copy took up what the other saved before its own save.
    EXPECT_EQ(primary.ask(QStringLiteral("get appSettings.sync.localMachineID-2")), "backup-id");
    EXPECT_EQ(primary.ask(QStringLiteral("get appSettings.sync.leadMs")), "250");
    EXPECT_EQ(backup.ask(QStringLiteral("get appSettings.osc.host")), "-");

    UserDefaults file(path);
    EXPECT_EQ(file.stringValue(QStringLiteral("appSettings.sync.enabled")), QStringLiteral("before"));
    EXPECT_EQ(file.stringValue(QStringLiteral("appSettings.sync.localMachineID")), QStringLiteral("primary-id"));
    EXPECT_EQ(file.stringValue(QStringLiteral("appSettings.sync.localMachineID-2")), QStringLiteral("backup-id"));
    EXPECT_EQ(file.stringValue(QStringLiteral("appSettings.sync.leadMs")), QStringLiteral("250"));
    EXPECT_EQ(file.stringValue(QStringLiteral("appSettings.sync.interface")), QStringLiteral("eth1"));
    // A removal by one copy is not brought back by the other's later save.
    EXPECT_FALSE(file.contains(QStringLiteral("appSettings.osc.host")));
}

// The Backup copy reads the show folder that the Primary copy chooses, whenever it chooses it.
TEST(SharedSettingsFile, ASavedReadSeesTheOtherCopysLatestSaveAndThisCopysUnsavedWrite) {
    const QString key = QStringLiteral("appSettings.sync.remoteShowFolderPath");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    UserDefaults backup(path);
    StoreProcess primary(path);
    ASSERT_TRUE(primary.started());
    EXPECT_EQ(backup.savedStringValue(key), std::nullopt);

    EXPECT_EQ(primary.ask(QStringLiteral("set %1 /srv/ShowA").arg(key)), "ok");
    EXPECT_EQ(backup.savedStringValue(key), QStringLiteral("/srv/ShowA"));
    EXPECT_EQ(primary.ask(QStringLiteral("set %1 /srv/ShowB").arg(key)), "ok");
    EXPECT_EQ(backup.savedStringValue(key), QStringLiteral("/srv/ShowB"));
    EXPECT_EQ(primary.ask(QStringLiteral("remove %1").arg(key)), "ok");
    EXPECT_EQ(backup.savedStringValue(key), std::nullopt);

    // Written here and not saved yet: this copy's own value, until its save puts it in the file.
    backup.setString(key, QStringLiteral("/srv/Own"));
    EXPECT_EQ(backup.savedStringValue(key), QStringLiteral("/srv/Own"));
    backup.remove(key);
    EXPECT_EQ(backup.savedStringValue(key), std::nullopt);
    ASSERT_TRUE(backup.flush());
    EXPECT_EQ(primary.ask(QStringLiteral("set %1 /srv/ShowC").arg(key)), "ok");
    EXPECT_EQ(backup.savedStringValue(key), QStringLiteral("/srv/ShowC"));

    // A file that cannot be read: the value this copy holds, and the read leaves the file be.
    backup.setString(key, QStringLiteral("/srv/Held"));
    ASSERT_TRUE(backup.flush());
    {
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("{\"appSettings.sync");
    }
    EXPECT_EQ(backup.savedStringValue(key), QStringLiteral("/srv/Held"));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("{\"appSettings.sync"));
}

TEST(SharedSettingsFile, CopiesSavingAtTheSameTimeLoseNoKey) {
    constexpr int kKeysEach = 150;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    StoreProcess primary(path);
    StoreProcess backup(path);
    ASSERT_TRUE(primary.started() && backup.started());

    primary.send(QStringLiteral("burst primary. %1").arg(kKeysEach));
    backup.send(QStringLiteral("burst backup. %1").arg(kKeysEach));
    EXPECT_EQ(primary.answer(), "ok");
    EXPECT_EQ(backup.answer(), "ok");

    UserDefaults file(path);
    for (int index = 0; index < kKeysEach; ++index) {
        EXPECT_EQ(file.integerValue(QStringLiteral("primary.%1").arg(index)), index) << index;
        EXPECT_EQ(file.integerValue(QStringLiteral("backup.%1").arg(index)), index) << index;
    }
    EXPECT_TRUE(file.contains(QStringLiteral("primary.0")));
    EXPECT_TRUE(file.contains(QStringLiteral("backup.0")));
}

// The engine's and the media queue's threads write settings while the main thread saves.
TEST(SharedSettingsFile, WritesFromSeveralThreadsDuringSavesAreAllSaved) {
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 200;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    auto store = std::make_unique<UserDefaults>(path);
    std::atomic<int> finished = 0;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread)
        writers.emplace_back([&, thread] {
            for (int index = 0; index < kKeysEach; ++index)
                store->setInteger(QStringLiteral("thread%1.%2").arg(thread).arg(index), index);
            ++finished;
        });
    while (finished < kThreads) EXPECT_TRUE(store->flush());
    for (std::thread& writer : writers) writer.join();
    EXPECT_TRUE(store->flush());
    store = std::make_unique<UserDefaults>(path);
    for (int thread = 0; thread < kThreads; ++thread)
        for (int index = 0; index < kKeysEach; ++index)
            ASSERT_EQ(store->integerValue(QStringLiteral("thread%1.%2").arg(thread).arg(index)), index);
}

}  // namespace
}  // namespace orvelo
