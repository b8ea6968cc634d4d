// What each setting starts with, for an empty store and for stored values that are
// missing, of the wrong kind, out of range or written by an earlier build.
#include "settings/AppSettings.h"

#include "SettingValueReader.h"
#include "SettingsTestStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvelo {
namespace {

using test::SettingReader;
using test::SettingsTestStore;

// Builds a channel map or other number list whose entries are all held as 64-bit integers. The
// element type matters to the loading rule: a map whose first entry is the text "0" is refused
// further down, although its number would be valid, so rows that should pass must be built from
// real integers.
QVariantList list(std::initializer_list<qlonglong> entries) {
    QVariantList values;
    for (qlonglong entry : entries) values.append(entry);
    return values;
}
// Position n holds n, for 16 positions. It is the expected value for an empty store and also the
// fallback when a stored SDI map is refused, so the refusal rows below can't tell by the result
// alone which rule turned the map down.
const QVariantList kDefaultSDI = list({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
// Has the right length and only entries that are allowed one by one, since -1 is accepted in the
// {1, 0, -1, 3, ...} row. As the SDI map it is still read as kDefaultSDI, so it is recognised as a
// whole. Stored as the monitor map, the same list is kept unchanged, which shows that the
// replacement belongs to the SDI setting alone.
const QVariantList kLegacySDI = list({0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1});
// Only the first two positions carry a channel and the other 14 hold -1. A stored list of just {0,
// 1} also reads as this value, because a map of the wrong length falls back to the default as a
// whole.
const QVariantList kDefaultMonitor = list({0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});

// One row of the defaults table. The row holds a reader instead of a value, so the table can be
// written once and each reader applied to the settings object the test has built. The name serves
// only to identify the row in a failure message.
struct DefaultCase {
    const char* name;
    SettingReader read;
    // A QVariant lets flags, integers, reals, texts and lists share one table. Enumerated settings
    // are compared by their raw text, so renaming a raw value breaks a row here, as it would break
    // reading values already stored.
    QVariant expected;
};

// Reads the settings right after construction from a store with nothing in it, so what is compared
// is the default each one starts with. Changing a default in the application means changing its
// row here as well.
TEST(AppSettingsLoad, EmptyStoreGivesEveryDefault) {
    SettingsTestStore fixture;
    // Declared after the fixture and therefore destroyed before it, so the store outlives the
    // settings that were given a reference to it. The other tests keep the same order.
    AppSettings settings(fixture.store());
    // An invalid QVariant stands for an optional setting that has no value, as with idleImagePath.
    // This differs from a text setting such as oscHost or oscRxInterface, which always has a
    // string, even if that string is empty. The two must not be swapped in the table, because an
    // invalid QVariant and an empty text do not compare equal.
    const QVariant nothing;
    const DefaultCase cases[] = {
        {"autoOpenEnabled", READ(autoOpenEnabled), false},
        {"autoOpenProjectPath", READ(autoOpenProjectPath), nothing},
        {"projectOpenMode", READ(projectOpenMode), "off"},
        {"lastOpenedProjectPath", READ(lastOpenedProjectPath), nothing},
        {"uiFontScale", READ(uiFontScale), "x1"},
        {"confirmBeforeDelete", READ(confirmBeforeDelete), true},
        {"askBeforeQuitUnsaved", READ(askBeforeQuitUnsaved), true},
        {"autoSaveEnabled", READ(autoSaveEnabled), false},
        {"autoSaveMinutes", READ(autoSaveMinutes), 5LL},
        {"preventSleep", READ(preventSleep), true},
        {"defaultOutputFormat", READ(defaultOutputFormat), "uhd2160p2997"},
        {"selectedOutputStableID", READ(selectedOutputStableID), ""},
        {"bmdOutputConnector", READ(bmdOutputConnector), 0LL},
        {"hideCursorOnExternal", READ(hideCursorOnExternal), true},
        {"keyFillEnabled", READ(keyFillEnabled), false},
        {"keyFillExternal", READ(keyFillExternal), true},
        {"outputMode", READ(outputMode), "followSource"},
        {"idleContent", READ(idleContent), "black"},
        {"idleImagePath", READ(idleImagePath), nothing},
        {"oscEnabled", READ(oscEnabled), false},
        {"oscHost", READ(oscHost), "127.0.0.1"},
        {"oscPort", READ(oscPort), 9000LL},
        {"oscAddress", READ(oscAddress), "/timecode"},
        {"oscFormat", READ(oscFormat), "hhmmss"},
        {"oscSendRate", READ(oscSendRate), "perFrame"},
        {"oscSourceAddress", READ(oscSourceAddress), ""},
        {"oscRxEnabled", READ(oscRxEnabled), false},
        {"oscRxPort", READ(oscRxPort), 8017LL},
        {"oscRxInterface", READ(oscRxInterface), ""},
        {"oscRxPrefix", READ(oscRxPrefix), "orvelo"},
        {"oscStatusEnabled", READ(oscStatusEnabled), false},
        {"oscStatusHost", READ(oscStatusHost), "127.0.0.1"},
        {"oscStatusPort", READ(oscStatusPort), 9017LL},
        {"jumpPreset1", READ(jumpPreset1), 60LL},
        {"jumpPreset2", READ(jumpPreset2), 30LL},
        {"jumpPreset3", READ(jumpPreset3), 15LL},
        {"xlrLtcEnabled", READ(xlrLtcEnabled), false},
        {"xlrLtcChannel", READ(xlrLtcChannel), 8LL},
        {"xlrLtcLevelDB", READ(xlrLtcLevelDB), -10.0},
        {"xlrLtcRelativeMode", READ(xlrLtcRelativeMode), false},
        {"tcControlEnabled", READ(tcControlEnabled), false},
        {"ltcInputDeviceUID", READ(ltcInputDeviceUID), ""},
        {"ltcInputChannel", READ(ltcInputChannel), 0LL},
        {"monitorAudioEnabled", READ(monitorAudioEnabled), false},
        {"monitorDeviceUID", READ(monitorDeviceUID), ""},
        {"monitorDelayMs", READ(monitorDelayMs), 0.0},
        {"monitorSampleRate", READ(monitorSampleRate), 0.0},
        {"syncEnabled", READ(syncEnabled), false},
        {"syncInterface", READ(syncInterface), ""},
        {"syncFiringEnabled", READ(syncFiringEnabled), true},
        {"syncHoldToConfirm", READ(syncHoldToConfirm), true},
        {"syncShowFolderPath", READ(syncShowFolderPath), ""},
        {"syncRemoteShowFolderPath", READ(syncRemoteShowFolderPath), ""},
        {"syncLeadMs", READ(syncLeadMs), 200.0},
        {"syncBackupDelaySec", READ(syncBackupDelaySec), 0.0},
        {"quantizedPlayStart", READ(quantizedPlayStart), false},
        {"deviceAudioEnabled", READ(deviceAudioEnabled), true},
        {"sdiChannelMap", READ(sdiChannelMap), kDefaultSDI},
        {"monitorChannelMap", READ(monitorChannelMap), kDefaultMonitor},
        {"countdownFormat", READ(countdownFormat), "mmss"},
        {"countdownShowBookmark", READ(countdownShowBookmark), false},
        {"countdownShowClipNames", READ(countdownShowClipNames), false},
        {"countdownBaseColor", READ(countdownBaseColor), "white"},
        {"countdownT1Enabled", READ(countdownT1Enabled), true},
        {"countdownT1Seconds", READ(countdownT1Seconds), 15LL},
        {"countdownT1Color", READ(countdownT1Color), "orange"},
        {"countdownT2Enabled", READ(countdownT2Enabled), true},
        {"countdownT2Seconds", READ(countdownT2Seconds), 5LL},
        {"countdownT2Color", READ(countdownT2Color), "red"},
        {"countdownFloatingEnabled", READ(countdownFloatingEnabled), false},
        {"countdownDisplayEnabled", READ(countdownDisplayEnabled), false},
        {"countdownDisplayID", READ(countdownDisplayID), 0LL},
        {"countdownWebEnabled", READ(countdownWebEnabled), false},
        {"countdownWebPort", READ(countdownWebPort), 8181LL},
        {"countdownWebInterface", READ(countdownWebInterface), ""},
        {"countdownBMDEnabled", READ(countdownBMDEnabled), false},
        {"countdownBMDSubDevice", READ(countdownBMDSubDevice), ""},
        {"countdownBMDUse5994", READ(countdownBMDUse5994), false},
        {"countdownCurrentColor", READ(countdownCurrentColor), "gray"},
        {"countdownCurrentSize", READ(countdownCurrentSize), 16LL},
        {"countdownNextColor", READ(countdownNextColor), "gray"},
        {"countdownNextSize", READ(countdownNextSize), 16LL},
        {"countdownBookmarkColor", READ(countdownBookmarkColor), "white"},
        {"countdownBookmarkSize", READ(countdownBookmarkSize), 20LL},
        {"countdownDigitsSize", READ(countdownDigitsSize), 100LL},
        {"autoPlayOnLoad", READ(autoPlayOnLoad), false},
        {"embedSDITimecode", READ(embedSDITimecode), true},
        {"sdiTimecodeAbsoluteMode", READ(sdiTimecodeAbsoluteMode), false},
        {"outputLTC", READ(outputLTC), false},
        {"ltcAbsoluteMode", READ(ltcAbsoluteMode), false},
        {"ltcChannel", READ(ltcChannel), 16LL},
        {"ltcLevelDB", READ(ltcLevelDB), -6.0},
        {"analogLTCAbsoluteMode", READ(analogLTCAbsoluteMode), true},
        {"ramBufferFrames", READ(ramBufferFrames), 30LL},
    };
    // Ties the table to the number of keys counted in the next test. A new setting raises that
    // count, and then this number and the table have to grow with it. ASSERT stops the test here,
    // since comparing rows of an incomplete table would only distract from the missing one.
    ASSERT_EQ(std::size(cases), 94u);
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong default, each
    // with its name.
    for (const auto& c : cases) EXPECT_EQ(c.read(settings), c.expected) << c.name;
}

// Finds the settings through the QObject tree instead of a written list, so a setting that is
// added as a child of AppSettings is covered without any change to the loop.
TEST(AppSettingsLoad, EverySettingHasItsOwnAppSettingsKey) {
    SettingsTestStore fixture;
    AppSettings settings(fixture.store());
    QSet<QString> keys;
    // Only direct children are taken, so a SettingBase nested deeper, inside some other child,
    // would not be counted.
    for (const SettingBase* setting : settings.findChildren<SettingBase*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(setting->key().startsWith("appSettings.")) << setting->key().toStdString();
        keys.insert(setting->key());
    }
    // The set drops duplicates. If two of the 94 settings shared a key, 93 would remain and the
    // test would fail; in use, the two would overwrite each other's stored value.
    EXPECT_EQ(keys.size(), 94);
}

// One stored value and what its setting must read as. The key and the reader have to name the same
// setting: with a mismatch the reader would see an untouched default, and a row that expects the
// default would pass without testing anything.
struct StoredCase {
    const char* key;
    // Kept as a QVariant because the stored type is part of the test. The integer 1 counts as true
    // for osc.enabled, but the integer 0 is not taken as a flag for preventSleep, which keeps its
    // default of true.
    QVariant stored;
    SettingReader read;
    QVariant expected;
};

// Takes each loading rule with values on both sides of its limits. Two outcomes are easy to
// confuse. A range rule drops the value: port 65536 gives the default 9000, not 65535. A clamping
// rule moves it to the nearer bound: a backup delay of 45.0 gives 30.0 and -2.0 gives 0.0. When a
// rule changes from one kind to the other, rows inside the range still pass, so the rows outside
// it are the ones that protect the difference.
TEST(AppSettingsLoad, StoredValuesPassTheirRuleOrFallBack) {
    // A value of the wrong kind for a flag or a level. Both settings that receive it fall back to
    // their defaults, true for preventSleep and -6.0 for ltcLevelDB.
    const QString text = QStringLiteral("text");
    // Limits are tested in pairs: web port 1023 gives 8181 while 1024 is kept, and LTC channels 8
    // and 17 give 16 while 9 is kept. Enumerations go through their older spellings before the
    // default applies, so font scale x2 becomes x1_25 but the unknown x3 becomes x1, and the
    // format ssff becomes seconds but ff becomes hhmmss. Case and spaces count, since neither
    // FIXED nor "fixed " is read as fixed. Integers are accepted for real settings, as a lead time
    // of 500 shows.
    const StoredCase cases[] = {
        // flag / flag with default: only a stored flag counts for the latter
        {"appSettings.osc.enabled", true, READ(oscEnabled), true},
        {"appSettings.osc.enabled", qlonglong(1), READ(oscEnabled), true},
        {"appSettings.system.preventSleep", false, READ(preventSleep), false},
        {"appSettings.system.preventSleep", qlonglong(0), READ(preventSleep), true},
        {"appSettings.system.preventSleep", text, READ(preventSleep), true},
        // integer from a list
        {"appSettings.project.autoSaveMinutes", qlonglong(10), READ(autoSaveMinutes), 10LL},
        {"appSettings.project.autoSaveMinutes", qlonglong(1), READ(autoSaveMinutes), 1LL},
        {"appSettings.project.autoSaveMinutes", qlonglong(7), READ(autoSaveMinutes), 5LL},
        {"appSettings.project.autoSaveMinutes", qlonglong(15), READ(autoSaveMinutes), 5LL},
        {"appSettings.project.autoSaveMinutes", QStringLiteral("10"), READ(autoSaveMinutes), 5LL},
        // range, else default (not the nearer bound)
        {"appSettings.osc.port", qlonglong(0), READ(oscPort), 9000LL},
        {"appSettings.osc.port", qlonglong(65536), READ(oscPort), 9000LL},
        {"appSettings.osc.port", qlonglong(70000), READ(oscPort), 9000LL},
        {"appSettings.osc.port", qlonglong(1), READ(oscPort), 1LL},
        {"appSettings.osc.port", qlonglong(65535), READ(oscPort), 65535LL},
        {"appSettings.oscrx.port", qlonglong(-1), READ(oscRxPort), 8017LL},
        {"appSettings.oscstatus.port", qlonglong(99999), READ(oscStatusPort), 9017LL},
        {"appSettings.playback.ramBufferFrames", qlonglong(3), READ(ramBufferFrames), 30LL},
        {"appSettings.playback.ramBufferFrames", qlonglong(65), READ(ramBufferFrames), 30LL},
        {"appSettings.playback.ramBufferFrames", qlonglong(4), READ(ramBufferFrames), 4LL},
        {"appSettings.playback.ramBufferFrames", qlonglong(64), READ(ramBufferFrames), 64LL},
        {"appSettings.tc.ltcChannel", qlonglong(8), READ(ltcChannel), 16LL},
        {"appSettings.tc.ltcChannel", qlonglong(17), READ(ltcChannel), 16LL},
        {"appSettings.tc.ltcChannel", qlonglong(9), READ(ltcChannel), 9LL},
        {"appSettings.tc.xlrLtcChannel", qlonglong(0), READ(xlrLtcChannel), 8LL},
        {"appSettings.tc.xlrLtcChannel", qlonglong(9), READ(xlrLtcChannel), 8LL},
        {"appSettings.countdown.webPort", qlonglong(80), READ(countdownWebPort), 8181LL},
        {"appSettings.countdown.webPort", qlonglong(1023), READ(countdownWebPort), 8181LL},
        {"appSettings.countdown.webPort", qlonglong(1024), READ(countdownWebPort), 1024LL},
        {"appSettings.countdown.webPort", qlonglong(65535), READ(countdownWebPort), 65535LL},
        {"appSettings.countdown.webPort", qlonglong(70000), READ(countdownWebPort), 8181LL},
        {"appSettings.sync.leadMs", 20.0, READ(syncLeadMs), 200.0},
        {"appSettings.sync.leadMs", 600.0, READ(syncLeadMs), 200.0},
        {"appSettings.sync.leadMs", 50.0, READ(syncLeadMs), 50.0},
        {"appSettings.sync.leadMs", qlonglong(500), READ(syncLeadMs), 500.0},
        // at least 1, else default
        {"appSettings.jumpPreset.2", qlonglong(0), READ(jumpPreset2), 30LL},
        {"appSettings.jumpPreset.2", qlonglong(-5), READ(jumpPreset2), 30LL},
        {"appSettings.jumpPreset.2", qlonglong(1), READ(jumpPreset2), 1LL},
        {"appSettings.jumpPreset.2", qlonglong(3600), READ(jumpPreset2), 3600LL},
        {"appSettings.countdown.t2Seconds", qlonglong(0), READ(countdownT2Seconds), 5LL},
        {"appSettings.countdown.t2Seconds", qlonglong(30), READ(countdownT2Seconds), 30LL},
        // clamped
        {"appSettings.sync.backupDelaySec", 45.0, READ(syncBackupDelaySec), 30.0},
        {"appSettings.sync.backupDelaySec", -2.0, READ(syncBackupDelaySec), 0.0},
        {"appSettings.sync.backupDelaySec", 2.5, READ(syncBackupDelaySec), 2.5},
        {"appSettings.audio.monitorDelayMs", 750.0, READ(monitorDelayMs), 500.0},
        {"appSettings.audio.monitorDelayMs", -800.0, READ(monitorDelayMs), -500.0},
        {"appSettings.audio.monitorDelayMs", std::nan(""), READ(monitorDelayMs), 0.0},
        {"appSettings.tccontrol.inputChannel", qlonglong(300), READ(ltcInputChannel), 128LL},
        {"appSettings.tccontrol.inputChannel", qlonglong(-1), READ(ltcInputChannel), 0LL},
        // 0 or more
        {"appSettings.audio.monitorSampleRate", -48000.0, READ(monitorSampleRate), 0.0},
        {"appSettings.audio.monitorSampleRate", 48000.0, READ(monitorSampleRate), 48000.0},
        // real with default: clamped when a number, else the default
        {"appSettings.tc.ltcLevelDB", 6.0, READ(ltcLevelDB), 0.0},
        {"appSettings.tc.ltcLevelDB", -40.0, READ(ltcLevelDB), -30.0},
        {"appSettings.tc.ltcLevelDB", 0.0, READ(ltcLevelDB), 0.0},
        {"appSettings.tc.ltcLevelDB", text, READ(ltcLevelDB), -6.0},
        {"appSettings.tc.xlrLtcLevelDB", qlonglong(-12), READ(xlrLtcLevelDB), -12.0},
        {"appSettings.tc.xlrLtcLevelDB", true, READ(xlrLtcLevelDB), -10.0},
        // no check at all
        {"appSettings.countdown.displayID", qlonglong(-3), READ(countdownDisplayID), -3LL},
        {"appSettings.countdown.baseColor", QStringLiteral("chartreuse"), READ(countdownBaseColor), "chartreuse"},
        {"appSettings.output.bmdConnector", qlonglong(4), READ(bmdOutputConnector), 4LL},
        // texts
        {"appSettings.oscrx.prefix", QStringLiteral(""), READ(oscRxPrefix), ""},
        {"appSettings.oscrx.prefix", QStringLiteral("brennascope"), READ(oscRxPrefix), "orvelo"},
        {"appSettings.oscrx.prefix", QStringLiteral("show"), READ(oscRxPrefix), "show"},
        {"appSettings.aja.idleImagePath", QStringLiteral("/media/idle.png"), READ(idleImagePath), "/media/idle.png"},
        // enumerations, exact raw values after the legacy readings
        {"appSettings.ui.fontScale", QStringLiteral("x1_25"), READ(uiFontScale), "x1_25"},
        {"appSettings.ui.fontScale", QStringLiteral("x2"), READ(uiFontScale), "x1_25"},
        {"appSettings.ui.fontScale", QStringLiteral("x1_5"), READ(uiFontScale), "x1_25"},
        {"appSettings.ui.fontScale", QStringLiteral("x3"), READ(uiFontScale), "x1"},
        {"appSettings.aja.outputMode", QStringLiteral("fixed"), READ(outputMode), "fixed"},
        {"appSettings.aja.outputMode", QStringLiteral("FIXED"), READ(outputMode), "followSource"},
        {"appSettings.aja.outputMode", QStringLiteral("fixed "), READ(outputMode), "followSource"},
        {"appSettings.aja.defaultOutputFormat", QStringLiteral("hd1080p25"), READ(defaultOutputFormat), "hd1080p25"},
        {"appSettings.aja.defaultOutputFormat", QStringLiteral("1080p 25"), READ(defaultOutputFormat), "uhd2160p2997"},
        {"appSettings.aja.idleContent", QStringLiteral("image"), READ(idleContent), "image"},
        {"appSettings.aja.idleContent", qlonglong(2), READ(idleContent), "black"},
        {"appSettings.osc.format", QStringLiteral("ssff"), READ(oscFormat), "seconds"},
        {"appSettings.osc.format", QStringLiteral("mmssff"), READ(oscFormat), "mmss"},
        {"appSettings.osc.format", QStringLiteral("hhmmssff"), READ(oscFormat), "hhmmss"},
        {"appSettings.osc.format", QStringLiteral("frames"), READ(oscFormat), "frames"},
        {"appSettings.osc.format", QStringLiteral("ff"), READ(oscFormat), "hhmmss"},
        {"appSettings.osc.sendRate", QStringLiteral("hz120"), READ(oscSendRate), "hz120"},
        {"appSettings.osc.sendRate", QStringLiteral("hz240"), READ(oscSendRate), "perFrame"},
        {"appSettings.autoOpenProject.mode", QStringLiteral("mostRecent"), READ(projectOpenMode), "mostRecent"},
        // channel maps
        {"appSettings.audio.sdiChannelMap", kLegacySDI, READ(sdiChannelMap), kDefaultSDI},
        {"appSettings.audio.sdiChannelMap", list({0, 1, 2, 3, 4, 5, 6, 7}), READ(sdiChannelMap), kDefaultSDI},
        {"appSettings.audio.sdiChannelMap", list({16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         READ(sdiChannelMap), kDefaultSDI},
        {"appSettings.audio.sdiChannelMap", list({-2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         READ(sdiChannelMap), kDefaultSDI},
        {"appSettings.audio.sdiChannelMap",
         QVariantList{QStringLiteral("0"), 1LL, 2LL, 3LL, 4LL, 5LL, 6LL, 7LL, 8LL, 9LL, 10LL, 11LL, 12LL, 13LL, 14LL,
                      15LL},
         READ(sdiChannelMap), kDefaultSDI},
        {"appSettings.audio.sdiChannelMap", QStringLiteral("0,1,2"), READ(sdiChannelMap), kDefaultSDI},
        {"appSettings.audio.sdiChannelMap", list({1, 0, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         READ(sdiChannelMap), list({1, 0, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"appSettings.audio.monitorChannelMap", kLegacySDI, READ(monitorChannelMap), kLegacySDI},
        {"appSettings.audio.monitorChannelMap", list({0, 1}), READ(monitorChannelMap), kDefaultMonitor},
    };
    // Each row gets its own store and its own settings, so no row can see a value left by an
    // earlier one and the rows can be put in any order.
    for (const auto& c : cases) {
        // Names the row in every failure below it. A list has no text form in QVariant, so the
        // channel map rows show only their key.
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        // Marker 2 makes the store count as already migrated, so the row tests the loading rule
        // alone. In a store taken for an earlier build, the migration would write older values for
        // absent keys, for example 16 for ramBufferFrames where the current default is 30.
        SettingsTestStore fixture{{"appSettings.defaultsVersion", 2LL}, {c.key, c.stored}};
        AppSettings settings(fixture.store());
        // Loading happens in the constructor above, so the value must be in the store before the
        // settings are created.
        EXPECT_EQ(c.read(settings), c.expected);
        // The stored value stays as it was until the setting is assigned.
        if (c.stored.typeId() != QMetaType::Double || !std::isnan(c.stored.toDouble())) {
            // Shows that loading corrects only the value in memory: with 70000 stored, oscPort
            // reads 9000 and the store still holds 70000. A key removed during loading fails as
            // well, because object() then returns an empty optional. The NaN row is left out since
            // NaN never equals itself, and the type is tested first so that only real values are
            // converted for that check.
            EXPECT_EQ(fixture.store().object(c.key), c.stored);
        }
    }
}

// The launch flag decides only when the stored mode is absent or unknown. With the flag set, an
// absent mode and the unknown text "sometimes" both become specific, while a valid mostRecent wins
// over the flag. A flag that is false and one that is absent both give off.
TEST(AppSettingsLoad, OpenModeIsSeededFromTheOlderLaunchFlag) {
    // Each tuple holds the stored mode, the stored flag and the expected raw value. An invalid
    // QVariant means that the key is not written at all.
    const std::tuple<QVariant, QVariant, const char*> cases[] = {
        {QVariant(), true, "specific"},
        {QVariant(), false, "off"},
        {QVariant(), QVariant(), "off"},
        {QStringLiteral("sometimes"), true, "specific"},
        {QStringLiteral("mostRecent"), true, "mostRecent"},
    };
    for (const auto& [mode, flag, expected] : cases) {
        SettingsTestStore fixture;
        // Writing only valid values keeps "absent" apart from "present but unreadable", which are
        // separate rows of the table.
        if (mode.isValid()) fixture.store().setValue("appSettings.autoOpenProject.mode", mode);
        if (flag.isValid()) fixture.store().setValue("appSettings.autoOpenProject.enabled", flag);
        AppSettings settings(fixture.store());
        EXPECT_EQ(rawValue(settings.projectOpenMode.value()), expected);
        // The seeded mode lives in memory only. In the first row the setting reads specific while
        // the store still has no mode key, and "sometimes" stays stored as it was. The flag is
        // therefore consulted again at each launch until a mode is assigned.
        EXPECT_EQ(fixture.store().object("appSettings.autoOpenProject.mode"),
                  mode.isValid() ? std::optional(mode) : std::nullopt);
    }
}

}  // namespace
}  // namespace orvelo
