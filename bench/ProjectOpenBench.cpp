// Opening a 5,000-row project in the window's playlist column, one of whose files is a FIFO
// nobody writes: the main thread's longest stall from the open until every file has been
// read again (goal under 16 ms, one screen refresh), how many rows are listed when the open
// reports back, and how long the listing and the reading take. The longest stall's own
// processor time is reported beside it: on a loaded machine most of a stall can be the wait
// for a processor.

#include "BenchPlaylistColumn.h"
#include "BenchProjectDocument.h"
#include "MainThreadStallWatch.h"
#include "TestMedia.h"
#include "model/ProjectFile.h"
#include "player/EngineMetadataProbe.h"

#include <sys/stat.h>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

using namespace orvelo;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 5000;

// Rows over one real movie, and one FIFO nobody writes in the middle.
QString writeProject(const QTemporaryDir& folder) {
    const QString movie = QString::fromStdString(engine::test::testMediaPath(engine::test::media::h264LongGop25()));
    const QString pipe = folder.filePath("nobody-writes.mov");
    ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
    return bench::writeBenchProject(
        folder, QStringLiteral("Five thousand rows"), QStringLiteral("five-thousand.orvelo"),
        {.count = kRows,
         .filePath = [&](int index) { return index == kRows / 2 ? pipe : movie; },
         .displayName = [](int index) { return QStringLiteral("Clip %1").arg(index); },
         .fileInfo = {1920, 1080, 25, 6, "avc1", "MOV", "Rec. 709", true, 2, 48000, 150, 90000, false, false}});
}

void OpenAProjectWithAFileThatNeverAnswers(benchmark::State& state) {
    installEngineMetadataProbe();
    QTemporaryDir files;
    const QString document = writeProject(files);
    double longest = 0;
    double longestWhileListing = 0;
    double longestWhileReading = 0;
    double longestCpu = 0;
    double rowsListed = 0;
    double listedMs = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        bench::PlaylistColumnWorld window;
        window.show();
        MainThreadStallWatch listing;
        MainThreadStallWatch reading;
        std::optional<Clock::time_point> listedAt;
        const auto start = Clock::now();
        listing.run([&] {
            window.project.loadProject(document, window.playlist, [&](bool opened) {
                if (opened) rowsListed = double(window.playlist.items().size());
                listedAt = Clock::now();
            });
        });
        if (!listing.turnUntil([&] { return listedAt.has_value(); })) state.SkipWithError("the project was not opened");
        // The FIFO holds one reader for the probe's 10 s deadline.
        if (!reading.turnUntil([&] { return !window.project.isReadingFiles(); }, std::chrono::seconds(120)))
            state.SkipWithError("the files were not read again");
        const double iterationLongest = std::max(listing.longest(), reading.longest());
        const double iterationCpu =
            listing.longest() >= reading.longest() ? listing.longestCpu() : reading.longestCpu();
        if (iterationLongest >= longest) longestCpu = iterationCpu;
        state.SetIterationTime(iterationLongest);
        longest = std::max(longest, iterationLongest);
        longestWhileListing = std::max(longestWhileListing, listing.longest());
        longestWhileReading = std::max(longestWhileReading, reading.longest());
        listedMs = std::chrono::duration<double, std::milli>(*listedAt - start).count();
        readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["longest_stall_ms"] = longest * 1000.0;
    state.counters["longest_stall_cpu_ms"] = longestCpu * 1000.0;
    state.counters["longest_stall_listing_ms"] = longestWhileListing * 1000.0;
    state.counters["longest_stall_reading_ms"] = longestWhileReading * 1000.0;
    state.counters["rows_listed_at_open"] = rowsListed;
    state.counters["listed_after_ms"] = listedMs;
    state.counters["all_read_after_s"] = readSeconds;
}
BENCHMARK(OpenAProjectWithAFileThatNeverAnswers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
