// The control link's timing between two engines on loopback, each on its own thread with the
// machine's clock as the application runs them: how evenly heartbeats arrive, and how long
// a Primary takes to be connected again once its Backup's path is back.

#include "SyncBenchMachines.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <algorithm>
#include <cmath>

namespace {

using namespace orvelo;

using bench::pair;
using bench::waitUntil;
using Machine = bench::SyncBenchMachine;

// The gaps between heartbeats as the Backup's main thread sees them, over about 10 s.
void BM_HeartbeatInterval(benchmark::State& state) {
    Machine primary(QStringLiteral("Stage Left"));
    Machine backup(QStringLiteral("Stage Right"));
    if (!pair(primary, backup)) {
        state.SkipWithError("the engines did not pair");
        return;
    }
    std::vector<double> gapsMs;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        // Every heartbeat applied publishes the peer's values anew.
        const auto connection = QObject::connect(&backup.engine, &SyncEngine::peerChanged, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) gapsMs.push_back(static_cast<double>(now - last) / 1e6);
            last = now;
        });
        waitUntil([&] { return gapsMs.size() >= 40; }, 30);
        QObject::disconnect(connection);
    }
    std::sort(gapsMs.begin(), gapsMs.end());
    double worst = 0;
    double sum = 0;
    for (const double gap : gapsMs) {
        worst = std::max(worst, std::abs(gap - 250.0));
        sum += gap;
    }
    state.counters["mean_gap_ms"] = gapsMs.empty() ? 0 : sum / static_cast<double>(gapsMs.size());
    state.counters["worst_jitter_ms"] = worst;
    state.counters["median_gap_ms"] = gapsMs.empty() ? 0 : gapsMs[gapsMs.size() / 2];
}
BENCHMARK(BM_HeartbeatInterval)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the Backup's return (its link on again at the address the Primary remembers) to both
// ends connected: the redial's wait and the handshake.
void BM_ReconnectAfterRestoredPath(benchmark::State& state) {
    // The Backup returns on the port the Primary remembers.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::AnyIPv4, 0);
        port = probe.serverPort();
    }
    Machine primary(QStringLiteral("Stage Left"));
    Machine backup(QStringLiteral("Stage Right"), port);
    if (!pair(primary, backup)) {
        state.SkipWithError("the engines did not pair");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        backup.engine.configure(false, {});
        waitUntil([&] { return primary.engine.linkState() == SyncLinkState::lost; });
        state.ResumeTiming();
        backup.engine.configure(true, {});
        waitUntil([&] {
            return primary.engine.linkState() == SyncLinkState::connected &&
                   backup.engine.linkState() == SyncLinkState::connected;
        });
    }
}
BENCHMARK(BM_ReconnectAfterRestoredPath)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
