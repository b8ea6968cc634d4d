/*
 * Checks the table that exposes the application settings as rows with a key, a label, a panel, a
 * scope and typed get and set functions. A row reads and writes through to the AppSettings object
 * the registry was built on, which in turn keeps its values in a temporary store. Scope decides
 * what a snapshot carries: machine-local rows stay out, and rows for audio devices add the
 * device's name beside its identifier. The last test covers the other direction, finding a present
 * device from such an identifier and name.
 */
#include "settings/SettingsRegistry.h"

#include "settings/AppSettings.h"

#include "FakeAudioDevices.h"
#include "SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QSet>

namespace orvelo {
namespace {

class SettingsRegistryTest : public ::testing::Test {
protected:
    // Looks a row up by key and names the key in the failure message when the table lacks it.
    const SettingSpec& row(const char* key) {
        const SettingSpec* spec = registry.spec(QString::fromUtf8(key));
        EXPECT_NE(spec, nullptr) << key;
        return *spec;
    }

    test::FakeAudioDevices devices;
    test::SettingsTestStore fixture;
    // Declaration order is part of the setup: the settings are built on the fixture's store and
    // the registry on the settings, so each must come after what it uses.
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
};

// The counts depend on each other: the panels add up to 33 + 10 + 11 + 7 = 61 rows, and 61 less
// the 8 machine-local ones leaves 53 synced. A new setting changes several of these numbers at
// once.
TEST_F(SettingsRegistryTest, TableShape) {
    const auto& specs = registry.specs();
    ASSERT_EQ(specs.size(), 61u);
    EXPECT_EQ(specs.front().key, "appSettings.osc.enabled");
    EXPECT_EQ(specs[23].key, "appSettings.audio.monitorDeviceUID");
    EXPECT_EQ(specs[29].key, "appSettings.countdown.format");
    EXPECT_EQ(specs.back().label, "Analog LTC timecode source");

    // Inserting into a set drops repeats, so a size of 61 proves that no two rows share a key or a
    // label.
    QSet<QString> keys, labels;
    QMap<QString, int> panels;
    int local = 0, byName = 0;
    for (const auto& spec : specs) {
        keys.insert(spec.key);
        labels.insert(spec.label);
        ++panels[spec.panel];
        local += spec.scope.kind == SettingScope::Kind::machineLocal;
        byName += spec.scope.kind == SettingScope::Kind::deviceByName;
    }
    EXPECT_EQ(keys.size(), 61);
    EXPECT_EQ(labels.size(), 61);
    EXPECT_EQ(panels, (QMap<QString, int>{{"Countdown", 33}, {"API", 10}, {"Timecode", 11}, {"Audio", 7}}));
    EXPECT_EQ(local, 8);
    EXPECT_EQ(byName, 2);
    EXPECT_EQ(registry.syncedSpecs().size(), 53u);
    EXPECT_EQ(row("appSettings.tccontrol.inputDeviceUID").scope.role, DeviceRole::audioInput);
    EXPECT_EQ(row("appSettings.audio.monitorDeviceUID").scope.role, DeviceRole::audioOutput);
}

// Choices such as the send rate and the channel map are read as texts; -1 in the map comes through
// unchanged. The other rows show their defaults.
TEST_F(SettingsRegistryTest, GetReadsEachKindAsItsValueCase) {
    settings.sdiChannelMap.set({1, 0, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(row("appSettings.osc.enabled").get(), SettingValue::ofBool(false));
    EXPECT_EQ(row("appSettings.osc.port").get(), SettingValue::ofInt(9000));
    EXPECT_EQ(row("appSettings.tc.ltcLevelDB").get(), SettingValue::ofDouble(-6.0));
    EXPECT_EQ(row("appSettings.osc.address").get(), SettingValue::ofString("/timecode"));
    EXPECT_EQ(row("appSettings.osc.sendRate").get(), SettingValue::ofString("perFrame"));
    EXPECT_EQ(row("appSettings.audio.sdiChannelMap").get(),
              SettingValue::ofString("1,0,-1,3,4,5,6,7,8,9,10,11,12,13,14,15"));
}

// A value of the wrong case is ignored rather than converted: an int written to the level leaves
// -6, and a double written to the port leaves 9000. Numbers of the right case are stored without a
// range check, such as port 70000.
TEST_F(SettingsRegistryTest, SetAcceptsOnlyItsOwnCaseAndValidTexts) {
    const QString defaultMap = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15";
    struct Case {
        const char* key;
        SettingValue written;
        SettingValue readBack;
    };
    // A channel map needs 16 integers after splitting at commas, and pieces that are not integers
    // are dropped. The text with "x" and stray commas still yields 8 + 8 = 16 and is taken, while
    // 15 numbers leave the old map. "00" reads as 0 and "+99" as 99.
    const Case cases[] = {
        {"appSettings.tc.ltcLevelDB", SettingValue::ofInt(5), SettingValue::ofDouble(-6)},
        {"appSettings.tc.ltcLevelDB", SettingValue::ofDouble(-40), SettingValue::ofDouble(-40)},  // never clamped
        {"appSettings.osc.port", SettingValue::ofDouble(9001), SettingValue::ofInt(9000)},
        {"appSettings.osc.port", SettingValue::ofInt(70000), SettingValue::ofInt(70000)},
        {"appSettings.osc.enabled", SettingValue::ofString("true"), SettingValue::ofBool(false)},
        {"appSettings.oscrx.prefix", SettingValue::ofString(""), SettingValue::ofString("")},
        {"appSettings.osc.format", SettingValue::ofString("hhmmssff"), SettingValue::ofString("hhmmss")},
        {"appSettings.osc.format", SettingValue::ofString("frames"), SettingValue::ofString("frames")},
        {"appSettings.osc.sendRate", SettingValue::ofString("HZ10"), SettingValue::ofString("perFrame")},
        {"appSettings.audio.sdiChannelMap", SettingValue::ofString("15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0"),
         SettingValue::ofString("15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0")},
        {"appSettings.audio.sdiChannelMap", SettingValue::ofString("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14"),
         SettingValue::ofString(defaultMap)},
        {"appSettings.audio.sdiChannelMap", SettingValue::ofString(",5,1,2,3,4,5,6,7,x,8,9,10,11,12,13,14,15,,"),
         SettingValue::ofString("5,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15")},
        {"appSettings.audio.sdiChannelMap",
         SettingValue::ofString("0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15"),
         SettingValue::ofString(defaultMap)},
        {"appSettings.audio.sdiChannelMap", SettingValue::ofString("00,1,2,3,4,5,6,7,8,9,10,11,12,13,14,+99"),
         SettingValue::ofString("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,99")},
        {"appSettings.audio.sdiChannelMap", SettingValue::ofInt(0), SettingValue::ofString(defaultMap)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " ← " + c.written.displayText().toStdString());
        // A separate store for each case means that a rejected write reads back the default, not
        // something an earlier case left behind.
        test::SettingsTestStore store;
        AppSettings fresh(store.store());
        SettingsRegistry freshRegistry(fresh);
        const SettingSpec* spec = freshRegistry.spec(c.key);
        spec->set(c.written);
        EXPECT_EQ(spec->get(), c.readBack);
    }
}

// An identifier is stored whether or not its device is present, but a name is added only for a
// device found now: "out-2" gives "Headphones", "in-gone" gives none.
TEST_F(SettingsRegistryTest, SnapshotHoldsSyncedRowsAndNamesOfPresentDevices) {
    devices.outputs = {{"out-1", "Speakers", 2}, {"out-2", "Headphones", 2}};
    devices.inputs = {{"in-1", "Line In", 2}};
    settings.monitorDeviceUID.set("out-2");
    settings.ltcInputDeviceUID.set("in-gone");
    ProjectSettings snapshot = registry.snapshot();
    EXPECT_EQ(snapshot.values.size(), 53);
    // These are the eight machine-local keys, the ones that make the difference between 61 rows
    // and 53 values.
    for (const char* local :
         {"appSettings.osc.host", "appSettings.osc.sourceAddress", "appSettings.oscrx.interface",
          "appSettings.oscstatus.host", "appSettings.countdown.floatingWindow", "appSettings.countdown.displayID",
          "appSettings.countdown.webInterface", "appSettings.countdown.bmdSubDevice"})
        EXPECT_FALSE(snapshot.values.contains(local)) << local;
    EXPECT_EQ(*snapshot.values.constFind("appSettings.tccontrol.inputDeviceUID"), SettingValue::ofString("in-gone"));
    EXPECT_EQ(snapshot.deviceNames, (QMap<QString, QString>{{"appSettings.audio.monitorDeviceUID", "Headphones"}}));

    // With an empty identifier there is no device to name, and the input is still absent, so the
    // whole map is empty.
    settings.monitorDeviceUID.set("");
    EXPECT_TRUE(registry.snapshot().deviceNames.isEmpty());
}

// The identifier wins over the name: "a" resolves to itself even when the name says "Desk".
// Failing that, the first device with exactly that name is taken, so "z" with "Desk" gives "b" and
// not "c", and "desk" gives nothing.
TEST_F(SettingsRegistryTest, DeviceResolution) {
    devices.outputs = {{"a", "Speakers", 2}, {"b", "Desk", 2}, {"c", "Desk", 8}};
    const std::tuple<const char*, std::optional<QString>, std::optional<QString>> cases[] = {
        {"a", QString("Desk"), QString("a")},
        {"z", QString("Desk"), QString("b")},
        {"z", QString("desk"), std::nullopt},
        {"z", std::nullopt, std::nullopt},
    };
    for (const auto& [uid, name, expected] : cases)
        EXPECT_EQ(device_resolver::resolve(uid, name, DeviceRole::audioOutput), expected) << uid;
    // The role picks the list to search: "a" exists among the outputs only, so it is not found as
    // an input.
    EXPECT_EQ(device_resolver::resolve("a", std::nullopt, DeviceRole::audioInput), std::nullopt);
}

}  // namespace
}  // namespace orvelo
