// One sample of the system statistics on this machine, as the window's timer takes it each
// second: the processor, memory, load, thermal and GPU readings on the main thread, and every
// fifth time the mount table read and the volumes' size questions sent off it. Goal: under
// 1 ms of the main thread per second of sampling. The second case adds the view's redraw.

#include "core/UserDefaults.h"
#include "settings/AppSettings.h"
#include "tools/stats/SystemStatsMonitor.h"
#include "tools/stats/SystemStatsView.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace orvelo {
namespace {

// Five samples, so that one in five reads the drives as the timer's would.
void BM_SystemStatsSample(benchmark::State& state) {
    SystemStatsMonitor monitor{SystemStatsSources{}};
    monitor.start();
    monitor.stop();
    for (auto _ : state) monitor.sample();
    state.counters["cores"] = double(monitor.cpuPerCore().size());
    QTest::qWaitFor([&] { return monitor.volumeSpaceReader().questionsOpen() == 0; }, 2000);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SystemStatsSample)->Unit(benchmark::kMicrosecond);

void BM_SystemStatsSampleAndRedraw(benchmark::State& state) {
    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(store);
    SystemStatsMonitor monitor{SystemStatsSources{}};
    SystemStatsView view(monitor, settings);
    view.resize(560, 680);
    view.show();
    monitor.start();
    monitor.stop();
    QTest::qWaitFor([&] { return monitor.volumeSpaceReader().questionsOpen() == 0; }, 2000);
    for (auto _ : state) {
        monitor.sample();
        view.repaint();
        QCoreApplication::processEvents();
    }
    QTest::qWaitFor([&] { return monitor.volumeSpaceReader().questionsOpen() == 0; }, 2000);
}
BENCHMARK(BM_SystemStatsSampleAndRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvelo
