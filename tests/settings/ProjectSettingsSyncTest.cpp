/*
 * Feeds records of setting values, as a primary would send them, into a sync object over a test
 * store, and checks what is applied, what is reported and what is kept local. The fixture joins
 * store, settings, registry and sync; a test applies a record or changes a setting, moves the
 * manual clock past the watcher's delay, and then reads the report, the baseline, the overrides
 * and the recorded callbacks. The pairedBackup flag decides whether a local change becomes an
 * override or is announced as a local change. Baseline and overrides also live in the store, so a
 * recreated sync shows what survives a restart.
 */
#include "settings/ProjectSettingsSync.h"

#include "log/Log.h"
#include "settings/AppSettings.h"
#include "settings/SettingsRegistry.h"

#include "FakeAudioDevices.h"
#include "ManualTime.h"
#include "SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

#include <memory>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Builds a received record. A key listed twice keeps its last value, because insert replaces the
// earlier one.
ProjectSettings record(std::initializer_list<std::pair<QString, SettingValue>> values,
                       QMap<QString, QString> deviceNames = {}) {
    ProjectSettings settings;
    for (const auto& [key, value] : values) settings.values.insert(key, value);
    settings.deviceNames = std::move(deviceNames);
    return settings;
}

// Looks a key up without hiding its absence: a missing key gives nullopt, which equals no
// SettingValue, so a comparison with an expected value fails instead of meeting a
// default-constructed one.
std::optional<SettingValue> at(const SettingValueMap& map, const QString& key) {
    const auto found = map.constFind(key);
    return found == map.constEnd() ? std::nullopt : std::optional(*found);
}

// The members are declared in the order they depend on each other: the settings are built on the
// store, the registry on the settings, and the sync uses all three. Moving sync above them would
// destroy them while it still refers to them.
class ProjectSettingsSyncTest : public ::testing::Test {
protected:
    ProjectSettingsSyncTest() { recreate(); }

    // A new sync object over the same store, as after a restart.
    void recreate() {
        // The old object goes first; the assignment alone would build the new one while the old
        // one is still alive on the same store.
        sync.reset();
        sync = std::make_unique<ProjectSettingsSync>(registry, settings, fixture.store());
        // The flag is read at each call, so a test can set pairedBackup after the sync has been
        // built. The check and both callbacks belong to the object and have to be set again on
        // every new one.
        sync->setPairedBackupCheck([this] { return pairedBackup; });
        sync->onAppliedKeys = [this](const QStringList& keys) { appliedCalls << keys; };
        sync->onLocalSettingsChanged = [this] { ++localChanges; };
    }

    test::ManualTime time;
    test::FakeAudioDevices devices;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
    std::unique_ptr<ProjectSettingsSync> sync;
    bool pairedBackup = false;
    // One entry for each call, so a test can tell a single call with two keys from two calls with
    // one key.
    QList<QStringList> appliedCalls;
    int localChanges = 0;
    log::Recorder recorder;
};

TEST_F(ProjectSettingsSyncTest, NoRecordChangesNothing) {
    sync->applyRemote(std::nullopt);
    EXPECT_EQ(sync->report(), SettingsSyncReport{});
    EXPECT_FALSE(sync->lastRemote());
    // Without a record not even an empty baseline is written to the store.
    EXPECT_FALSE(fixture.store().contains("appSettings.sync.settingLastApplied"));
}

TEST_F(ProjectSettingsSyncTest, EqualRecordWritesNothingButRemembersTheBaseline) {
    sync->applyRemote(registry.snapshot());
    EXPECT_EQ(sync->report().appliedCount, 0);
    EXPECT_TRUE(sync->report().hasRemote);
    EXPECT_TRUE(sync->report().attention.isEmpty());
    // The baseline takes in the whole snapshot although no setting was written. The number follows
    // the registry and changes when a synchronized setting is added or removed.
    EXPECT_EQ(sync->lastApplied().size(), 53);
    EXPECT_TRUE(appliedCalls.isEmpty());
    EXPECT_TRUE(recorder.linesTagged("[SYNC-SETTINGS]").empty());
}

