// Creating the settings (migration, nothing else written), assigning them (written at
// once, never validated) and the derived project to open at launch.
#include "settings/AppSettings.h"

#include "SettingValueReader.h"
#include "SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace orvelo {
namespace {

using test::SettingsTestStore;

// The order matters: the migration test compares the written keys as a sequence, and it drops the
// first entry to get the list without preventSleep. Keep preventSleep first.
const QStringList kMigrationKeys{
    "appSettings.system.preventSleep",  "appSettings.playback.ramBufferFrames", "appSettings.countdown.t1Enabled",
    "appSettings.countdown.t2Enabled",  "appSettings.countdown.format",         "appSettings.audio.deviceEnabled",
    "appSettings.tc.analogLTCAbsolute",
};

// A starting store and the keys that creating the settings must write to it, in order of writing.
struct MigrationCase {
    const char* name;
    std::initializer_list<std::pair<QString, QVariant>> stored;
    QStringList expectedWrites;
};

// Any one of three stored keys is enough to mark an earlier build, and so is marker 1 together
// with one of them. A store with nothing in it gets only the marker and so keeps the current
// defaults. A marker of 2 or more stops the migration. The marker comes last in each list of
// writes, after the values it vouches for.
TEST(AppSettingsMigration, WritesOnlyWhatEachStartingStoreNeeds) {
    const QString marker = "appSettings.defaultsVersion";
    // A key that already has a value is left alone, so a stored preventSleep is not written again.
    QStringList allButPreventSleep = kMigrationKeys.mid(1);
    const MigrationCase cases[] = {
        {"first launch", {}, {marker}},
        {"earlier build by output",
         {{"appSettings.output.selectedStableID", "bmd:1"}},
         kMigrationKeys + QStringList{marker}},
        {"earlier build by last project",
         {{"appSettings.autoOpenProject.lastOpened", "/p.orvelo"}},
         kMigrationKeys + QStringList{marker}},
        {"earlier build by confirm flag",
         {{"appSettings.ui.confirmBeforeDelete", false}},
         kMigrationKeys + QStringList{marker}},
        {"earlier build, marker 1",
         {{marker, 1LL}, {"appSettings.ui.confirmBeforeDelete", true}},
         kMigrationKeys + QStringList{marker}},
        {"earlier build with preventSleep kept",
         {{"appSettings.ui.confirmBeforeDelete", true}, {"appSettings.system.preventSleep", true}},
         allButPreventSleep + QStringList{marker}},
        {"already migrated", {{marker, 2LL}, {"appSettings.ui.confirmBeforeDelete", true}}, {}},
        {"newer marker", {{marker, 3LL}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTestStore fixture(c.stored);
        // Created after the fixture has filled the store and before the settings exist, so it
        // records exactly the writes made by the constructor.
        QSignalSpy written(&fixture.store(), &UserDefaults::keyWritten);
        AppSettings settings(fixture.store());
        QStringList keys;
        for (const auto& arguments : written) keys << arguments.at(0).toString();
        EXPECT_EQ(keys, c.expectedWrites);
        // Rows without writes are skipped because their marker may be newer; the last one must
        // stay at 3.
        if (!c.expectedWrites.isEmpty()) {
            EXPECT_EQ(fixture.store().integerValue(marker), 2);
        }
    }
}

// The old values differ from the current defaults, for example 16 buffer frames instead of 30 and
// hhmmss instead of mmss. An existing user thus keeps the familiar behaviour after an update.
TEST(AppSettingsMigration, EarlierBuildKeepsItsOldDefaultsAndLaterLaunchesChangeNothing) {
    SettingsTestStore fixture{{"appSettings.ui.confirmBeforeDelete", true}};
    {
        AppSettings settings(fixture.store());
        EXPECT_FALSE(settings.preventSleep.value());
        EXPECT_EQ(settings.ramBufferFrames.value(), 16);
        EXPECT_EQ(settings.countdownFormat.value(), "hhmmss");
        EXPECT_FALSE(settings.countdownT1Enabled.value());
        EXPECT_FALSE(settings.countdownT2Enabled.value());
        EXPECT_TRUE(settings.deviceAudioEnabled.value());
        EXPECT_FALSE(settings.analogLTCAbsoluteMode.value());
    }
    auto& relaunched = fixture.relaunch();
    QSignalSpy written(&relaunched, &UserDefaults::keyWritten);
    AppSettings settings(relaunched);
    // The marker written by the first launch has been kept, so the second one has nothing to
    // migrate.
    EXPECT_EQ(written.count(), 0);
    EXPECT_EQ(settings.ramBufferFrames.value(), 16);
}

// Validation belongs to loading, not to assignment, so an assigned value is used and stored as
// given until the next launch.
TEST(AppSettingsAssign, WritesAtOnceEvenWhenUnchangedAndNeverValidates) {
    SettingsTestStore fixture;
    AppSettings settings(fixture.store());
    QSignalSpy written(&fixture.store(), &UserDefaults::keyWritten);
    QSignalSpy portChanged(&settings.oscPort, &SettingBase::changed);
    QSignalSpy willChange(&settings, &SettingsObject::objectWillChange);

    // 9000 is already the current value, yet this call writes and signals like the next one, which
    // is why each count below is 2.
    settings.oscPort.set(9000);
    settings.oscPort.set(70000);
    EXPECT_EQ(written.count(), 2);
    EXPECT_EQ(portChanged.count(), 2);
    EXPECT_EQ(willChange.count(), 2);
    EXPECT_EQ(settings.oscPort.value(), 70000);
    EXPECT_EQ(fixture.store().integerValue("appSettings.osc.port"), 70000);

    settings.sdiChannelMap.set({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(fixture.store().arrayValue("appSettings.audio.sdiChannelMap")->size(), 10);
    settings.oscFormat.set(OSCTimecodeFormat::seconds);
    EXPECT_EQ(fixture.store().stringValue("appSettings.osc.format"), "seconds");
    settings.idleImagePath.set(QStringLiteral("/media/idle.png"));
    EXPECT_TRUE(fixture.store().contains("appSettings.aja.idleImagePath"));
    // Clearing an optional setting removes its key, so the next launch finds no value instead of
    // an empty path.
    settings.idleImagePath.set(std::nullopt);
    EXPECT_FALSE(fixture.store().contains("appSettings.aja.idleImagePath"));
    settings.syncLeadMs.set(12.5);
    EXPECT_EQ(fixture.store().object("appSettings.sync.leadMs")->typeId(), QMetaType::Double);

    // Out-of-range values are corrected in memory only at the next launch.
    fixture.store().flush();
    AppSettings relaunched(fixture.relaunch());
    EXPECT_EQ(relaunched.oscPort.value(), 9000);
    // The ten-entry map was stored as given but has the wrong length, so loading replaces it with
    // the default. In the same way 12.5 is below the lead time's range and becomes 200.0.
    EXPECT_EQ(test::toVariant(relaunched.sdiChannelMap.value()), test::toVariant(channel_maps::defaultSDI()));
    EXPECT_EQ(relaunched.oscFormat.value(), OSCTimecodeFormat::seconds);
    EXPECT_EQ(relaunched.syncLeadMs.value(), 200.0);
}

// The setting must take its new value before the store is written. In the opposite order the slot,
// which runs during the write, would read the old port 8017.
TEST(AppSettingsAssign, ObserversOfTheStoreReadTheNewValueFromTheSettings) {
    SettingsTestStore fixture;
    AppSettings settings(fixture.store());
    qint64 seen = 0;
    QObject::connect(&fixture.store(), &UserDefaults::keyWritten, [&](const QString& key) {
        if (key.startsWith("appSettings.oscrx.")) seen = settings.oscRxPort.value();
    });
    settings.oscRxPort.set(8100);
    EXPECT_EQ(seen, 8100);
}

// Each mode looks only at its own path and never falls back to the other one: a missing specific
// path gives nothing even if the last project exists.
TEST(AppSettingsLaunchProject, ResolvesOnlyAnExistingPathOfTheChosenMode) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("show.orvelo");
    // Creates an empty file, which is enough because only existence counts. The folder row shows
    // that a directory is accepted too.
    QFile(existing).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("deleted.orvelo");
    const QString folder = dir.path();

    struct Case {
        ProjectOpenMode mode;
        std::optional<QString> specific;
        std::optional<QString> last;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {ProjectOpenMode::off, existing, existing, std::nullopt},
        {ProjectOpenMode::specific, existing, missing, existing},
        {ProjectOpenMode::specific, missing, existing, std::nullopt},
        {ProjectOpenMode::specific, QString(), existing, std::nullopt},
        {ProjectOpenMode::specific, std::nullopt, existing, std::nullopt},
        {ProjectOpenMode::specific, folder, std::nullopt, folder},
        {ProjectOpenMode::mostRecent, missing, existing, existing},
        {ProjectOpenMode::mostRecent, existing, missing, std::nullopt},
    };
    for (const auto& c : cases) {
        SettingsTestStore fixture;
        AppSettings settings(fixture.store());
        settings.projectOpenMode.set(c.mode);
        settings.autoOpenProjectPath.set(c.specific);
        settings.lastOpenedProjectPath.set(c.last);
        EXPECT_EQ(settings.resolvedProjectToOpenOnLaunch(), c.expected) << rawValue(c.mode).toStdString();
    }
}

}  // namespace
}  // namespace orvelo
