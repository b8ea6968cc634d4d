// Web rows on the real web engine pushing into a real engine player at 1080p50: what one
// snapshot and one push cost, how many frames reach the engine each second against the
// loop's rate (min(output fps, 30), so 25 at 50 fps once halved, 30 otherwise), for a
// still page and one animating every display frame; the main thread's longest stall with a
// page on air at 1080p and UHD, idle and on a busy machine; and the memory three live pages
// take, the web engine's own processes included.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <QWebEngineProfile>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "BusyCores.h"
#include "EngineLiveFramePlayer.h"
#include "LocalPageServer.h"
#include "MainThreadGapMeter.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "web/WebPageProfile.h"
#include "web/WebPageRenderer.h"

namespace orvelo {
namespace {

void runEventsFor(std::chrono::milliseconds span) {
    QDeadlineTimer deadline(span);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::unique_ptr<WebPageRenderer> rendererOn(const QString& url, test::EngineLiveFramePlayer& player,
                                            const std::shared_ptr<QWebEngineProfile>& profile) {
    const QString key =
        QStringLiteral("/ORVELO-Web/%1.orveloweb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto renderer = std::make_unique<WebPageRenderer>(WebRenderTarget{QUuid::createUuid(), key, url}, player,
                                                      player.gate(), profile);
    renderer->start();
    return renderer;
}

void stopAll(std::vector<std::unique_ptr<WebPageRenderer>>& renderers) {
    int drained = 0;
    for (auto& renderer : renderers) renderer->stop([&drained] { ++drained; });
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (drained < int(renderers.size()) && !deadline.hasExpired()) QCoreApplication::processEvents();
    renderers.clear();
}

// The renderer's statistics line, written every 5 s while frames are pushed.
// The counters of the renderer's last statistics line; an error when it pushed no frame.
void reportLastStatistics(benchmark::State& state, const log::Recorder& recorder) {
    static const std::regex stats(R"(snapshot ([0-9.]+) ms, push ([0-9.]+) ms, ([0-9.]+) fps)");
    // The matches point into the lines, which must outlive them.
    const std::vector<std::string> lines = recorder.linesTagged("[WEB]");
    std::smatch last;
    for (const std::string& line : lines) std::regex_search(line, last, stats);
    if (last.empty()) {
        state.SkipWithError("no statistics line: the page pushed no frame");
        return;
    }
    state.counters["snapshot_ms"] = std::stod(last[1]);
    state.counters["push_ms"] = std::stod(last[2]);
    state.counters["frames_per_s"] = std::stod(last[3]);
}

void BM_WebPageFrames(benchmark::State& state, const char* path) {
    QTemporaryDir data;
    const auto profile = makeWebPageProfile(data.path());
    test::LocalPageServer server;
    test::EngineLiveFramePlayer player{1920, 1080, 50.0};
    for (auto _ : state) {
        std::vector<std::unique_ptr<WebPageRenderer>> renderers;
        renderers.push_back(rendererOn(server.url(QString::fromLatin1(path)), player, profile));
        log::Recorder recorder;
        // Two statistics windows: the first holds the page's loading.
        runEventsFor(std::chrono::milliseconds(10500));
        reportLastStatistics(state, recorder);
        stopAll(renderers);
    }
}
BENCHMARK_CAPTURE(BM_WebPageFrames, still_page, "/green")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WebPageFrames, busy_page, "/counter")->Iterations(1)->Unit(benchmark::kSecond);

// A page animating every display frame on air at 1080p or UHD (output at 25 fps), on an
// idle machine or with a busy loop on every core: the main thread's longest stall from the
// page's readiness on, as time on the clock and as the main thread's own work in it (with
// the page faults of its longest work: memory new to the process), and the renderer's own
// statistics of its second 5-second window.
void BM_WebPageOnAir(benchmark::State& state) {
    const int height = int(state.range(0));
    const bool busy = state.range(1) != 0;
    QTemporaryDir data;
    const auto profile = makeWebPageProfile(data.path());
    test::LocalPageServer server;
    test::EngineLiveFramePlayer player{height * 16 / 9, height, 25.0};
    for (auto _ : state) {
        const bench::BusyCores cores(busy);
        log::Recorder recorder;
        std::vector<std::unique_ptr<WebPageRenderer>> renderers;
        renderers.push_back(rendererOn(server.url(QStringLiteral("/counter")), player, profile));
        QDeadlineTimer ready(std::chrono::seconds(30));
        while (!renderers.front()->pageReady() && !ready.hasExpired()) QCoreApplication::processEvents();
        const test::MainThreadGapMeter gaps;
        runEventsFor(std::chrono::milliseconds(10500));
        reportLastStatistics(state, recorder);
        state.counters["longest_stall_ms"] = gaps.longestMs();
        state.counters["longest_stall_work_ms"] = gaps.longestWorkMs();
        state.counters["longest_stall_work_page_faults"] = double(gaps.longestWorkPageFaults());
        stopAll(renderers);
    }
}
BENCHMARK(BM_WebPageOnAir)
    ->ArgNames({"height", "busy"})
    ->ArgsProduct({{1080, 2160}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Resident memory of this process and of its children (the web engine's processes), in MiB.
double residentMebibytesWithChildren() {
    double kib = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(status.readAll());
        const bool ours = pid == self || text.contains(QStringLiteral("\nPPid:\t%1\n").arg(self));
        if (!ours) continue;
        const qsizetype at = text.indexOf(QStringLiteral("VmRSS:"));
        if (at >= 0) kib += text.mid(at + 6).trimmed().section(u' ', 0, 0).toDouble();
    }
    return kib / 1024.0;
}

void BM_ThreeLivePagesMemory(benchmark::State& state) {
    QTemporaryDir data;
    const auto profile = makeWebPageProfile(data.path());
    test::LocalPageServer server;
    test::EngineLiveFramePlayer player{1920, 1080, 50.0};
    for (auto _ : state) {
        const double before = residentMebibytesWithChildren();
        std::vector<std::unique_ptr<WebPageRenderer>> renderers;
        for (int page = 0; page < 3; ++page)
            renderers.push_back(rendererOn(server.url(QStringLiteral("/counter")), player, profile));
        runEventsFor(std::chrono::seconds(5));
        state.counters["resident_MiB"] = residentMebibytesWithChildren();
        state.counters["added_MiB"] = residentMebibytesWithChildren() - before;
        stopAll(renderers);
    }
}
BENCHMARK(BM_ThreeLivePagesMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orvelo
