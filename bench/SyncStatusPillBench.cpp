// The main window's Primary/Backup views on the offscreen platform:
//  - syncPillFollowsLink: the link state of a following Backup flips between connected and
//    lost, and the status capsule (label, colour, tooltip, size) and the mirror lock on a
//    group of controls follow it, with the bar and the controls painted again. Goal: within
//    one 60 Hz frame (16.7 ms); it should take well under a millisecond.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "syncui/MirrorLock.h"
#include "syncui/SyncStatusPill.h"

namespace orvelo {
namespace {

void syncPillFollowsLink(benchmark::State& state) {
    QTemporaryDir folder;
    UserDefaults store{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{store};
    SyncEngine engine;
    SyncMirror mirror;
    SyncPairing pairing;
    pairing.peerName = QStringLiteral("Primary Mac");
    pairing.role = SyncRole::backup;
    engine.setPairing(pairing);
    settings.syncEnabled.set(true);

    QWidget window;
    auto* bar = new QWidget(&window);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->addStretch(1);
    auto* pill = new SyncStatusPill(settings, engine, bar);
    barLayout->addWidget(pill);
    auto* controls = new QWidget(&window);
    auto* controlsLayout = new QHBoxLayout(controls);
    for (const char* name : {"Previous", "Play", "Next"}) controlsLayout->addWidget(new QPushButton(name, controls));
    auto* lock = new MirrorLock(controls, settings, engine, mirror);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(bar);
    layout->addWidget(controls);
    window.resize(900, 120);
    window.show();
    QCoreApplication::processEvents();

    bool connected = false;
    for (auto _ : state) {
        connected = !connected;
        engine.setLinkState(connected ? SyncLinkState::connected : SyncLinkState::lost);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
        if (lock->locked() != connected || pill->label().isEmpty()) state.SkipWithError("the views did not follow");
    }
}
BENCHMARK(syncPillFollowsLink)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo
