// The transport's costs on the main thread, over the real engine on 1080p clips: activation
// until the cued frame reaches the preview sink, the main thread's share of a load (the
// engine loads on its worker), the main thread's share of the pre-roll after a load, and the end of
// a clip handing over to its pre-rolled follow target; and the transport panel's share of
// each screen refresh (one playhead-overlay repaint, the readout texts recomputed), the
// seeks a continuous drag on the seek bar issues per second, and a Right arrow key press
// until the engine stands on the next frame. Last, the main thread's longest stall while an
// operator's cue, play, next clip, LTC-triggered start, unload during a cue and frame step,
// the end of an auto-follow clip, the open of a 50,000-row show whose files are all present
// (until every file has been read again) and a transcode handing its movie back to a row of
// such a playlist, run to their end (goal under 16 ms, one screen refresh).
// prores_Mbps and h264_Mbps: the bitrates of the clips a case plays.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>

#include "BenchPlaylistColumn.h"
#include "BenchProjectDocument.h"
#include "ClipBitrate.h"
#include "MainThreadStallWatch.h"
#include "TestMedia.h"
#include "core/UserDefaults.h"
#include "mainwindow/PlaylistViewState.h"
#include "mainwindow/TransportControllers.h"
#include "mainwindow/control/LTCTriggerController.h"
#include "mainwindow/transport/ActivationController.h"
#include "mainwindow/transport/AutoModeController.h"
#include "mainwindow/transport/ClipLoader.h"
#include "mainwindow/transport/ClipNavigator.h"
#include "mainwindow/transport/EndOfClipHandler.h"
#include "mainwindow/transport/FollowTargetPreloader.h"
#include "mainwindow/transport/FrameStepper.h"
#include "mainwindow/transport/PlayPauseController.h"
#include "mainwindow/transport/PlayheadJumps.h"
#include "mainwindow/transport/PlayheadOverlay.h"
#include "mainwindow/transport/ScrubBar.h"
#include "mainwindow/transport/ScrubController.h"
#include "mainwindow/transport/ShuttleController.h"
#include "mainwindow/transport/TransportKeyRouter.h"
#include "mainwindow/transport/TransportReadouts.h"
#include "model/PlaylistManager.h"
#include "model/ProjectFile.h"
#include "model/ProjectManager.h"
#include "player/AudioMeterState.h"
#include "player/EngineMetadataProbe.h"
#include "player/EnginePicture.h"
#include "player/VideoPlayer.h"
#include "remote/ltc/LTCFrame.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "sync/SyncEngine.h"
#include "sync/SyncMirror.h"
#include "tools/transcode/TranscodeManager.h"
#include "ui/PaintingThreads.h"

namespace {

using namespace orvelo;
using Clock = std::chrono::steady_clock;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "orvelo_transport_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);  // lives as long as the process
    // As the application's start-up does.
    keepPaintingThreadsReady();
}

PlaylistItem benchRow(const std::string& path) {
    VideoFileInfo info;
    info.frameRate = 25;
    info.totalFrames = 100;
    info.duration = 4;
    return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(path)), info);
}

// The transport's world, on the application's own time.
struct BenchTransport {
    BenchTransport() {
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
    }
    ~BenchTransport() {
        controllers.reset();
        player.reset();
    }
    // Lets the follow-ups of a cue run (a re-aimed pre-roll among them, asked for a moment
    // later) and waits for the pre-rolls they asked for, so that none is still on its way
    // when the clip ends.
    void settlePreRolls() {
        const auto until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        preloader->waitForPreRolls();
    }
    bool waitForPreviewFrame() {
        std::vector<EnginePicture> frames;
        const auto giveUp = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < giveUp) {
            frames.clear();
            const PreviewDrain drain = player->drainPreviewFrames(frames);
            if (!frames.empty() || drain.current) return true;
            QCoreApplication::processEvents();
        }
        return false;
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    AppSettings settings{defaults};
    SyncMirror mirror;
    SyncEngine syncEngine;
    AudioMeterState meters;
    SettingsNavigation navigation;
    PlaylistManager playlist;
    PlaylistViewState state{defaults};
    std::unique_ptr<ProjectManager> project;
    std::unique_ptr<VideoPlayer> player;
    std::unique_ptr<TransportControllers> controllers;
    FollowTargetPreloader* preloader = nullptr;
    ShuttleController* shuttle = nullptr;
    EndOfClipHandler* endOfClip = nullptr;
    ClipLoader* loader = nullptr;
    ActivationController* activation = nullptr;
};