// The record lists the color before the port, and sorting by key would do the same, yet the
// applied keys come back with the port first: the order is the registry's.
TEST_F(ProjectSettingsSyncTest, ChangedRowsAreCountedLoggedAndReportedInRegistryOrder) {
    sync->applyRemote(record({
        {"appSettings.countdown.baseColor", SettingValue::ofString("yellow")},
        {"appSettings.osc.port", SettingValue::ofInt(9100)},
        {"appSettings.osc.host", SettingValue::ofString("10.0.0.9")},  // stays on its machine
        {"appSettings.unknown.key", SettingValue::ofBool(true)},
    }));
    EXPECT_EQ(settings.oscPort.value(), 9100);
    EXPECT_EQ(settings.countdownBaseColor.value(), "yellow");
    EXPECT_EQ(settings.oscHost.value(), "127.0.0.1");
    // Two of the four rows count. The host and the unknown key are passed over without an
    // attention message.
    EXPECT_EQ(sync->report().appliedCount, 2);
    EXPECT_TRUE(sync->report().attention.isEmpty());
    EXPECT_EQ(appliedCalls, (QList<QStringList>{{"appSettings.osc.port", "appSettings.countdown.baseColor"}}));
    EXPECT_EQ(recorder.linesTagged("[SYNC-SETTINGS]"),
              std::vector<std::string>{
                  "[SYNC-SETTINGS] applied 2 setting(s) from the primary (0 kept local, 0 need attention)"});
    EXPECT_FALSE(sync->lastApplied().contains("appSettings.osc.host"));

    // The writes of the apply set the watcher off; it must see nothing changed.
    time.advance(1s);
    EXPECT_EQ(localChanges, 0);
}

// A value is refused when its text names no case (hz240) or its type is not the setting's: the
// integer -12 is not converted for a level held as a double. The valid -12.5 in the same record is
// still applied.
TEST_F(ProjectSettingsSyncTest, ValuesThisBuildDoesNotUnderstandGetOneMessageEach) {
    sync->applyRemote(record({
        {"appSettings.osc.sendRate", SettingValue::ofString("hz240")},
        {"appSettings.tc.ltcLevelDB", SettingValue::ofInt(-12)},
        {"appSettings.countdown.baseColor", SettingValue::ofBool(false)},
        {"appSettings.tc.xlrLtcLevelDB", SettingValue::ofDouble(-12.5)},
    }));
    const QString notUnderstood = " isn't understood by this build — update ORVELO or set it in Settings → ";
    EXPECT_EQ(sync->report().attention, (QStringList{
                                            "Countdown OSC send rate: “hz240”" + notUnderstood + "Countdown",
                                            "Countdown digits color: “off”" + notUnderstood + "Countdown",
                                            "SDI LTC level: “-12”" + notUnderstood + "Timecode",
                                        }));
    EXPECT_EQ(settings.xlrLtcLevelDB.value(), -12.5);
    EXPECT_EQ(sync->report().appliedCount, 1);
    // For a refused value the baseline holds the setting's own perFrame, not the hz240 that was
    // received.
    EXPECT_EQ(at(sync->lastApplied(), "appSettings.osc.sendRate"), SettingValue::ofString("perFrame"));
}

struct DeviceCase {
    const char* name;
    QString receivedUID;
    // Absent when the record carries no name for the device; the message then shows the identifier
    // instead.
    std::optional<QString> receivedName;
    QString localUID;  // this machine's current setting
    QString expectedUID;
    // True where the device of this machine is kept in place of the received one and recorded as
    // an override.
    bool expectOverride;
    QStringList expectedAttention;
    int expectedApplied;
};

