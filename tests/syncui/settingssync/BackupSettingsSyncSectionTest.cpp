// The "Project settings" section over one machine's real settings sync, the link's state set
// by the test. On the Backup: its rows before and after the Primary's settings arrive, a
// setting changed here after an apply kept local until "Use Primary's" or "Reset all to
// Primary" hands it back, and the order in which a hand-back reaches the stored overrides,
// the report and the setting. On the Primary: the status by link and by the Backup's build.

#include "SettingsSyncWorld.h"

#include "syncui/BackupSettingsSyncRules.h"
#include "ui/Tone.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

using test::kT1ColorLabel;
using test::SettingsSyncWorld;

const QString kT1Color = "appSettings.countdown.t1Color";
const QString kRxPort = "appSettings.oscrx.port";
const QString kRxPortLabel = "OSC receive port";

// What the Primary's project carries: two settings this build takes, and a send rate it
// does not understand.
ProjectSettings primarysSettings() {
    ProjectSettings settings;
    settings.values.insert(kT1Color, SettingValue::ofString("red"));
    settings.values.insert(kRxPort, SettingValue::ofInt(9100));
    settings.values.insert("appSettings.osc.sendRate", SettingValue::ofString("hz240"));
    return settings;
}

// The operator changes the setting here; the watcher records it once the burst is over.
void changeHere(SettingsSyncWorld& world, const std::function<void()>& change) {
    change();
    world.side.world.time.advance(400ms);
    QCoreApplication::processEvents();
}

bool showsText(const QWidget& section, const QString& text) {
    for (const QLabel* label : section.findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(&section)) return true;
    return false;
}

TEST(BackupSettingsSyncSection, BackupWaitsForThePrimaryWithOverridesFromAnEarlierRun) {
    SettingsSyncWorld world(SyncRole::backup);
    world.settings.oscRxPort.set(8100);
    world.settings.countdownT1Color.set("blue");
    world.sync.setOverrides({{kRxPort, SettingValue::ofInt(8100)}, {kT1Color, SettingValue::ofString("blue")}});
    world.sync.persistOverrides();
    world.sync.refreshOverrideLabels();

    EXPECT_EQ(world.status(), "Waiting for the Primary's project");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::gray));
    EXPECT_EQ(world.keptLocalRows(), (QStringList{kT1ColorLabel, kRxPortLabel}));
    EXPECT_TRUE(world.attention().isEmpty());
    EXPECT_FALSE(world.resetAll()->isEnabled());
    EXPECT_TRUE(showsText(*world.section, settingsSyncExplanation(SyncRole::backup)));
    world.screenshot("settings-sync-backup-waiting");

    // Nothing to hand back to yet: the override goes, the setting keeps its value until the
    // next push.
    ASSERT_TRUE(world.usePrimarys(kRxPortLabel));
    QCoreApplication::processEvents();
    EXPECT_EQ(world.keptLocalRows(), QStringList{kT1ColorLabel});
    EXPECT_EQ(world.storedOverrides(), (SettingValueMap{{kT1Color, SettingValue::ofString("blue")}}));
    EXPECT_EQ(world.sync.statusForWire().overrides, QStringList{kT1ColorLabel});
    EXPECT_EQ(world.settings.oscRxPort.value(), 8100);

    world.sync.applyRemote(primarysSettings());
    EXPECT_EQ(world.settings.oscRxPort.value(), 9100);
    EXPECT_EQ(world.settings.countdownT1Color.value(), "blue");
}

TEST(BackupSettingsSyncSection, ASettingChangedAfterAnApplyStaysLocalUntilUsePrimarys) {
    SettingsSyncWorld world(SyncRole::backup);
    ProjectSettings settings = primarysSettings();
    settings.values.remove("appSettings.osc.sendRate");
    world.sync.applyRemote(settings);
    EXPECT_EQ(world.status(), "Identical to the Primary");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::green));
    EXPECT_TRUE(world.keptLocalRows().isEmpty());
    EXPECT_FALSE(world.resetAll()->isEnabled());

    changeHere(world, [&] { world.settings.countdownT1Color.set("blue"); });
    EXPECT_EQ(world.status(), "1 kept local · 0 need attention");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::orange));
    EXPECT_EQ(world.keptLocalRows(), QStringList{kT1ColorLabel});
    EXPECT_TRUE(world.resetAll()->isEnabled());

    // A later push leaves it alone.
    world.sync.applyRemote(settings);
    EXPECT_EQ(world.settings.countdownT1Color.value(), "blue");

    ASSERT_TRUE(world.usePrimarys(kT1ColorLabel));
    QCoreApplication::processEvents();
    EXPECT_EQ(world.settings.countdownT1Color.value(), "red");
    EXPECT_TRUE(world.keptLocalRows().isEmpty());
    EXPECT_EQ(world.status(), "Identical to the Primary");
    EXPECT_FALSE(world.resetAll()->isEnabled());
    EXPECT_TRUE(world.storedOverrides().isEmpty());
    EXPECT_TRUE(world.sync.statusForWire().overrides.isEmpty());

    // The handed-back value is not taken for a local change.
    world.side.world.time.advance(1s);
    EXPECT_TRUE(world.sync.overrides().isEmpty());
}