// The clip, its bitrate reported under its codec's name.
std::string clipFor(benchmark::State& state, bool proRes) {
    const std::string clip =
        engine::test::testMediaPath(proRes ? engine::test::media::proRes1080p() : engine::test::media::h264At1080p());
    bench::reportClipBitrate(state, clip, proRes ? "prores_Mbps" : "h264_Mbps");
    return clip;
}

void activationToCuedFrame(benchmark::State& state, bool proRes) {
    ensureApplication();
    BenchTransport transport;
    const std::string clip = clipFor(state, proRes);
    transport.playlist.setItems({benchRow(clip), benchRow(clip)});
    int row = 0;
    for (auto _ : state) {
        // The engine unloads on the load worker.
        transport.player->unloadFile();
        while (transport.player->clipWorkPending()) QCoreApplication::processEvents();
        std::vector<EnginePicture> stale;
        transport.player->drainPreviewFrames(stale);
        const auto start = Clock::now();
        transport.activation->handleDoubleClick(row);
        if (!transport.waitForPreviewFrame()) state.SkipWithError("no cued frame reached the preview");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        row = 1 - row;
    }
}

void mainThreadShareOfALoad(benchmark::State& state) {
    ensureApplication();
    BenchTransport transport;
    const std::string clip = clipFor(state, true);
    transport.playlist.setItems({benchRow(clip)});
    transport.state.setCppHandledTransition(0);
    transport.playlist.setCurrentIndex(0);
    for (auto _ : state) {
        const auto start = Clock::now();
        transport.loader->loadCurrentItem(false);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The main thread's share of the pre-roll a load asks for (its hand-over to the pre-roll
// worker); the pre-roll itself is waited for untimed.
void preRollAfterLoad(benchmark::State& state) {
    ensureApplication();
    BenchTransport transport;
    PlaylistItem first = benchRow(clipFor(state, true));
    first.autoplayNext = true;
    transport.playlist.setItems({first, benchRow(clipFor(state, false))});
    transport.activation->handleDoubleClick(0);
    while (transport.player->clipWorkPending()) QCoreApplication::processEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        transport.preloader->preloadNextVideoAfterLoad();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        transport.preloader->waitForPreRolls();
    }
}

// The main thread's whole share of the end report and what follows it: the advance step it
// queues, which hands the seamless switch to the player's worker, and the step that takes the
// engine's answer (the index advance, the new row's settings and file information), summed
// over the loop's turns. The worker's own time is not counted.
void endOfClipHandOver(benchmark::State& state) {
    ensureApplication();
    BenchTransport transport;
    PlaylistItem first = benchRow(clipFor(state, true));
    first.autoplayNext = true;
    transport.playlist.setItems({first, benchRow(clipFor(state, false))});
    for (auto _ : state) {
        state.PauseTiming();
        transport.activation->handleDoubleClick(0);
        while (transport.player->clipWorkPending()) QCoreApplication::processEvents();
        transport.preloader->preloadNextVideoAfterLoad();
        transport.settlePreRolls();
        state.ResumeTiming();
        auto start = Clock::now();
        transport.endOfClip->handleVideoEnded();
        double mainThread = std::chrono::duration<double>(Clock::now() - start).count();
        const auto giveUp = Clock::now() + std::chrono::seconds(15);
        while ((transport.playlist.currentIndex() != 1 || transport.player->clipWorkPending()) &&
               Clock::now() < giveUp) {
            start = Clock::now();
            QCoreApplication::processEvents();
            mainThread += std::chrono::duration<double>(Clock::now() - start).count();
            // Between turns the loop sleeps, as an idle window's does.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(mainThread);
        if (transport.playlist.currentIndex() != 1) state.SkipWithError("the end did not advance to the follow target");
    }
}

// One refresh of the moving playhead: the engine's frame read, the placement worked out and
// the fill and thumb painted (into an image, as the offscreen platform would).
void overlayRepaint(benchmark::State& state) {
    ensureApplication();
    std::int64_t frame = 0;
    PlayheadOverlay overlay([&frame] { return frame; });
    overlay.resize(860, ScrubBar::kHitHeight);
    overlay.setMarks(7499, 250.0, 7000.0);
    overlay.setActive(true);
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame = (frame + 1) % 7500;
        overlay.tick();
        overlay.render(&image);
    }
}

// Every readout text of the panel recomputed, as each refresh of the published state does.
void readoutsPerRefresh(benchmark::State& state) {
    VideoFileInfo info;
    info.frameRate = 30000.0 / 1001.0;
    info.totalFrames = 108000;
    info.startFrame = 107892;
    info.dropFrame = true;
    PlaylistItem row(QUrl::fromLocalFile(QStringLiteral("/media/show.mov")), info);
    row.inFrame = 300;
    row.outFrame = 100000;
    for (std::int64_t frame = 1000; frame < 100000; frame += 2500)
        row.bookmarks.append(TimecodeBookmark{QUuid::createUuid(), frame, {}});
    double playhead = 0;
    for (auto _ : state) {
        playhead = playhead < 107999 ? playhead + 1 : 0;
        const ReadoutSource source{&row, playhead, false, TimeDisplayMode::minutesSeconds, TCCenterMode::embedded};
        benchmark::DoNotOptimize(displayElapsedText(source));
        benchmark::DoNotOptimize(displayRemainingText(source));
        benchmark::DoNotOptimize(timeToPlaybackTimecode(displayTime(source), source));
        benchmark::DoNotOptimize(nextBookmarkCountdownText(source));
        benchmark::DoNotOptimize(shuttleIndicatorLabel(4));
    }
}

// A drag that moves one frame every millisecond on a cued 1080p clip: how many seeks reach the
// engine per second of dragging (the throttle allows one per 0.06 s).
void seeksDuringAContinuousDrag(benchmark::State& state) {
    ensureApplication();
    BenchTransport transport;
    ScrubController scrub({transport.state, transport.playlist, *transport.project, *transport.player,
                           transport.settings, transport.mirror, transport.syncEngine},
                          *transport.shuttle);
    transport.playlist.setItems({benchRow(clipFor(state, false))});
    transport.activation->handleDoubleClick(0);
    if (!transport.waitForPreviewFrame()) state.SkipWithError("the clip was not cued");
    std::int64_t seeks = 0;
    double dragged = 0;
    for (auto _ : state) {
        scrub.scrubBegan();
        const auto start = Clock::now();
        for (int frame = 0; frame < 100; ++frame) {
            const auto due = start + std::chrono::milliseconds(frame);
            while (Clock::now() < due) QCoreApplication::processEvents();
            const std::int64_t before = scrub.lastScrubSeekFrame();
            scrub.scrubChanged(frame);
            if (scrub.lastScrubSeekFrame() != before) ++seeks;
        }
        scrub.scrubEnded(99);
        dragged += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["seeks_per_second"] = benchmark::Counter(double(seeks) / std::max(dragged, 1e-9));
}

// The key goes through the application's filter as a window system's would; the time runs
// until the engine reports the stepped frame. Steps go back and forth inside the clip.
void frameStepKeyToSeek(benchmark::State& state, bool proRes) {
    ensureApplication();
    BenchTransport transport;
    transport.playlist.setItems({benchRow(clipFor(state, proRes))});
    transport.activation->handleDoubleClick(0);
    if (!transport.waitForPreviewFrame()) state.SkipWithError("the clip was not cued");
    const TransportContext context{transport.state,    transport.playlist, *transport.project,  *transport.player,
                                   transport.settings, transport.mirror,   transport.syncEngine};
    PlayPauseController playPause(context, *transport.shuttle, *transport.preloader);
    FrameStepper stepper(context, *transport.shuttle, playPause);
    PlayheadJumps jumps(context, *transport.shuttle, playPause);
    AutoModeController autoMode(context);
    QWidget window;
    TransportKeyRouter router(window, context,
                              {*transport.shuttle, playPause, stepper, jumps, autoMode, *transport.activation, {}, {}});
    int key = Qt::Key_Right;
    for (auto _ : state) {
        const std::int64_t target = transport.state.roundedScrubFrame() + (key == Qt::Key_Right ? 1 : -1);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        const auto start = Clock::now();
        QApplication::sendEvent(&window, &press);
        const auto giveUp = start + std::chrono::seconds(5);
        while (transport.player->currentFrameNumberLive() != target && Clock::now() < giveUp) {
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (transport.player->currentFrameNumberLive() != target) state.SkipWithError("the step did not land");
        key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
    }
}

using StallWatch = MainThreadStallWatch;

// Untimed: turns the loop until the condition holds.
bool settle(const std::function<bool()>& done) { return StallWatch().turnUntil(done); }

// Checked between turns of the loop, so it turns none itself.
bool cuedOn(BenchTransport& transport, int row) {
    const PlaylistItem& item = transport.playlist.items()[row];
    if (transport.playlist.currentIndex() != row || !transport.player->isFileLoaded() ||
        transport.player->getCurrentFilePath() != item.filePath() || transport.player->isPlaying() ||
        transport.player->currentFrameNumberLive() != 0)
        return false;
    std::vector<EnginePicture> frames;
    const PreviewDrain drain = transport.player->drainPreviewFrames(frames);
    return !frames.empty() || drain.current;
}

bool rollingPast(BenchTransport& transport, std::int64_t frame) {
    return transport.player->isPlaying() && !transport.player->isPaused() &&
           transport.player->currentFrameNumberLive() > frame;
}

enum class Action { cue, play, next, ltcTriggeredStart, unloadDuringCue, frameStep, endOfClip };

// ProRes 1080p and H.264 rows in turn, so that every cue opens a file; each iteration's time
// is the longest stall of its action.
void mainThreadLongestStall(benchmark::State& state, Action action) {
    ensureApplication();
    BenchTransport transport;
    QList<PlaylistItem> rows;
    for (int index = 0; index < 4; ++index) {
        PlaylistItem row = benchRow(clipFor(state, index % 2 == 0));
        // Row n fires when the timecode steps onto frame n + 1.
        row.triggerTC = QStringLiteral("10:00:00:%1").arg(index + 1, 2, 10, QLatin1Char('0'));
        // The end of a row hands over to the next one.
        row.autoplayNext = action == Action::endOfClip;
        rows.append(row);
    }
    transport.playlist.setItems(rows);
    transport.settings.tcControlEnabled.set(true);
    const TransportContext context{transport.state,    transport.playlist, *transport.project,  *transport.player,
                                   transport.settings, transport.mirror,   transport.syncEngine};
    PlayPauseController& playPause = *transport.controllers->playPause;
    ClipNavigator& navigator = *transport.controllers->navigator;
    LTCTriggerController triggers(context, *transport.activation, [&playPause] { playPause.togglePlayPause(); });
    FrameStepper stepper(context, *transport.shuttle, playPause);
    double longest = 0;
    double longestCpu = 0;
    long longestPreemptions = 0;
    long longestWaits = 0;
    int row = 0;
    for (auto _ : state) {
        // Untimed: from a parked clip that is not the one the action brings; the last row has
        // no next one.
        if ((action == Action::next || action == Action::endOfClip) && row == int(rows.size()) - 1) row = 0;
        if (transport.player->isPlaying()) transport.player->pause();
        transport.activation->handleDoubleClick(row);
        // A step goes from the playhead the window shows: the cue has landed there too.
        if (!settle([&] {
                return cuedOn(transport, row) && !transport.player->clipWorkPending() &&
                       (action != Action::frameStep || transport.state.scrubFrame() == 0);
            }))
            state.SkipWithError("the clip was not cued");
        if (action == Action::endOfClip) {
            transport.preloader->preloadNextVideoAfterLoad();
            transport.settlePreRolls();
        }
        const bool staysOnRow = action == Action::play || action == Action::frameStep;
        const int target = staysOnRow ? row : (row + 1) % int(rows.size());
        StallWatch watch;
        bool done = false;
        switch (action) {
        case Action::cue:
            watch.run([&] { transport.activation->handleDoubleClick(target); });
            done = watch.turnUntil([&] { return cuedOn(transport, target); });
            break;
        case Action::play:
            watch.run([&] { playPause.togglePlayPause(); });
            done = watch.turnUntil([&] { return rollingPast(transport, 2); });
            break;
        case Action::next:
            watch.run([&] { navigator.goToNextClip(); });
            done = watch.turnUntil([&] { return cuedOn(transport, target); });
            break;
        case Action::ltcTriggeredStart:
            triggers.handleIncomingLTC(LTCFrame{10, 0, 0, target, false, 25});
            watch.run([&] { triggers.handleIncomingLTC(LTCFrame{10, 0, 0, target + 1, false, 25}); });
            done = watch.turnUntil([&] { return rollingPast(transport, 2); });
            break;
        case Action::unloadDuringCue:
            // The cue is handed over and the unload asked for before it has finished.
            watch.run([&] {
                transport.activation->handleDoubleClick(target);
                transport.player->unloadFile();
            });
            done = watch.turnUntil(
                [&] { return !transport.player->clipWorkPending() && !transport.player->isFileLoaded(); });
            break;
        case Action::frameStep:
            watch.run([&] { stepper.stepFrame(1); });
            done = watch.turnUntil([&] { return transport.player->currentFrameNumberLive() == 1; });
            break;
        case Action::endOfClip:
            // The engine's report of the end, with the follow target pre-rolled.
            watch.run([&] { transport.endOfClip->handleVideoEnded(); });
            done = watch.turnUntil([&] {
                return transport.playlist.currentIndex() == target && !transport.player->clipWorkPending() &&
                       transport.player->getCurrentFilePath() == transport.playlist.items()[target].filePath();
            });
            break;
        }
        if (!done) state.SkipWithError("the action did not run to its end");
        state.SetIterationTime(watch.longest());
        if (watch.longest() >= longest) {
            longestCpu = watch.longestCpu();
            longestPreemptions = watch.longestPreemptions();
            longestWaits = watch.longestWaits();
        }
        longest = std::max(longest, watch.longest());
        row = target;
    }
    state.counters["longest_stall_ms"] = longest * 1000.0;
    // The main thread's own work in that stretch; the rest is waiting, for a lock or a processor.
    state.counters["longest_stall_cpu_ms"] = longestCpu * 1000.0;
    state.counters["longest_stall_preemptions"] = double(longestPreemptions);
    state.counters["longest_stall_waits"] = double(longestWaits);
}

constexpr int kProjectRows = 50000;

// A show of kProjectRows rows over real files that are all present: movies of two codecs
// and stills (small, so that reading them all again takes a minute, not a quarter of an
// hour), each row with the information a save stored.
QString writeLargeProject(const QTemporaryDir& folder) {
    using namespace engine::test::media;
    const QString movies[] = {QString::fromStdString(engine::test::testMediaPath(h264LongGop25())),
                              QString::fromStdString(engine::test::testMediaPath(proRes2997DropFrame())),
                              QString::fromStdString(engine::test::testMediaPath(pngStill())),
                              QString::fromStdString(engine::test::testMediaPath(jpegStill()))};
    return bench::writeBenchProject(
        folder, QStringLiteral("Fifty thousand rows"), QStringLiteral("fifty-thousand.orvelo"),
        {.count = kProjectRows,
         .filePath = [&movies](int index) { return movies[index % std::size(movies)]; },
         .displayName = [](int index) { return QStringLiteral("Scene %1 take %2").arg(index / 10).arg(index % 10); },
         .fileInfo = {1920, 1080, 25, 4, "apch", "MOV", "Rec. 709", true, 2, 48000, 100, 90000, false, false}});
}

// The open of a kProjectRows-row show into the window's playlist column, until every file has
// been read again; each iteration's time is its longest stall.
void mainThreadLongestStallOfProjectOpen(benchmark::State& state) {
    ensureApplication();
    installEngineMetadataProbe();
    QTemporaryDir files;
    const QString document = writeLargeProject(files);
    double longest = 0;
    double longestCpu = 0;
    double mostOwnWork = 0;
    for (auto _ : state) {
        bench::PlaylistColumnWorld window;
        window.show();
        StallWatch watch;
        bool opened = false;
        watch.run([&] { window.project.loadProject(document, window.playlist, [&](bool) { opened = true; }); });
        if (!watch.turnUntil([&] { return opened && !window.project.isReadingFiles(); }, std::chrono::seconds(600)))
            state.SkipWithError("the project was not opened and read");
        if (window.playlist.items().size() != kProjectRows) state.SkipWithError("rows are missing");
        state.SetIterationTime(watch.longest());
        if (watch.longest() >= longest) longestCpu = watch.longestCpu();
        longest = std::max(longest, watch.longest());
        mostOwnWork = std::max(mostOwnWork, watch.mostOwnWork());
    }
    state.counters["longest_stall_ms"] = longest * 1000.0;
    state.counters["longest_stall_cpu_ms"] = longestCpu * 1000.0;
    // The main thread's own work in its busiest stretch, which need not be the longest on a
    // loaded machine.
    state.counters["most_own_work_ms"] = mostOwnWork * 1000.0;
}

// A transcode of a row of a kProjectRows-row playlist, from its start until the finished movie
// has replaced the row; each iteration's time is its longest stall.
void mainThreadLongestStallOfTranscodeHandBack(benchmark::State& state) {
    ensureApplication();
    installEngineMetadataProbe();
    const QString source = QString::fromStdString(engine::test::testMediaPath(engine::test::media::h264LongGop25()));
    QTemporaryDir folder;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The source lies in a folder of this iteration: its movie lands beside it.
        const QString copy = folder.filePath(QStringLiteral("take-%1.mp4").arg(state.iterations()));
        QFile::copy(source, copy);
        bench::PlaylistColumnWorld window;
        window.show();
        QList<PlaylistItem> rows;
        rows.reserve(kProjectRows);
        for (int index = 0; index < kProjectRows; ++index)
            rows.append(benchRow(index == 0 ? copy.toStdString() : source.toStdString()));
        const PlaylistItem converted = rows.constFirst();
        // The playlist alone holds its rows, as after an open.
        window.playlist.setItems(std::move(rows));
        window.transcode.setPlaylist(&window.playlist);
        window.transcode.setProject(&window.project);
        state.ResumeTiming();
        StallWatch watch;
        watch.run([&] {
            window.transcode.start({converted}, TranscodePreset::proRes422, TranscodeResolution::original,
                                   TranscodeFrameRate::original);
        });
        const QUuid id = converted.id;
        if (!watch.turnUntil([&] { return !window.transcode.isRunning(); }, std::chrono::seconds(120)) ||
            window.transcode.statusByItem().value(id) != TranscodeManager::kReplaced)
            state.SkipWithError("the movie did not replace its row");
        state.SetIterationTime(watch.longest());
        longest = std::max(longest, watch.longest());
    }
    state.counters["longest_stall_ms"] = longest * 1000.0;
}

BENCHMARK_CAPTURE(activationToCuedFrame, ProResHq1080p, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(activationToCuedFrame, H264Gop50At1080p, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mainThreadShareOfALoad)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(preRollAfterLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Each try waits for the pre-rolls to settle (a third of a second): a few dozen suffice.
BENCHMARK(endOfClipHandOver)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(overlayRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(readoutsPerRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(seeksDuringAContinuousDrag)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(frameStepKeyToSeek, ProResHq1080p, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frameStepKeyToSeek, H264Gop50At1080p, false)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each stall case: eight tries, the longest stall among them reported.
void stallCase(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
}

BENCHMARK_CAPTURE(mainThreadLongestStall, Cue, Action::cue)->Apply(stallCase);
BENCHMARK_CAPTURE(mainThreadLongestStall, Play, Action::play)->Apply(stallCase);
BENCHMARK_CAPTURE(mainThreadLongestStall, NextClip, Action::next)->Apply(stallCase);
BENCHMARK_CAPTURE(mainThreadLongestStall, LtcTriggeredStart, Action::ltcTriggeredStart)->Apply(stallCase);
BENCHMARK_CAPTURE(mainThreadLongestStall, UnloadDuringCue, Action::unloadDuringCue)->Apply(stallCase);
BENCHMARK_CAPTURE(mainThreadLongestStall, FrameStep, Action::frameStep)->Apply(stallCase);
BENCHMARK_CAPTURE(mainThreadLongestStall, EndOfClip, Action::endOfClip)->Apply(stallCase);
// Reading 50,000 files again takes a while: one try each.
BENCHMARK(mainThreadLongestStallOfProjectOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(mainThreadLongestStallOfTranscodeHandBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