// The identifier decides first, so a differing name does not matter. Next comes the name:
// primary-uid called Headphones becomes out-2. If neither is here, a local device that exists is
// kept as an override; otherwise the setting stays as it is and a message asks for a choice. An
// empty identifier is applied without looking at the name, or Speakers would have given out-1.
TEST_F(ProjectSettingsSyncTest, DevicesResolveByIdentifierThenByName) {
    const QString missing =
        "Monitor output device: “Studio Monitors” isn't on this machine — pick one in "
        "Settings → Audio";
    const DeviceCase cases[] = {
        {"same device here", "out-1", QString("Whatever"), "", "out-1", false, {}, 1},
        {"same name here", "primary-uid", QString("Headphones"), "", "out-2", false, {}, 1},
        {"missing, own device kept", "primary-uid", QString("Studio Monitors"), "out-1", "out-1", true, {}, 0},
        {"missing, nothing usable", "primary-uid", QString("Studio Monitors"), "gone", "gone", false, {missing}, 0},
        {"missing, no name sent",
         "primary-uid",
         std::nullopt,
         "",
         "",
         false,
         {"Monitor output device: “primary-uid” isn't on this machine — pick one in Settings → Audio"},
         0},
        {"empty applies as is", "", QString("Speakers"), "out-1", "", false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, settings and sync, so no baseline or override carries
        // over. Only the device lists are shared with the fixture. This sync is never started, so
        // an override here comes from applyRemote and not from the watcher.
        test::SettingsTestStore store;
        AppSettings local(store.store());
        SettingsRegistry localRegistry(local);
        ProjectSettingsSync localSync(localRegistry, local, store.store());
        devices.outputs = {{"out-1", "Speakers", 2}, {"out-2", "Headphones", 2}};
        local.monitorDeviceUID.set(c.localUID);

        QMap<QString, QString> names;
        if (c.receivedName) names.insert("appSettings.audio.monitorDeviceUID", *c.receivedName);
        localSync.applyRemote(
            record({{"appSettings.audio.monitorDeviceUID", SettingValue::ofString(c.receivedUID)}}, names));

        EXPECT_EQ(local.monitorDeviceUID.value(), c.expectedUID);
        EXPECT_EQ(localSync.overrides().contains("appSettings.audio.monitorDeviceUID"), c.expectOverride);
        EXPECT_EQ(localSync.report().attention, c.expectedAttention);
        EXPECT_EQ(localSync.report().appliedCount, c.expectedApplied);
        // The baseline keeps what the identifier was resolved to, out-2 and not primary-uid, so
        // that it matches the setting on this machine.
        EXPECT_EQ(at(localSync.lastApplied(), "appSettings.audio.monitorDeviceUID"),
                  SettingValue::ofString(c.expectedUID));
    }
}

TEST_F(ProjectSettingsSyncTest, KeptLocalOverrideSurvivesPushesUntilSetBack) {
    pairedBackup = true;
    sync->start();
    // The override and the setting get the same value, and the clock then runs past the watcher's
    // delay, so the push below meets a settled state.
    sync->setOverrides({{"appSettings.osc.port", SettingValue::ofInt(9100)}});
    sync->persistOverrides();
    settings.oscPort.set(9100);
    time.advance(1s);

    sync->applyRemote(record({{"appSettings.osc.port", SettingValue::ofInt(9000)}}));
    EXPECT_EQ(settings.oscPort.value(), 9100);
    // The pushed 9000 becomes the baseline although the setting stays at 9100. This is what lets
    // the sync notice later that the user has gone back to the primary's value.
    EXPECT_EQ(at(sync->lastApplied(), "appSettings.osc.port"), SettingValue::ofInt(9000));
    EXPECT_EQ(sync->report().overrides, QStringList{"Countdown OSC destination port"});
    EXPECT_EQ(sync->statusForWire().overrides, QStringList{"Countdown OSC destination port"});

    settings.oscPort.set(9000);
    // The watcher acts 400 ms after the change: at 399 ms the override is still there, one
    // millisecond later it is gone.
    time.advance(399ms);
    EXPECT_FALSE(sync->overrides().isEmpty());
    time.advance(1ms);
    EXPECT_TRUE(sync->overrides().isEmpty());
    EXPECT_TRUE(recorder.contains("[SYNC-SETTINGS] local overrides now: "));
}

TEST_F(ProjectSettingsSyncTest, WatcherOnABackupTurnsALocalChangeIntoAnOverride) {
    pairedBackup = true;
    sync->start();
    // Sets the baseline that the local changes below are compared with.
    sync->applyRemote(record({{"appSettings.countdown.t1Color", SettingValue::ofString("orange")},
                              {"appSettings.oscrx.port", SettingValue::ofInt(8017)}}));
    settings.countdownT1Color.set("blue");
    settings.oscRxPort.set(8100);
    time.advance(400ms);
    EXPECT_EQ(sync->overrides(), (SettingValueMap{{"appSettings.countdown.t1Color", SettingValue::ofString("blue")},
                                                  {"appSettings.oscrx.port", SettingValue::ofInt(8100)}}));
    EXPECT_TRUE(
        recorder.contains("[SYNC-SETTINGS] local overrides now: Countdown color change 1 — color, OSC receive port"));
    // On a paired backup a local change becomes an override and does not mark the project.
    EXPECT_EQ(localChanges, 0);

    recreate();  // the overrides survive a restart
    EXPECT_EQ(sync->report().overrides, (QStringList{"Countdown color change 1 — color", "OSC receive port"}));
    // The overrides are read back from the store, but no record has reached the new object yet.
    EXPECT_FALSE(sync->report().hasRemote);
}

// Each change restarts the 400 ms wait. Red at 0 ms and green at 200 ms give nothing at 599 ms and
// a single call at 600 ms.
TEST_F(ProjectSettingsSyncTest, LocalChangeOnAnUnpairedMachineMarksTheProjectOnceAfterTheBurst) {
    sync->start();
    settings.countdownBaseColor.set("red");
    time.advance(200ms);
    settings.countdownBaseColor.set("green");
    time.advance(399ms);
    EXPECT_EQ(localChanges, 0);
    time.advance(1ms);
    EXPECT_EQ(localChanges, 1);

    settings.countdownDisplayID.set(4);  // machine-local
    settings.autoSaveEnabled.set(true);  // not in the registry
    time.advance(1s);
    EXPECT_EQ(localChanges, 1);
}

TEST_F(ProjectSettingsSyncTest, MonitorSampleRateTheDeviceLacksGetsTheLastMessage) {
    devices.outputs = {{"out-1", "Speakers", 2}};
    devices.rates = {{"out-1", {48000.0}}};
    settings.monitorAudioEnabled.set(true);
    settings.monitorDeviceUID.set("out-1");
    sync->applyRemote(record({{"appSettings.osc.sendRate", SettingValue::ofString("bad")},
                              {"appSettings.audio.monitorSampleRate", SettingValue::ofDouble(44100.7)}}));
    // The refused send rate gives the other message; the one about the sample rate comes after it.
    ASSERT_EQ(sync->report().attention.size(), 2);
    // The rate is cut to a whole number, not rounded: 44100.7 is shown as 44100.
    EXPECT_EQ(sync->report().attention.last(),
              "Monitor sample rate: “Speakers” here doesn't support 44100 Hz — pick one in Settings → Audio");

    // A device that lists no rates gives no message. The report is built anew by each apply, so
    // the earlier message about the send rate goes as well.
    devices.rates = {{"out-1", {}}};
    sync->applyRemote(record({}));
    EXPECT_TRUE(sync->report().attention.isEmpty());
}

// Both records are in the store before the pairing is forgotten. The sync recreated afterwards
// reads the store again, which shows that they were cleared there and not just in memory.
TEST_F(ProjectSettingsSyncTest, ForgettingThePairingClearsBothStoredRecords) {
    pairedBackup = true;
    sync->applyRemote(record({{"appSettings.osc.port", SettingValue::ofInt(9000)}}));
    sync->setOverrides({{"appSettings.osc.port", SettingValue::ofInt(9100)}});
    sync->persistOverrides();
    sync->forgetPairing();
    EXPECT_EQ(sync->report(), SettingsSyncReport{});
    EXPECT_TRUE(recorder.contains("[SYNC-SETTINGS] pairing forgotten — overrides cleared"));

    recreate();
    EXPECT_TRUE(sync->overrides().isEmpty());
    EXPECT_TRUE(sync->lastApplied().isEmpty());
}

// One bad entry discards the whole override map, and text that is not JSON gives an empty
// baseline. The sync is recreated after the store changes so that it reads the new data.
TEST_F(ProjectSettingsSyncTest, UnreadableStoredRecordsStartEmpty) {
    fixture.store().setData("appSettings.sync.settingOverrides", R"({"appSettings.osc.port": {"i": "x"}})");
    fixture.store().setData("appSettings.sync.settingLastApplied", "not json");
    recreate();
    EXPECT_TRUE(sync->overrides().isEmpty());
    EXPECT_TRUE(sync->lastApplied().isEmpty());

    // The same key with a well-formed value does load, so the empty result above comes from the
    // bad entry.
    fixture.store().setData("appSettings.sync.settingOverrides", R"({"appSettings.osc.port": {"i": 9100}})");
    recreate();
    EXPECT_EQ(sync->overrides(), (SettingValueMap{{"appSettings.osc.port", SettingValue::ofInt(9100)}}));
}

}  // namespace
}  // namespace orvelo
