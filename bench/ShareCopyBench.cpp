// The paced copy into the Backup's show folder: a 64 MiB file copied chunk by chunk with the
// pause after each, while playing and not. The average rate, measured after every pause, must
// never exceed the pace's cap, and the copy must hold no more than one chunk in memory.
#include "sync/media/CopyPacing.h"
#include "sync/media/ShareFileCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace orvelo::media;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kSourceBytes = 64 * kMiB;
// The program's own allocations beside the chunk's buffer.
constexpr std::int64_t kMemorySlackBytes = 2 * kMiB;

// The process's peak resident memory (VmHWM) in bytes; -1 when unknown.
std::int64_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

// The peak starts again from what is resident now.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Written a block at a time, so making it does not raise the peak.
bool writeSource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(kMiB, '\x5a');
    for (std::int64_t written = 0; written < kSourceBytes; written += block.size()) {
        if (file.write(block) != block.size()) return false;
    }
    return file.flush();
}

void BM_PacedShareCopy(benchmark::State& state) {
    const CopyPace pace = copyPace(state.range(0) != 0);
    QTemporaryDir root;
    const QString source = root.filePath("source.mov");
    const QString show = root.filePath("Show");
    if (!QDir().mkpath(show) || !writeSource(source)) {
        state.SkipWithError("could not write the 64 MiB source");
        return;
    }
    std::int64_t bytes = 0;
    double seconds = 0;
    double fastestAverage = 0;
    std::int64_t peakGrowth = 0;
    for (auto _ : state) {
        resetPeakResident();
        const std::int64_t peakBefore = peakResidentBytes();
        const Clock::time_point start = Clock::now();
        std::int64_t copiedSoFar = 0;
        ShareFileCopy copy(source, show + "/Clips/clip.mov", show);
        ShareFileCopy::Step step = copy.isOpen() ? ShareFileCopy::Step::copied : ShareFileCopy::Step::failed;
        while (step == ShareFileCopy::Step::copied) {
            std::int64_t copied = 0;
            step = copy.copyChunk(pace.chunkBytes, copied);
            if (copied == 0) continue;
            std::this_thread::sleep_for(pauseAfter(copied, pace));
            copiedSoFar += copied;
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            fastestAverage = std::max(fastestAverage, double(copiedSoFar) / elapsed);
        }
        if (step != ShareFileCopy::Step::finished || !copy.land()) {
            state.SkipWithError(copy.error().toUtf8().constData());
            return;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        bytes += copiedSoFar;
        peakGrowth = std::max(peakGrowth, peakResidentBytes() - peakBefore);
    }
    state.SetBytesProcessed(bytes);
    state.counters["average MiB/s"] = double(bytes) / seconds / double(kMiB);
    state.counters["fastest average MiB/s"] = fastestAverage / double(kMiB);
    state.counters["cap MiB/s"] = double(pace.bytesPerSecond) / double(kMiB);
    state.counters["peak memory growth MiB"] = double(peakGrowth) / double(kMiB);
    if (fastestAverage > double(pace.bytesPerSecond))
        state.SkipWithError("the copy ran faster than its cap");
    else if (peakGrowth > pace.chunkBytes + kMemorySlackBytes)
        state.SkipWithError("the copy held more than one chunk");
}
BENCHMARK(BM_PacedShareCopy)
    ->ArgName("playing")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
