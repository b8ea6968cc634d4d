// The pairing file, this machine's identifier and its last listening port, in a private data
// folder and settings store per test: the file's form and place, reading it back, its
// permissions, and the identifier's and the port's life across restarts.
#include "sync/pairing/SyncPairingStore.h"

#include "core/UserDefaults.h"
#include "log/Log.h"
#include "sync/model/SyncMessageCodec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace orvelo {
namespace {

const QString kSecret = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// All fields but the endpoint are fixed, so a second call with the same argument gives an equal
// record, and the tests use it as the expected value too.
SyncPairing pairing(std::optional<QString> lastEndpoint = std::nullopt) {
    return SyncPairing{
        .peerName = QStringLiteral("Stage Left"),
        .peerID = QStringLiteral("9F1C2D3E-0000-4000-8000-00000000000A"),
        .localID = QStringLiteral("0B1C2D3E-0000-4000-8000-00000000000B"),
        .role = SyncRole::backup,
        .secretHex = kSecret,
        .roleEpoch = 3,
        .lastEndpoint = std::move(lastEndpoint),
    };
}

class PairingWorld {
public:
    // Each call makes a new store over the same settings and folder, so tests that call it
    // repeatedly show what is kept outside the store object.
    SyncPairingStore store(qint64 instance = 1) { return SyncPairingStore(defaults(), dataFolder(), instance); }
    // The reference is good only until restart(), which destroys the object behind it.
    UserDefaults& defaults() { return *defaults_; }
    QString dataFolder() const { return root_.filePath("data"); }
    QString folder() const { return root_.filePath("data/ORVELO"); }
    // The settings file written and read again, as at the next start.
    void restart() {
        // The old object has to go first: assigning directly would build the new one, and read the
        // file, while the old one was still alive.
        defaults_.reset();
        defaults_ = std::make_unique<UserDefaults>(root_.filePath("settings.json"));
    }

private:
    // Declared before the settings because their path comes from it. Members are destroyed in
    // reverse order, so the settings are also gone before the folder is deleted.
    QTemporaryDir root_;
    std::unique_ptr<UserDefaults> defaults_ = std::make_unique<UserDefaults>(root_.filePath("settings.json"));
};

// A missing file and an empty one look the same here.
QByteArray contentOrEmpty(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Follows links and drops the type bits. A missing path gives 0, which matches none of the
// expected modes.
mode_t permissionsOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(SyncPairingStore, SavesCompactJsonOwnerOnlyAndReadsItBack) {
    PairingWorld world;
    auto store = world.store();
    const log::Recorder recorder;
    // Both rounds save through one store, so the second record has to replace the first.
    for (const auto& endpoint : {std::optional<QString>(), std::optional<QString>("10.0.0.7:42125")}) {
        SCOPED_TRACE(endpoint.value_or("no endpoint").toStdString());
        ASSERT_TRUE(store.save(pairing(endpoint)));
        const QString path = world.folder() + "/sync-pairing.json";
        const QByteArray json = contentOrEmpty(path);
        EXPECT_FALSE(json.contains('\n'));
        // No value in the record holds a colon followed by a blank, so finding one would mean
        // indented JSON. The colon in the endpoint is followed by a digit.
        EXPECT_FALSE(json.contains(": "));
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // An endpoint that is not set leaves its key out altogether instead of writing a null: six
        // keys without it, seven with it.
        EXPECT_EQ(object.keys().size(), endpoint ? 7 : 6);
        EXPECT_EQ(object.contains("lastEndpoint"), endpoint.has_value());
        EXPECT_EQ(object.value("secretHex").toString(), kSecret);
        EXPECT_EQ(object.value("role").toString(), "backup");
        EXPECT_EQ(permissionsOf(path), 0600u);
        EXPECT_EQ(permissionsOf(world.folder()), 0700u);
        EXPECT_EQ(store.load(), pairing(endpoint));
    }
    // Saving, reading and the identifier say nothing: above all never the secret.
    EXPECT_TRUE(recorder.lines().empty());
}

TEST(SyncPairingStore, AnOlderWiderFileAndFolderBecomeOwnerOnly) {
    PairingWorld world;
    auto store = world.store();
    // Asking for the path also creates the folder; without that the file below could not be opened
    // in a new world.
    const QString path = store.url();
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("{}");
    older.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(world.folder()).constData(), 0755), 0);

    ASSERT_TRUE(store.save(pairing()));
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(permissionsOf(world.folder()), 0700u);
}

TEST(SyncPairingStore, UrlCreatesTheFolderAndNamesTheFileForTheInstance) {
    const std::pair<qint64, const char*> cases[] = {
        {1, "sync-pairing.json"},   {0, "sync-pairing.json"},   {-4, "sync-pairing.json"},
        {2, "sync-pairing-2.json"}, {3, "sync-pairing-3.json"}, {10, "sync-pairing-10.json"},
    };
    for (const auto& [instance, name] : cases) {
        SCOPED_TRACE(instance);
        // A new world for each case, so the folder can only come from that case's own call to
        // url().
        PairingWorld world;
        // This call makes the folder, so the two checks after it depend on it coming first.
        EXPECT_EQ(world.store(instance).url(), world.folder() + "/" + name);
        EXPECT_TRUE(QFileInfo(world.folder()).isDir());
        EXPECT_EQ(permissionsOf(world.folder()), 0700u);
    }
}

