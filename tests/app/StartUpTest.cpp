// The start-up sequence: its log lines in order, the preview-only rule, and what it hands
// to the sync link, the engine and the other services.
#include "app/AppMenus.h"
#include "app/BrennascopeApp.h"
#include "app/UpdateChecker.h"
#include "core/UserDefaults.h"
#include "log/Log.h"
#include "mainwindow/MainWindow.h"
#include "model/ProjectManager.h"
#include "player/VideoPlayerServices.h"

#include "ManualTime.h"
#include "SyncPairingOfRole.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QSignalSpy>

#include <algorithm>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Gives lines.size() when no line matches, so a caller must check the result against the size
// before using it as an index.
std::size_t indexOfLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return std::size_t(found - lines.begin());
}

TEST(StartUp, LogsItsLinesInOrderAndStartsEveryServiceOfAFullCopy) {
    test::ManualTime time;
    test::TestAppServices services;
    // The application reads these while it is being constructed, so they are set before it, and
    // the recorder too has to exist by then to catch the first lines.
    services.settings.syncEnabled.set(true);
    services.settings.syncInterface.set(QStringLiteral("eth1"));
    services.settings.hideCursorOnExternal.set(true);
    log::Recorder recorder;

    BrennascopeApp app(services.services());

    const auto lines = recorder.lines();
    const std::size_t appInit = indexOfLineStarting(lines, "[APP INIT] Brennascope Started at ");
    const std::size_t sleepOn = indexOfLineStarting(lines, "[POWER] Sleep/screensaver prevention ON");
    // Both lines must have been found before their order means anything and before lines[appInit]
    // may be read.
    ASSERT_LT(appInit, lines.size());
    ASSERT_LT(sleepOn, lines.size());
    EXPECT_LT(appInit, sleepOn);
    // "2026-12-12 13:05:09 +0000": the date in UTC with its offset.
    const std::string stamp = lines[appInit].substr(std::string("[APP INIT] Brennascope Started at ").size());
    // 19 characters of date and time, a space and the five of "+0000" make 25, and cutting off the
    // first 19 leaves the offset with its space.
    EXPECT_EQ(stamp.size(), 25u) << stamp;
    EXPECT_EQ(stamp.substr(19), " +0000");
    EXPECT_TRUE(recorder.linesTagged("[SYNC-SANDBOX]").empty());

    EXPECT_TRUE(services.syncEngine.isEnabled());
    EXPECT_EQ(services.syncEngine.interfaceName(), "eth1");
    // Exactly one call: start-up hands the stored value to the engine once.
    EXPECT_EQ(services.hideCursorCalls, QList<bool>{true});
    // A later change of the setting reaches the engine too.
    services.settings.hideCursorOnExternal.set(false);
    EXPECT_EQ(services.hideCursorCalls, (QList<bool>{true, false}));
    EXPECT_TRUE(services.sleepPreventer.isPreventing());
    EXPECT_TRUE(services.playoutActivity.isHeld());
    EXPECT_TRUE(services.countdown.isStarted());
    EXPECT_TRUE(services.ltcReceiver.isStarted());
    // These two are built on first request only, so having a value shows that start-up asked for
    // them.
    EXPECT_TRUE(services.persistence.has_value());
    EXPECT_TRUE(services.recentProjects.has_value());
    EXPECT_TRUE(app.updater().automaticallyChecksForUpdates());
}

TEST(StartUp, InstanceNumbersAboveOneArePreviewOnly) {
    // The limit lies between 1 and 2. Zero and negative numbers count as a full copy.
    const struct {
        int instance;
        bool previewOnly;
    } cases[] = {{1, false}, {0, false}, {-3, false}, {2, true}, {5, true}};
    for (const auto& [instance, previewOnly] : cases) {
        SCOPED_TRACE(instance);
        // Each round builds a new world and takes it down at its end, so nothing started for one
        // instance number is left for the next.
        test::ManualTime time;
        test::TestAppServices services(instance);
        // Switched on for every case, so that a missing window can only come from the instance
        // number.
        services.settings.countdownFloatingEnabled.set(true);
        log::Recorder recorder;
        BrennascopeApp app(services.services());

        const auto sandbox = recorder.linesTagged("[SYNC-SANDBOX]");
        if (previewOnly) {
            ASSERT_EQ(sandbox.size(), 1u);
            EXPECT_EQ(sandbox[0], "[SYNC-SANDBOX] instance " + std::to_string(instance) +
                                      ": preview-only (no device output, no OSC RX, no countdown surfaces)");
        } else {
            EXPECT_TRUE(sandbox.empty());
        }
        EXPECT_EQ(services.countdown.isStarted(), !previewOnly);
        EXPECT_EQ(services.ltcReceiver.isStarted(), !previewOnly);
        // The floating countdown, enabled in the settings, shows only in a full copy.
        const QWidgetList windows = QApplication::topLevelWidgets();
        // The list covers the whole process, so a countdown window left over from an earlier round
        // would be counted here as well.
        EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                                [](const QWidget* window) {
                                    return window->isVisible() && window->windowTitle() == QStringLiteral("Countdown");
                                }),
                  previewOnly ? 0 : 1);
    }
}

