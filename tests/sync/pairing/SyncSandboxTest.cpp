// The instance number a copy of the program reads from "ZK_SYNC_INSTANCE", and the names
// that keep a companion copy (2 or more) apart from the first on one machine.
#include "sync/SyncSandbox.h"
#include "sync/pairing/SyncPairingStore.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <limits>

namespace orvelo {
namespace {

struct EnvironmentCase {
    // No value stands for a variable that is not set.
    std::optional<QByteArray> value;
    qint64 instance;
};

// The result 1 is both a valid reading and the fallback for anything that is not a plain decimal
// integer. Zero and negative numbers are read as they stand and not raised to 1. The range is that
// of qint64: 9223372036854775807 is kept, one more falls back to 1. A leading sign is allowed, but
// blanks, trailing letters, a hex prefix, a lone sign and the superscript two are not.
const EnvironmentCase kEnvironmentCases[] = {
    {std::nullopt, 1},
    {"", 1},
    {"1", 1},
    {"2", 2},
    {"+3", 3},
    {"10", 10},
    {"0", 0},
    {"-1", -1},
    {"3000000000", 3000000000},
    {"9223372036854775807", std::numeric_limits<qint64>::max()},
    {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    {"9223372036854775808", 1},
    {" 2", 1},
    {"2 ", 1},
    {"2x", 1},
    {"two", 1},
    {"0x2", 1},
    {"+", 1},
    {"-", 1},
    {"²", 1},
};

// The quotes make leading and trailing blanks visible in a failure message.
std::string shown(const std::optional<QByteArray>& value) {
    return value ? '"' + value->toStdString() + '"' : std::string("unset");
}

TEST(SyncSandbox, InstanceIsAStrictDecimalIntegerOrOne) {
    for (const auto& [value, instance] : kEnvironmentCases)
        EXPECT_EQ(SyncSandbox::instanceFromEnvironmentValue(value), instance) << shown(value);
}

// The program's own reading, in processes started with each value, read once per process.
TEST(SyncSandbox, AProcessReadsItsEnvironmentOnce) {
    for (const auto& [value, instance] : kEnvironmentCases) {
        SCOPED_TRACE(shown(value));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first so that a value set for the test run itself cannot reach the case in which
        // the variable is unset.
        environment.remove(QStringLiteral("ZK_SYNC_INSTANCE"));
        if (value) environment.insert(QStringLiteral("ZK_SYNC_INSTANCE"), QString::fromUtf8(*value));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(ORVELO_SANDBOX_PROBE), {});
        // Also false when the probe could not be started, so a wrong path fails here and not in
        // the comparison of the output.
        ASSERT_TRUE(probe.waitForFinished(10000));
        // The number is expected twice because the probe prints it again after setting the
        // variable to 7. For "2" the output is "2| (2)", then "2"; a second reading would print 7.
        const QString expected = QStringLiteral("%1|%2\n%1\n").arg(instance).arg(SyncSandbox::suffixFor(instance));
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()), expected);
    }
}

struct NamesCase {
    qint64 instance;
    const char* suffix;
    const char* pairingFile;
    const char* machineIDKey;
    const char* listenPortKey;
};

TEST(SyncSandbox, ACompanionCopyGetsSuffixedNames) {
    // Every number below 2 shares the plain names, down to the smallest qint64. 3000000000 does
    // not fit a signed 32-bit integer, so a narrowing anywhere on the way to a name would show.
    const NamesCase cases[] = {
        {1, "", "sync-pairing.json", "appSettings.sync.localMachineID", "appSettings.sync.listenPort"},
        {0, "", "sync-pairing.json", "appSettings.sync.localMachineID", "appSettings.sync.listenPort"},
        {-1, "", "sync-pairing.json", "appSettings.sync.localMachineID", "appSettings.sync.listenPort"},
        {std::numeric_limits<qint64>::min(), "", "sync-pairing.json", "appSettings.sync.localMachineID",
         "appSettings.sync.listenPort"},
        {2, " (2)", "sync-pairing-2.json", "appSettings.sync.localMachineID-2", "appSettings.sync.listenPort-2"},
        {3, " (3)", "sync-pairing-3.json", "appSettings.sync.localMachineID-3", "appSettings.sync.listenPort-3"},
        {10, " (10)", "sync-pairing-10.json", "appSettings.sync.localMachineID-10", "appSettings.sync.listenPort-10"},
        {3000000000, " (3000000000)", "sync-pairing-3000000000.json", "appSettings.sync.localMachineID-3000000000",
         "appSettings.sync.listenPort-3000000000"},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.instance);
        EXPECT_EQ(SyncSandbox::isCompanion(c.instance), c.instance >= 2);
        EXPECT_EQ(SyncSandbox::suffixFor(c.instance), QString::fromUtf8(c.suffix));
        // The names are worked out from the number alone, so no store, folder or settings are
        // needed here.
        EXPECT_EQ(SyncPairingStore::fileNameFor(c.instance), QString::fromUtf8(c.pairingFile));
        EXPECT_EQ(SyncPairingStore::machineIDKeyFor(c.instance), QString::fromUtf8(c.machineIDKey));
        EXPECT_EQ(SyncPairingStore::listenPortKeyFor(c.instance), QString::fromUtf8(c.listenPortKey));
    }
}

}  // namespace
}  // namespace orvelo