TEST(BackupSettingsSyncSection, TwoKeptOneMissingHandedBackOneThenAll) {
    SettingsSyncWorld world(SyncRole::backup);
    world.sync.applyRemote(primarysSettings());
    changeHere(world, [&] {
        world.settings.countdownT1Color.set("blue");
        world.settings.oscRxPort.set(8100);
    });
    EXPECT_EQ(world.status(), "2 kept local · 1 need attention");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::orange));
    EXPECT_EQ(world.keptLocalRows(), (QStringList{kT1ColorLabel, kRxPortLabel}));
    ASSERT_EQ(world.sync.report().attention.size(), 1);
    EXPECT_EQ(world.attention(), world.sync.report().attention);
    EXPECT_TRUE(world.attention().first().startsWith("Countdown OSC send rate: “hz240” isn't understood"));
    EXPECT_TRUE(world.resetAll()->isEnabled());
    world.screenshot("settings-sync-backup-kept-local");

    ASSERT_TRUE(world.usePrimarys(kRxPortLabel));
    QCoreApplication::processEvents();
    EXPECT_EQ(world.status(), "1 kept local · 1 need attention");
    EXPECT_EQ(world.keptLocalRows(), QStringList{kT1ColorLabel});
    EXPECT_EQ(world.settings.oscRxPort.value(), 9100);
    EXPECT_EQ(world.settings.countdownT1Color.value(), "blue");

    world.resetAll()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(world.settings.countdownT1Color.value(), "red");
    EXPECT_TRUE(world.keptLocalRows().isEmpty());
    EXPECT_TRUE(world.storedOverrides().isEmpty());
    // What did not take still does not.
    EXPECT_EQ(world.status(), "0 kept local · 1 need attention");
    EXPECT_EQ(world.attention().size(), 1);
    EXPECT_FALSE(world.resetAll()->isEnabled());
}

// Each step sees the ones before it done and the ones after it not yet: the override goes,
// then it is stored, then the labels follow, and only then the Primary's value arrives.
TEST(BackupSettingsSyncSection, UsePrimarysAppliesThePrimarysValueLast) {
    SettingsSyncWorld world(SyncRole::backup);
    world.sync.applyRemote(primarysSettings());
    changeHere(world, [&] { world.settings.countdownT1Color.set("blue"); });

    std::vector<std::string> steps;
    const auto note = [&](const char* step) {
        steps.push_back(std::string(step) + (world.sync.overrides().contains(kT1Color) ? " kept" : " dropped") +
                        (world.storedOverrides().contains(kT1Color) ? ", stored" : ", unstored") +
                        (world.sync.report().overrides.contains(kT1ColorLabel) ? ", listed" : ", unlisted") + ", " +
                        world.settings.countdownT1Color.value().toStdString());
    };
    QObject::connect(&world.sync, &ProjectSettingsSync::overridesChanged, [&] { note("overrides"); });
    QObject::connect(&world.sync, &ProjectSettingsSync::reportChanged, [&] { note("report"); });
    QObject::connect(&world.settings.countdownT1Color, &SettingBase::changed, [&] { note("setting"); });

    ASSERT_TRUE(world.usePrimarys(kT1ColorLabel));
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(std::vector(steps.begin(), steps.begin() + 3), (std::vector<std::string>{
                                                                 "overrides dropped, stored, listed, blue",
                                                                 "report dropped, unstored, unlisted, blue",
                                                                 "setting dropped, unstored, unlisted, red",
                                                             }));
}

TEST(BackupSettingsSyncSection, PrimaryShowsTheLinkAndTheBackupsBuild) {
    SettingsSyncWorld world(SyncRole::primary);
    world.engine.setLinkState(SyncLinkState::connecting);
    EXPECT_EQ(world.status(), "Backup not connected");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::gray));
    EXPECT_FALSE(world.shows("keptLocalLine"));
    EXPECT_EQ(world.resetAll(), nullptr);
    EXPECT_TRUE(showsText(*world.section, settingsSyncExplanation(SyncRole::primary)));

    world.engine.setLinkState(SyncLinkState::connected);
    EXPECT_EQ(world.status(), "Backup uses this project's settings");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::green));
    world.engine.setPeerBuild(277);
    EXPECT_EQ(world.status(), "Backup build 277 predates settings sync — update it");
    EXPECT_EQ(world.statusColor(), toneColor(Tone::gray));
    world.screenshot("settings-sync-primary-old-backup");
    world.engine.setPeerBuild(278);
    EXPECT_EQ(world.status(), "Backup uses this project's settings");
    world.engine.setLinkState(SyncLinkState::lost);
    EXPECT_EQ(world.status(), "Backup not connected");
}

}  // namespace
}  // namespace orvelo