TEST(StartUp, HandsTheSyncLinkProvidersThatReadTheCurrentOutput) {
    test::ManualTime time;
    test::TestAppServices services;
    // The answers before the application exists, which shows that the later ones come from the
    // providers it installs.
    EXPECT_EQ(services.syncEngine.localOutputKind(), "none");
    EXPECT_EQ(services.syncEngine.localGenlock(), "n/a");
    // Plays the engine: it names a reference for every output but answers 1, locked, only for
    // identifiers that begin with "bmd".
    services.engineHooks.genlockStatus = [](const QString& identifier, char* buffer, int size) {
        qstrncpy(buffer, "1080p25", size);
        return identifier.startsWith(QLatin1String("bmd")) ? 1 : 0;
    };
    BrennascopeApp app(services.services());

    // The output changes after start-up and the answers change with it, so the providers look up
    // the setting at each question instead of keeping the value they started with.
    services.settings.selectedOutputStableID.set(QStringLiteral("bmd:12345"));
    EXPECT_EQ(services.syncEngine.localOutputKind(), "bmd");
    EXPECT_EQ(services.syncEngine.localGenlock(), "locked:1080p25");
    services.settings.selectedOutputStableID.set(QStringLiteral("aja:Kona 5:0"));
    EXPECT_EQ(services.syncEngine.localOutputKind(), "aja");
    // The hook filled in "1080p25" here too, but its answer 0 keeps the reference out of the text.
    EXPECT_EQ(services.syncEngine.localGenlock(), "unlocked");
}

TEST(StartUp, ForgetsTheLastUpdateCheckAndChecksInTheBackgroundThreeSecondsLater) {
    test::ManualTime time;
    test::TestAppServices services;
    // Stored before the application starts, so that there is a time for it to forget.
    services.fixture.store().setString(UpdateChecker::lastCheckTimeKey(), QStringLiteral("2026-01-01T00:00:00Z"));
    BrennascopeApp app(services.services());
    EXPECT_FALSE(services.fixture.store().contains(UpdateChecker::lastCheckTimeKey()));

    QSignalSpy checks(&app.updater(), &UpdateChecker::checkStarted);
    // The check is due at 3000 ms exactly: nothing has happened at 2999, and the last millisecond
    // sets it off.
    time.advance(2999ms);
    EXPECT_EQ(checks.count(), 0);
    time.advance(1ms);
    ASSERT_EQ(checks.count(), 1);
    // The signal's first argument is true for a check the user asked for and false for one in the
    // background.
    EXPECT_FALSE(checks[0][0].toBool());
}

TEST(StartUp, EachRemoteUpdateCheckRequestRunsOneUserInitiatedCheck) {
    test::ManualTime time;
    test::TestAppServices services;
    BrennascopeApp app(services.services());
    QSignalSpy checks(&app.updater(), &UpdateChecker::checkStarted);

    // The manual time is not advanced in this test, so the background check never falls due and
    // both counted checks come from these requests.
    emit services.notifier.orveloRemoteUpdateCheck();
    emit services.notifier.orveloRemoteUpdateCheck();

    ASSERT_EQ(checks.count(), 2);
    EXPECT_TRUE(checks[0][0].toBool());
    EXPECT_TRUE(checks[1][0].toBool());
}

TEST(StartUp, InstallsThePairedBackupCheckOfTheSyncLinkBeforeStartingTheSettingsSync) {
    test::ManualTime time;
    test::TestAppServices services;
    // Paired before the application is built, so the settings sync finds a Backup from its first
    // moment.
    services.syncEngine.setPairing(test::pairingOfRole(SyncRole::backup));
    BrennascopeApp app(services.services());
    bool localChange = false;
    // Takes the place of the callback after start-up, so only the changes made below can set the
    // flag.
    services.settingsSync.onLocalSettingsChanged = [&] { localChange = true; };

    // A paired Backup does not mark its project modified for a local change.
    services.settings.oscPort.set(9001);
    // A local change is reported after a delay, so the time is moved on before the flag is read.
    time.advance(1s);
    EXPECT_FALSE(localChange);

    // The counterpart: with the pairing gone, the same kind of change is reported. This shows that
    // the sync was running above and kept silent because of the pairing. The port takes a new
    // value, 9002, so that it is a change again.
    services.syncEngine.setPairing(std::nullopt);
    services.settings.oscPort.set(9002);
    time.advance(1s);
    EXPECT_TRUE(localChange);
}

// The project manager's and the player's services are the world's own objects, and the
// project's paired-Backup question follows the sync link as it changes.
TEST(StartUp, HandsProjectsAndPlayersTheServicesOfItsOwnWorld) {
    test::TestAppServices services;
    const AppServices world = services.services();

    // Fetched once and asked twice: isPairedBackup looks at the sync link when called, so the same
    // object answers false and then true.
    const ProjectServices project = world.projectServices();
    EXPECT_EQ(project.settings, &services.settings);
    EXPECT_EQ(project.registry, &services.registry);
    EXPECT_EQ(project.settingsSync, &services.settingsSync);
    EXPECT_FALSE(project.isPairedBackup());
    services.syncEngine.setPairing(test::pairingOfRole(SyncRole::backup));
    EXPECT_TRUE(project.isPairedBackup());

    const VideoPlayerServices player = world.playerServices();
    // Addresses are compared, since an equal copy of a service would not share its state with the
    // rest of the world.
    EXPECT_EQ(&player.settings, &services.settings);
    EXPECT_EQ(&player.syncMirror, &services.syncMirror);
    EXPECT_EQ(&player.audioMeters, &services.audioMeters);
    EXPECT_EQ(&player.settingsNavigation, &services.settingsNavigation);
}

TEST(StartUp, SetsThePlayoutEnvironment) {
    // Planted with the opposite value to show that an existing entry is overwritten. The
    // environment belongs to the process, so both variables stay set for the tests that run after
    // this one.
    qputenv("VK_DISABLE_LOGGING", "0");
    setPlayoutEnvironment();
    EXPECT_EQ(qgetenv("VK_DISABLE_LOGGING"), "1");
    EXPECT_EQ(qgetenv("VK_SUPPRESS_WARNINGS"), "1");
}

}  // namespace
}  // namespace orvelo
