// The "Project settings" section's decisions as tables: the Backup's status from its own
// report, the Primary's from the Backup's heartbeats and build, the kept-local line, which
// setting a label stands for in the real registry, and when "Reset all to Primary" acts.

#include "syncui/BackupSettingsSyncRules.h"

#include "settings/AppSettings.h"
#include "settings/SettingsRegistry.h"

#include "../../settings/SettingsTestStore.h"

#include <gtest/gtest.h>

namespace orvelo {

// GoogleTest finds PrintTo through the argument's type, so it stands outside the unnamed namespace
// below, where that lookup would miss it. With it a failed comparison shows the text and the
// tone's number.
void PrintTo(const TonedText& face, std::ostream* out) {
    *out << face.text.toStdString() << " (tone " << int(face.tone) << ")";
}

namespace {

// The status tables use just the sizes of these lists, two kept and one needing attention, so a
// swapped count shows at once. The kept-local line's test uses the texts of kTwo as well.
const QStringList kTwo{"Countdown digits color", "OSC receive port"};
const QStringList kOne{"Monitor output device “Desk”: not on this machine"};

// The missing project is decided first: without it the lists don't count, even when both are
// filled. After that one entry in either list is enough for orange, and both counts are then
// written out, a zero included.
TEST(BackupSettingsSyncRules, BackupStatusTellsWaitingKeptOrIdentical) {
    struct Case {
        const char* name;
        SettingsSyncReport report;
        TonedText expected;
    };
    // Rows without field names give overrides, attention, applied count and hasRemote, in that
    // order. The applied count changes nothing in the text: 12 and 0 both read as identical once
    // the Primary's project is there.
    const Case cases[] = {
        {"nothing arrived yet, even with overrides from an earlier run",
         {.overrides = kTwo, .attention = kOne, .appliedCount = 0, .hasRemote = false},
         {"Waiting for the Primary's project", Tone::gray}},
        {"two kept, one missing", {kTwo, kOne, 5, true}, {"2 kept local · 1 need attention", Tone::orange}},
        {"kept only", {kTwo, {}, 0, true}, {"2 kept local · 0 need attention", Tone::orange}},
        {"missing only", {{}, kOne, 3, true}, {"0 kept local · 1 need attention", Tone::orange}},
        {"applied, nothing kept or missing", {{}, {}, 12, true}, {"Identical to the Primary", Tone::green}},
        {"applied nothing new", {{}, {}, 0, true}, {"Identical to the Primary", Tone::green}},
    };
    for (const Case& c : cases) EXPECT_EQ(backupSettingsStatus(c.report), c.expected) << c.name;
}

// The rows fix the precedence: the link first, then the build, then the lists. A lost link hides
// build 200, and build 277 hides lists that would otherwise give "2 kept local · 1 need
// attention".
TEST(BackupSettingsSyncRules, PrimaryStatusTellsLinkBuildThenTheBackupsLists) {
    using enum SyncLinkState;
    struct Case {
        const char* name;
        SyncLinkState link;
        qint64 build;
        QStringList overrides;
        QStringList attention;
        TonedText expected;
    };
    const TonedText notConnected{"Backup not connected", Tone::gray};
    const TonedText same{"Backup uses this project's settings", Tone::green};
    const TonedText predates277{"Backup build 277 predates settings sync — update it", Tone::gray};
    // Build 0 means that no hello has come yet. It counts as up to date, so a fresh connection
    // doesn't briefly ask the operator to update the Backup.
    const Case cases[] = {
        {"off", disabled, 320, {}, {}, notConnected},
        {"searching", searching, 320, {}, {}, notConnected},
        {"connecting", connecting, 320, {}, {}, notConnected},
        {"lost, lists kept", lost, 320, kTwo, kOne, notConnected},
        {"lost, old build", lost, 200, {}, {}, notConnected},
        {"build 277 whatever the lists", connected, 277, kTwo, kOne, predates277},
        {"build 277, empty lists", connected, 277, {}, {}, predates277},
        {"build 1", connected, 1, {}, {}, {"Backup build 1 predates settings sync — update it", Tone::gray}},
        {"build 278", connected, 278, {}, {}, same},
        {"no hello yet", connected, 0, {}, {}, same},
        {"large build, no grouping",
         connected,
         12345,
         kTwo,
         {},
         {"Backup: 2 kept local · 0 need attention", Tone::orange}},
        {"attention only", connected, 278, {}, kOne, {"Backup: 0 kept local · 1 need attention", Tone::orange}},
        {"both", connected, 320, kTwo, kOne, {"Backup: 2 kept local · 1 need attention", Tone::orange}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(primarySettingsStatus(c.link, c.build, c.overrides, c.attention), c.expected) << c.name;
}

TEST(BackupSettingsSyncRules, OnlyBuildsOneTo277PredateSettingsSync) {
    // Both edges of the range are tried from either side: 0 and 278 are outside it, 1 and 277
    // inside.
    const std::pair<qint64, bool> cases[] = {{0, false}, {1, true}, {277, true}, {278, false}, {1000, false}};
    for (const auto& [build, predates] : cases) EXPECT_EQ(predatesSettingsSync(build), predates) << build;
}

TEST(BackupSettingsSyncRules, KeptLocalLineJoinsTheLabelsInTheirOrder) {
    EXPECT_EQ(keptLocalLine(kTwo), "Kept local on the backup: Countdown digits color, OSC receive port");
    EXPECT_EQ(keptLocalLine({"Monitor audio delay"}), "Kept local on the backup: Monitor audio delay");
}

// The closing loop also keeps the labels unique. If two rows shared one label, the lookup could
// return just one of their keys and the other row would fail here.
TEST(BackupSettingsSyncRules, LabelsLeadBackToTheirKeysInTheRegistry) {
    // The registry is built on the settings and the settings on the fixture's store, so they are
    // declared in this order and destroyed in reverse.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    SettingsRegistry registry{settings};
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"Countdown color change 1 — color", "appSettings.countdown.t1Color"},
        {"OSC receive port", "appSettings.oscrx.port"},
        {"Monitor output device", "appSettings.audio.monitorDeviceUID"},
        // Labels are matched whole and exactly.
        {"Countdown color change 1", "appSettings.countdown.t1Enabled"},
        {"countdown color change 1", std::nullopt},
        {"Countdown color change", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [label, key] : cases) EXPECT_EQ(settingKeyOfLabel(registry, label), key) << label.toStdString();
    // Every row's label finds its own row.
    for (const SettingSpec& spec : registry.specs()) EXPECT_EQ(settingKeyOfLabel(registry, spec.label), spec.key);
}

// Attention alone leaves the button off, since a reset hands back kept values and there are none.
// Kept values alone don't enable it either, as before the first push there is nothing to hand them
// back to.
TEST(BackupSettingsSyncRules, ResetAllNeedsThePrimarysSettingsAndSomethingKept) {
    struct Case {
        bool hasRemote;
        QStringList overrides;
        QStringList attention;
        bool enabled;
    };
    const Case cases[] = {
        {false, {}, {}, false},  {false, kTwo, {}, false}, {true, {}, {}, false},
        {true, {}, kOne, false}, {true, kTwo, {}, true},   {true, kTwo, kOne, true},
    };
    // The applied count stays at 1 in all rows, so hasRemote and the two lists alone make the
    // difference. The sizes are printed because these rows have no name.
    for (const Case& c : cases)
        EXPECT_EQ(resetAllEnabled({c.overrides, c.attention, 1, c.hasRemote}), c.enabled)
            << c.hasRemote << " " << c.overrides.size() << " " << c.attention.size();
}

}  // namespace
}  // namespace orvelo
