// The clock channel between a Primary and a Backup on one machine, as the application runs
// them (each on its own thread): the offset the Backup settles on, which should be near zero
// since both read one clock, and the round trip of its bursts' best echoes.

#include "SyncBenchMachines.h"
#include "sync/SyncClock.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using namespace orvelo;
using bench::waitUntil;

// From the Backup's start to its clock healthy (two bursts), then the offsets and round
// trips of a few more bursts.
void BM_OffsetAndRoundTripOnOneMachine(benchmark::State& state) {
    const QByteArray secret(32, '\x42');
    SyncClock primary(SyncClock::Services{{}, {}, 0});
    SyncClock backup(SyncClock::Services{{}, {}, 0});
    primary.setLinkSecret(secret);
    backup.setLinkSecret(secret);
    primary.start(SyncRole::primary, QStringLiteral("127.0.0.1"), 0, QString());
    if (!waitUntil([&] { return primary.boundPort() != 0; }, 10)) {
        state.SkipWithError("the Primary's listener did not bind");
        return;
    }
    std::int64_t worstOffsetNs = 0;
    std::int64_t worstRttNs = 0;
    double offsetSumNs = 0;
    double rttSumNs = 0;
    int bursts = 0;
    for (auto _ : state) {
        backup.start(SyncRole::backup, QStringLiteral("127.0.0.1"), primary.boundPort(), QString());
        if (!waitUntil([&] { return backup.healthy(); }, 30)) {
            state.SkipWithError("the Backup's clock did not become healthy");
            return;
        }
        state.PauseTiming();
        const auto connection = QObject::connect(&backup, &SyncClock::changed, [&] {
            worstOffsetNs = std::max(worstOffsetNs, std::abs(backup.offsetNs()));
            worstRttNs = std::max(worstRttNs, backup.rttNs());
            offsetSumNs += static_cast<double>(backup.offsetNs());
            rttSumNs += static_cast<double>(backup.rttNs());
            ++bursts;
        });
        const int target = bursts + 4;
        waitUntil([&] { return bursts >= target; }, 30);
        QObject::disconnect(connection);
        backup.stop();
        waitUntil([&] { return backup.sampleCount() == 0; }, 10);
        state.ResumeTiming();
    }
    state.counters["mean_offset_us"] = bursts ? offsetSumNs / bursts / 1e3 : 0;
    state.counters["worst_offset_us"] = static_cast<double>(worstOffsetNs) / 1e3;
    state.counters["mean_rtt_us"] = bursts ? rttSumNs / bursts / 1e3 : 0;
    state.counters["worst_rtt_us"] = static_cast<double>(worstRttNs) / 1e3;
}
BENCHMARK(BM_OffsetAndRoundTripOnOneMachine)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