TEST(SyncPairingStore, ThisCopysStoreLivesInTheApplicationDataFolder) {
    PairingWorld world;
    // Only the settings are given, so the folder is the store's own default. The check below
    // leaves the file name open.
    SyncPairingStore store(world.defaults());
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/ORVELO/";
    EXPECT_TRUE(store.url().startsWith(expected)) << store.url().toStdString();
    // This reads the application's data folder itself, so it holds only while no pairing file lies
    // there.
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(SyncPairingStore, CopiesOfOneMachineKeepTheirOwnPairing) {
    PairingWorld world;
    auto first = world.store(1);
    auto companion = world.store(3);
    ASSERT_TRUE(first.save(pairing()));
    // The second pairing differs in endpoint and role, so a mix-up of the two files would show
    // whichever way it went.
    SyncPairing other = pairing("127.0.0.1:50000");
    other.role = SyncRole::primary;
    ASSERT_TRUE(companion.save(other));
    EXPECT_EQ(first.load(), pairing());
    EXPECT_EQ(companion.load(), other);
    EXPECT_TRUE(companion.clear());
    EXPECT_EQ(companion.load(), std::nullopt);
    EXPECT_EQ(first.load(), pairing());
}

TEST(SyncPairingStore, AMissingFileIsNoPairingAndAnUnreadableOneSaysWhy) {
    // The variants start from a properly encoded record, so each one departs from it in a single
    // member.
    QJsonObject withoutSecret = QJsonDocument::fromJson(*encodeSyncPairing(pairing())).object();
    withoutSecret.remove("secretHex");
    QJsonObject unknownRole = QJsonDocument::fromJson(*encodeSyncPairing(pairing())).object();
    unknownRole.insert("role", "observer");
    QJsonObject extraKey = QJsonDocument::fromJson(*encodeSyncPairing(pairing())).object();
    extraKey.insert("comment", "from a newer build");
    // The oversized case is 64 * 1024 + 1 = 65537 bytes, one more than the limit named in its
    // reason.
    const struct {
        const char* name;
        // No value means that no file is made. The text "folder" is a marker for a directory at
        // the file's path and is never written as content.
        std::optional<QByteArray> bytes;
        QString problem;  // how the reason begins
    } cases[] = {
        {"missing", std::nullopt, {}},
        {"not JSON", "sync-pairing", "not a pairing record: "},
        {"empty", "", "not a pairing record: "},
        {"an array", "[]", "not a pairing record: "},
        {"no secret", QJsonDocument(withoutSecret).toJson(), "not a pairing record: "},
        {"an unknown role", QJsonDocument(unknownRole).toJson(), "not a pairing record: "},
        {"larger than any record", QByteArray(64 * 1024 + 1, ' '), "larger than 65536 bytes"},
        {"a folder", QByteArray("folder"), "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, or a file or directory from the case before would still be
        // in place.
        PairingWorld world;
        auto store = world.store();
        if (c.bytes == "folder") {
            ASSERT_TRUE(QDir().mkpath(store.url()));
        } else if (c.bytes) {
            // The file is closed when it goes out of scope at the end of this branch, so the bytes
            // are on disk before the store reads them.
            QFile file(store.url());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.bytes);
        }
        const log::Recorder recorder;
        const SyncPairingStore::Reading reading = store.read();
        EXPECT_EQ(reading.pairing, std::nullopt);
        // Every text begins with an empty one, so for the missing file this proves nothing; the
        // comparison of the two isEmpty() results below covers that case.
        EXPECT_TRUE(reading.problem.startsWith(c.problem)) << reading.problem.toStdString();
        if (!c.problem.isEmpty()) EXPECT_TRUE(reading.problem.endsWith(" (" + store.url() + ")"));
        EXPECT_EQ(reading.problem.isEmpty(), c.problem.isEmpty());
        // The engine says it once; reading never logs.
        EXPECT_TRUE(recorder.lines().empty());
    }
    // Members a reader does not know are ignored.
    PairingWorld world;
    auto store = world.store();
    QFile file(store.url());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(extraKey).toJson());
    // This file object lives on to the end of the test, so it must be closed here for its buffered
    // bytes to reach the store.
    file.close();
    EXPECT_EQ(store.load(), pairing());
}

TEST(SyncPairingStore, ClearRemovesTheFileAndAMissingOneIsNoFailure) {
    PairingWorld world;
    auto store = world.store();
    const log::Recorder recorder;
    // Clearing is tried before any save and again after the file is gone, and both must succeed.
    EXPECT_TRUE(store.clear());
    ASSERT_TRUE(store.save(pairing()));
    EXPECT_TRUE(store.clear());
    EXPECT_FALSE(QFileInfo::exists(world.folder() + "/sync-pairing.json"));
    EXPECT_TRUE(store.clear());
    EXPECT_TRUE(recorder.lines().empty());
}

