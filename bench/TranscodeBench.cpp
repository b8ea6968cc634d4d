// Converting clips to ProRes through the transcode pipeline, against the ffmpeg command line on
// the same file: 1080p H.264 to ProRes 422 HQ, and UHD H.264 scaled down to 1080p. Goal: a
// `ratio` (pipeline frames per second over ffmpeg's) of at least 0.9. Mbps: the source clip's
// bitrate. And how long a conversion waiting on a FIFO nobody writes takes to end once
// cancelled. Goal: well under a second.

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ClipBitrate.h"
#include "TestMedia.h"
#include "tools/transcode/TranscodePipeline.h"

namespace orvelo {
namespace {

constexpr int kRate = 25;
constexpr int kSeconds = 6;

// Made at the first call and shared by the benchmarks here; the directory is removed when the
// process ends.
QTemporaryDir& folder() {
    static QTemporaryDir made;
    return made;
}

// True only for a normal exit with code 0. A program that cannot be started also gives false, and
// there is no time limit.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A camera-like clip: H.264 with stereo AAC sound.
QString clip(int width, int height) {
    return QString::fromStdString(engine::test::testMediaPath(
        engine::test::media::benchClip(engine::test::media::BenchCodec::H264, width, height, std::to_string(kRate),
                                       kSeconds, {.soundChannels = 2, .soundCodec = "aac"})));
}

// A failed piece of work gives -1, which no real duration can be, so callers test for a negative
// value.
double secondsOf(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TranscodeAgainstFfmpeg(benchmark::State& state, int width, int height, TranscodeResolution resolution,
                               const QStringList& ffmpegScale) {
    const QString source = clip(width, height);
    if (source.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    bench::reportClipBitrate(state, source.toStdString());
    const QString ours = folder().filePath("pipeline.mov");
    const QString theirs = folder().filePath("ffmpeg.mov");
    const double frames = kSeconds * kRate;
    double pipelineSeconds = 0;
    double ffmpegSeconds = 0;
    for (auto _ : state) {
        // The open below uses O_EXCL and would fail on the movie left by the previous iteration.
        // The ffmpeg side overwrites its own file through -y.
        QFile::remove(ours);
        const double pipeline = secondsOf([&] {
            const int fd = ::open(ours.toUtf8().constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
            const std::atomic<bool> cancel{false};
            const auto failure = transcodeMovie(
                {source, fd, TranscodePreset::proResHQ, resolution, TranscodeFrameRate::original, double(kSeconds)},
                cancel, [](double) {});
            ::close(fd);
            return !failure;
        });
        // Starting the ffmpeg process is part of its measured time, just as opening and closing
        // the output file is part of the pipeline's.
        const double ffmpeg = secondsOf([&] {
            return run("ffmpeg",
                       QStringList{"-v", "error", "-y", "-i", source}
                           << ffmpegScale
                           << QStringList{"-c:v", "prores_ks", "-profile:v", "3", "-c:a", "pcm_s24le", theirs});
        });
        if (pipeline < 0 || ffmpeg < 0) {
            state.SkipWithError("a conversion failed");
            return;
        }
        // Only the pipeline's time becomes the benchmark's time; ffmpeg's shows up in the counters
        // alone.
        state.SetIterationTime(pipeline);
        pipelineSeconds += pipeline;
        ffmpegSeconds += ffmpeg;
    }
    const double iterations = double(state.iterations());
    // Each clip has 6 x 25 = 150 frames. If two iterations take the pipeline 4 s and ffmpeg 5 s in
    // total, that gives 75 and 60 frames per second and a ratio of 1.25.
    state.counters["fps"] = frames * iterations / pipelineSeconds;
    state.counters["ffmpeg_fps"] = frames * iterations / ffmpegSeconds;
    state.counters["ratio"] = ffmpegSeconds / pipelineSeconds;
}

BENCHMARK_CAPTURE(BM_TranscodeAgainstFfmpeg, hd1080ToProResHQ, 1920, 1080, TranscodeResolution::original, QStringList{})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Both sides scale to 1080p, the pipeline by its resolution setting and ffmpeg by this filter;
// otherwise the ratio would compare different work.
BENCHMARK_CAPTURE(BM_TranscodeAgainstFfmpeg, uhdScaledTo1080, 3840, 2160, TranscodeResolution::hd1080,
                  QStringList{"-vf", "scale=1920:1080"})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_CancelWhileTheSourceGivesNothing(benchmark::State& state) {
    const QString fifo = folder().filePath("live.mov");
    const QString movie = folder().filePath("cancelled.mov");
    // The FIFO stays in the shared folder, and the library may call this function more than once;
    // mkfifo fails on a path that exists.
    if (!QFile::exists(fifo) && ::mkfifo(fifo.toUtf8().constData(), 0600) != 0) {
        state.SkipWithError("mkfifo failed");
        return;
    }
    for (auto _ : state) {
        QFile::remove(movie);
        const int fd = ::open(movie.toUtf8().constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
        std::atomic<bool> cancel{false};
        // The explicit launch policy matters: a deferred task would not start until the wait
        // below, when the cancel flag is already set. The references it captures stay valid
        // because the iteration waits for it to end.
        auto conversion = std::async(std::launch::async, [&] {
            return transcodeMovie(
                {fifo, fd, TranscodePreset::proResHQ, TranscodeResolution::original, TranscodeFrameRate::original, 2.0},
                cancel, [](double) {});
        });
        // Long enough for the conversion to be waiting on the source.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto cancelled = std::chrono::steady_clock::now();
        cancel.store(true);
        conversion.wait();
        // The time runs from just before the flag is set until the conversion has returned, so the
        // 100 ms of sleep is left out.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count());
        ::close(fd);
    }
}

BENCHMARK(BM_CancelWhileTheSourceGivesNothing)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvelo
