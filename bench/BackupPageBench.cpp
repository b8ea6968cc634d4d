// The Settings window's Backup page on the offscreen platform:
//  - backupPageFollowsPairing: a pairing comes and goes, and the page swaps its unpaired
//    sections for the pairing's (made anew for each record), lays itself out and is painted.
//    Goal: within one 60 Hz frame (16.7 ms).
//  - backupPageFollowsLink: the link of a paired Backup flips between connected and lost;
//    the page's rows follow and it is painted. Goal: well under a frame.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

#include "core/ThreadHandOff.h"
#include "core/UserDefaults.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsRegistry.h"
#include "sync/SyncClock.h"
#include "sync/SyncDrift.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "sync/media/SyncMedia.h"
#include "syncui/BackupSettingsPanel.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/FileChooser.h"

namespace orvelo {
namespace {

class NoAnswers final : public FileChooser, public ConfirmationPresenter {
public:
    void chooseFileToOpen(const FileChooserRequest&, std::function<void(std::optional<QString>)>) override {}
    void confirm(const ConfirmationRequest&, std::function<void(bool)>) override {}
};

struct PageWorld {
    PageWorld() {
        settings.syncEnabled.set(true);
        pairing.peerName = QStringLiteral("Stage Left");
        pairing.role = SyncRole::backup;
        page.resize(640, 900);
        page.show();
        QCoreApplication::processEvents();
    }

    void paint() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page.repaint();
    }

    QTemporaryDir folder;
    UserDefaults store{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{store};
    SettingsNavigation navigation;
    SyncEngine engine;
    SyncMirror mirror;
    SyncMedia media;
    SyncClock clock;
    SyncDrift drift;
    SettingsRegistry registry{settings};
    ProjectSettingsSync settingsSync{registry, settings, store};
    ThreadHandOff mainThread;
    NoAnswers answers;
    SyncPairing pairing;
    BackupSettingsPanel page{{
        .settings = settings,
        .engine = engine,
        .media = media,
        .mirror = mirror,
        .clock = clock,
        .drift = drift,
        .projectSettings = settingsSync,
        .registry = registry,
        .navigation = navigation,
        .parity = {.settings = &settings, .navigation = &navigation, .outputs = {}, .mainThread = &mainThread},
        .folderChooser = answers,
        .confirmations = answers,
        .interfaces =
            [] {
                return QList<SyncEngine::Interface>{{"eth0", "10.0.0.5"}};
            },
    }};
};

void backupPageFollowsPairing(benchmark::State& state) {
    PageWorld world;
    qint64 epoch = 0;
    for (auto _ : state) {
        const bool paired = !world.engine.pairing();
        if (paired) world.pairing.roleEpoch = ++epoch;
        world.engine.setPairing(paired ? std::optional(world.pairing) : std::nullopt);
        world.paint();
        const std::vector<BackupPageSection> shown = world.page.shownSections();
        const bool pairingShown = std::ranges::find(shown, BackupPageSection::pairing) != shown.end();
        if (pairingShown != paired) state.SkipWithError("the page did not follow");
    }
}
BENCHMARK(backupPageFollowsPairing)->Unit(benchmark::kMicrosecond);

void backupPageFollowsLink(benchmark::State& state) {
    PageWorld world;
    world.engine.setPairing(world.pairing);
    world.paint();
    bool connected = false;
    for (auto _ : state) {
        connected = !connected;
        world.engine.setLinkState(connected ? SyncLinkState::connected : SyncLinkState::lost);
        world.paint();
    }
}
BENCHMARK(backupPageFollowsLink)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo
