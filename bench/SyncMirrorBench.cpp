// A 2 MB project from an edit on the Primary to the Backup's playlist rebuilt and its
// acknowledgement back, over two engines on loopback whose heartbeats keep flowing: the
// whole time (with the one-second quiet time a push waits for) and the time from the push.

#include "SyncBenchMachines.h"

#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "settings/AppSettings.h"
#include "settings/ProjectSettingsSync.h"
#include "settings/SettingsRegistry.h"
#include "sync/SyncMirror.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

using namespace orvelo;

// One machine's mirror over its engine, with a playlist and project of its own.
struct MirrorSide {
    // The machine must outlive this side: the settings are built on its defaults, and both the
    // mirror's services and the send function refer to its engine. In the benchmark below the
    // machines are declared first and so destroyed last.
    explicit MirrorSide(bench::SyncBenchMachine& machine)
        : settings(machine.defaults), registry(settings), settingsSync(registry, settings, machine.defaults) {
        ProjectServices projectServices;
        projectServices.registry = &registry;
        projectServices.settingsSync = &settingsSync;
        projectServices.settings = &settings;
        projectServices.documentsFolder = machine.folder.filePath(QStringLiteral("Documents"));
        project = std::make_unique<ProjectManager>(projectServices);
        SyncMirrorServices services;
        services.engine = &machine.engine;
        services.settings = &settings;
        // What the mirror sends goes straight into this machine's own engine, which carries it
        // over the loopback link to the other side.
        services.send = [&engine = machine.engine](const SyncMessage& message) { engine.send(message); };
        services.applyRemoteSettings = [](const std::optional<ProjectSettings>&) {};
        services.folderPlaces = [folder = machine.folder.filePath(QStringLiteral("AppData/ORVELO"))] {
            return MirrorFolderPlaces{{}, folder, 1};
        };
        mirror.install(std::move(services));
        mirror.attach(playlist, *project);
    }
    // The order of these members matters, since C++ builds them as declared: the registry needs
    // the settings, and the settings sync needs both. The mirror comes last, so it is destroyed
    // before the playlist and project it is attached to.
    AppSettings settings;
    SettingsRegistry registry;
    ProjectSettingsSync settingsSync;
    PlaylistManager playlist;
    std::unique_ptr<ProjectManager> project;
    SyncMirror mirror;
};

// Rows enough for a document of about 2 MB.
QList<PlaylistItem> showRows() {
    QList<PlaylistItem> rows;
    for (int n = 0; n < 4400; ++n) {
        // Row 250, for example, lies in folder "Act 2" as "Cue 250", so every row has a path of
        // its own.
        PlaylistItem row(QUrl::fromLocalFile(
            QStringLiteral("/Volumes/Show Media/Act %1/Cue %2 — final grade.mov").arg(n / 100).arg(n)));
        row.fileInfo.totalFrames = 1500 + n;
        row.fileInfo.frameRate = 25;
        row.fileInfo.width = 1920;
        row.fileInfo.height = 1080;
        rows.append(row);
    }
    return rows;
}

void BM_ProjectFromEditToApplied(benchmark::State& state) {
    bench::SyncBenchMachine primaryMachine(QStringLiteral("Stage Left"));
    bench::SyncBenchMachine backupMachine(QStringLiteral("Stage Right"));
    if (!bench::pair(primaryMachine, backupMachine)) {
        state.SkipWithError("the engines did not pair");
        return;
    }
    MirrorSide primary(primaryMachine);
    MirrorSide backup(backupMachine);
    QList<PlaylistItem> rows = showRows();
    int heartbeats = 0;
    QObject::connect(&backupMachine.engine, &SyncEngine::peerChanged, [&] { ++heartbeats; });
    double fromEditMs = 0;
    double fromPushMs = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Each run flips one flag in the first row, so the playlist handed over differs from the
        // one before while its size stays practically the same.
        rows[0].isLooping = !rows[0].isLooping;
        QElapsedTimer sincePush;
        // Only the first signal of a run starts the timer; later ones find it valid and leave it
        // alone. The timer belongs to this run, hence the disconnect once it has been read.
        const auto pushed = QObject::connect(&primary.mirror, &SyncMirror::revisionsChanged, [&] {
            if (!sincePush.isValid()) sincePush.start();
        });
        QElapsedTimer sinceEdit;
        sinceEdit.start();
        primary.playlist.setItems(rows);
        // This counts on setItems returning before the push goes out: with revision 4 sent last,
        // the run waits for 5. Were the push sent inside setItems, the wait would be for a
        // revision that nothing produces.
        const qint64 rev = primary.mirror.lastSentRev() + 1;
        if (!bench::waitUntil([&] { return primary.mirror.peerAckedRev() >= rev; }, 60)) {
            state.SkipWithError("the Backup did not acknowledge the push");
            return;
        }
        fromEditMs += static_cast<double>(sinceEdit.nsecsElapsed()) / 1e6;
        fromPushMs += static_cast<double>(sincePush.nsecsElapsed()) / 1e6;
        QObject::disconnect(pushed);
        // Building the document again falls after both timers are read, so it adds to the
        // benchmark's own time but not to the two millisecond counters.
        bytes = primary.project->projectDocument(QStringLiteral("Untitled"), primary.playlist, nullptr)->size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["edit_to_applied_ms"] = fromEditMs / runs;
    state.counters["push_to_applied_ms"] = fromPushMs / runs;
    state.counters["document_bytes"] = static_cast<double>(bytes);
    // A total over all runs, unlike the two times above, which are means per run.
    state.counters["heartbeats_meanwhile"] = heartbeats;
    state.counters["backup_rows"] = static_cast<double>(backup.playlist.items().size());
}
BENCHMARK(BM_ProjectFromEditToApplied)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
