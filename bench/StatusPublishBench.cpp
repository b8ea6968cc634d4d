// One publishing tick of the main window (countdown model, status document, and on every
// tenth tick the playlist document) for playlists of thousands of rows, with a clip loaded
// in the real engine and the documents sent to a socket on loopback. The playhead moves on
// every tick, as while a clip plays, so the status changes and is sent each time. Mbps: the
// clip's bitrate.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <chrono>
#include <memory>

#include "ClipBitrate.h"
#include "TestMedia.h"
#include "core/UserDefaults.h"
#include "countdown/CountdownEngine.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/control/StatusPublisher.h"
#include "mainwindow/transport/ActivationController.h"
#include "mainwindow/transport/ClipLoader.h"
#include "mainwindow/transport/EndOfClipHandler.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/ShuttleController.h"
#include "model/PlaylistManager.h"
#include "model/ProjectManager.h"
#include "player/AudioMeterState.h"
#include "player/VideoPlayer.h"
#include "remote/osc/OSCSender.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"

namespace {

using namespace orvelo;

// The statics are needed because QApplication keeps references to argc and argv for its whole
// life. Google Benchmark calls a benchmark function several times, so an existing application is
// kept; Qt allows only one.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "orvelo_status_publish_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    // The platform plugin is chosen while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives as long as the process
}

// 100 frames at 25 fps give the 4 seconds, and the bookmark at frame 80 lies within them. Rows 0,
// 3, 6 and so on have autoplayNext set.
PlaylistItem benchRow(const std::string& path, int number) {
    VideoFileInfo info;
    info.frameRate = 25;
    info.totalFrames = 100;
    info.duration = 4;
    PlaylistItem row(QUrl::fromLocalFile(QString::fromStdString(path)), info);
    row.displayName = QStringLiteral("Clip %1 / scene").arg(number);
    row.autoplayNext = number % 3 == 0;
    row.bookmarks = {TimecodeBookmark{QUuid::createUuid(), 80, QStringLiteral("Cue")}};
    return row;
}

// The members held by value are constructed before the constructor's body runs, so the body can
// pass references to them. The body then builds in order of need: project and player, the context
// naming both, then controllers and publisher.
struct BenchWindow {
    explicit BenchWindow(int rows) {
        ProjectServices services;
        services.settings = &settings;
        project = std::make_unique<ProjectManager>(services);
        player = std::make_unique<VideoPlayer>(VideoPlayerServices{settings, mirror, meters, navigation});
        const TransportContext context{state, playlist, *project, *player, settings, mirror, syncEngine};
        controllers = std::make_unique<TransportControllers>(context, [](const auto&, auto) {});
        preloader = controllers->preloader.get();
        shuttle = controllers->shuttle.get();
        endOfClip = controllers->endOfClip.get();
        loader = controllers->loader.get();
        activation = controllers->activation.get();
        publisher = std::make_unique<StatusPublisher>(context, StatusSenders{timecodeSender, statusSender}, countdown);

        clip = engine::test::testMediaPath(engine::test::media::h264At1080p());
        QList<PlaylistItem> items;
        for (int number = 0; number < rows; ++number) {
            // A folder precedes each 50 clips, so a full block is 51 items: 1000 rows make 20
            // folders and 1020 items.
            if (number % 50 == 0) items.push_back(PlaylistItem::folderNamed(QStringLiteral("Act %1").arg(number)));
            items.push_back(benchRow(clip, number));
        }
        playlist.setItems(items);
        // The 1 added steps from a folder onto a clip. Of 1020 items half is 510, the folder at 10
        // times 51, and 511 is clip 500. Row counts that are multiples of 100 all fall this way;
        // others need checking.
        activation->handleDoubleClick(int(items.size()) / 2 + 1);

        // Port 0 lets the system pick a free port, so the bind must come before localPort is read
        // below.
        socket.bind(QHostAddress::LocalHost, 0);
        settings.oscStatusEnabled.set(true);
        statusSender.configure(QStringLiteral("127.0.0.1"), socket.localPort(), {});
    }
    // What was built on the context goes before the player it refers to.
    ~BenchWindow() {
        publisher.reset();
        controllers.reset();
        player.reset();
    }

    std::string clip;
    QTemporaryDir folder;
    // Each initialiser uses the member before it, folder, defaults, then settings, so this order
    // of declaration must stay. The settings file lives in the temporary folder.
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{defaults};
    SyncMirror mirror;
    SyncEngine syncEngine;
    AudioMeterState meters;
    SettingsNavigation navigation;
    PlaylistManager playlist;
    PlaylistViewState state{defaults};
    CountdownEngine countdown{settings};
    OSCSender timecodeSender;
    OSCSender statusSender;
    QUdpSocket socket;
    std::unique_ptr<ProjectManager> project;
    std::unique_ptr<VideoPlayer> player;
    std::unique_ptr<TransportControllers> controllers;
    // These point into controllers, which owns the objects, and dangle once it is reset.
    FollowTargetPreloader* preloader = nullptr;
    ShuttleController* shuttle = nullptr;
    EndOfClipHandler* endOfClip = nullptr;
    ClipLoader* loader = nullptr;
    ActivationController* activation = nullptr;
    std::unique_ptr<StatusPublisher> publisher;
};

void publishingTick(benchmark::State& state) {
    ensureApplication();
    BenchWindow window(int(state.range(0)));
    // The engine loads on its worker.
    while (window.player->clipWorkPending()) QCoreApplication::processEvents();
    if (!window.player->isFileLoaded()) state.SkipWithError("the clip did not load");
    bench::reportClipBitrate(state, window.clip);
    int frame = 0;
    for (auto _ : state) {
        window.state.setScrubFrame(frame);
        // The frame runs from 0 to 99, the length given to each row, then wraps, so the drain
        // below happens once in 100 ticks.
        frame = (frame + 1) % 100;
        window.publisher->publishCountdownState();
        // The socket's buffer is emptied now and then, outside the measurement's point.
        if (frame == 0) {
            state.PauseTiming();
            // One byte is enough, because readDatagram drops whatever part of a datagram does not
            // fit.
            char discard[1];
            while (window.socket.hasPendingDatagrams()) window.socket.readDatagram(discard, sizeof discard);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(publishingTick)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