TEST(SyncPairingStore, AFailedSaveSaysSoWithoutTheSecret) {
    PairingWorld world;
    // The parent must exist, or the blocking file could not be created and the save would meet no
    // obstacle.
    QDir().mkpath(world.dataFolder());
    QFile blocker(world.folder());  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const log::Recorder recorder;
    EXPECT_FALSE(world.store().save(pairing()));
    // One failed save gives exactly one line. It names the peer and carries the reason, the same
    // text prepareFolder gives for a path that is no folder.
    const auto lines = recorder.linesTagged("[SYNC]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[SYNC] could not save the pairing with Stage Left: Not a directory (" +
                            world.folder().toStdString() + "); it will not survive a restart");
    EXPECT_EQ(lines[0].find(kSecret.toStdString()), std::string::npos);
}

// Capital hex digits without braces. The default text of a QUuid, lower case and in braces, would
// not match.
const QRegularExpression kUpperCaseUuid(
    QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

TEST(SyncPairingStore, MachineIdentifierIsMadeOnceAndSurvivesARestart) {
    PairingWorld world;
    const QString made = world.store().localMachineID();
    EXPECT_TRUE(kUpperCaseUuid.match(made).hasMatch()) << made.toStdString();
    // Asked of a new store object, so the identifier must come back from the settings and not from
    // a member of the first store.
    EXPECT_EQ(world.store().localMachineID(), made);
    EXPECT_EQ(world.defaults().stringValue("appSettings.sync.localMachineID"), made);

    // A companion copy has its own, under its own key; numbers below 2 share the first's.
    const QString companion = world.store(3).localMachineID();
    EXPECT_NE(companion, made);
    // The key carries the instance number, so both identifiers lie side by side in one settings
    // file.
    EXPECT_EQ(world.defaults().stringValue("appSettings.sync.localMachineID-3"), companion);
    EXPECT_EQ(world.store(0).localMachineID(), made);
    EXPECT_EQ(world.store(-1).localMachineID(), made);

    world.restart();
    EXPECT_EQ(world.store().localMachineID(), made);
    EXPECT_EQ(world.store(3).localMachineID(), companion);
}

TEST(SyncPairingStore, AStoredIdentifierIsUsedAsItStands) {
    const QVariant stored[] = {QStringLiteral("not-a-uuid"), QStringLiteral(""),
                               QStringLiteral("9f1c2d3e-0000-4000-8000-00000000000a")};
    // Text is not checked for its form: neither words that are no UUID nor lower-case digits are
    // replaced or turned into capitals.
    for (const QVariant& value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        PairingWorld world;
        world.defaults().setValue("appSettings.sync.localMachineID", value);
        EXPECT_EQ(world.store().localMachineID(), value.toString());
    }
    // A value that is no text is none: a new identifier replaces it.
    PairingWorld world;
    // The type decides here, not the content: the number 42 is not turned into the text "42".
    world.defaults().setInteger("appSettings.sync.localMachineID", 42);
    const QString made = world.store().localMachineID();
    EXPECT_TRUE(kUpperCaseUuid.match(made).hasMatch());
    // The new identifier has taken the number's place under the same key, so the next start finds
    // text there.
    EXPECT_EQ(world.defaults().stringValue("appSettings.sync.localMachineID"), made);
}

TEST(SyncPairingStore, EachCopyKeepsItsLastListeningPortAcrossARestart) {
    PairingWorld world;
    // Nothing is made up for a port that was never remembered, unlike the identifier, which is
    // created on first use.
    EXPECT_EQ(world.store().lastListenPort(), std::nullopt);
    world.store().rememberListenPort(42125);
    world.store(2).rememberListenPort(38425);
    world.restart();
    EXPECT_EQ(world.store().lastListenPort(), 42125);
    EXPECT_EQ(world.store(2).lastListenPort(), 38425);
    EXPECT_EQ(world.defaults().integerValue("appSettings.sync.listenPort-2"), 38425);
    // A copy without a port of its own does not fall back to the first copy's 42125.
    EXPECT_EQ(world.store(3).lastListenPort(), std::nullopt);

    // A stored value that is no port is none: the listener then takes any free port.
    const QVariant notPorts[] = {qlonglong(0), qlonglong(-1), qlonglong(65536), QStringLiteral("38425"), 38425.0};
    // 65536 is one past the largest port. The text and the floating-point value would both be
    // usable as numbers, but only a stored integer counts.
    for (const QVariant& value : notPorts) {
        SCOPED_TRACE(value.toString().toStdString());
        // Each value overwrites the 42125 kept above, so the old port cannot answer for it.
        world.defaults().setValue("appSettings.sync.listenPort", value);
        EXPECT_EQ(world.store().lastListenPort(), std::nullopt);
    }
}

}  // namespace
}  // namespace orvelo
