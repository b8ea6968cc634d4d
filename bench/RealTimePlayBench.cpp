// Real-time play of 10 s clips into an output paced at the clip's rate, beside the ffmpeg
// command line playing the same clip in real time (-re) to a null output. Reports:
//  - late_steps: writes that came more than 1.5 frame intervals after the one before
//    (goal 0) once the first second is behind; first_second_late_steps: the same among
//    the frames of the first second after play; the frames written against the clip's count;
//  - first_write_ms: from play() to the first frame written;
//  - cores: processor time over wall time, for the engine and for ffmpeg;
//  - peak_mb: the highest resident memory while playing, for the engine (this whole
//    process) and for ffmpeg, at the default RAM buffer depth;
//  - allocations per frame in steady play: every thread of the process (FFmpeg's demuxer
//    and decoder threads among them), the large ones (fresh pages each) apart, the emit
//    thread alone and the decoder thread (reading, converting, building slots) alone;
//  - Mbps: the clip's bitrate.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AllocationHook.h"
#include "ClipBitrate.h"
#include "TestMedia.h"
#include "engine/base/EngineClock.h"
#include "engine/output/preview/PreviewSink.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

extern char** environ;

namespace orvelo::engine::bench {
namespace {

using namespace std::chrono_literals;
using orvelo::bench::reportClipBitrate;
using test::media::BenchCodec;

// The preview sink's pacing at the clip rate; notes when each frame was written, into
// room reserved beforehand so that the emit thread allocates nothing here.
class WriteTimesSink final : public IVideoOutputSink {
public:
    explicit WriteTimesSink(double fps) : writes_(8192) { preview_.configure(VideoFormatSpec{3840, 2160, fps, false}); }
    int kind() const override { return kSinkKindPreview; }
    bool initialize() override { return preview_.initialize(); }
    void shutdown() override { preview_.shutdown(); }
    bool isReady() const override { return preview_.isReady(); }
    bool configure(const VideoFormatSpec& spec) override { return preview_.configure(spec); }
    void waitForNextFrameTime() override { preview_.waitForNextFrameTime(); }
    bool writeFrame(const PixelBuffer* picture, const uint8_t*, size_t) override {
        const size_t index = count_.load(std::memory_order_relaxed);
        if (picture != nullptr && index < writes_.size()) {
            writes_[index] = engineClockNs();
            count_.store(index + 1, std::memory_order_release);
        }
        return true;
    }
    // Read once playing has stopped.
    std::vector<int64_t> writes() const {
        return {writes_.begin(), writes_.begin() + ptrdiff_t(count_.load(std::memory_order_acquire))};
    }

private:
    PreviewSink preview_;
    std::vector<int64_t> writes_;
    std::atomic<size_t> count_{0};
};

double cpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

// The kernel's record of this process's peak resident memory starts again from now.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A process's peak resident memory from its status file; 0 once it is gone.
double peakMemoryMb(const std::string& process = "self") {
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct CommandLineRun {
    bool ran = false;
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMb = 0;
};

CommandLineRun playWithFfmpeg(const std::string& path) {
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re",
                                          "-i",     path,       "-an",          "-f",        "null",  "-"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    CommandLineRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return run;
    // Read from the running process: the child's own high-water mark from the kernel's
    // accounting would also hold this process's memory, which it shared until its exec.
    int status = 0;
    rusage usage{};
    while (true) {
        const pid_t waited = wait4(child, &status, WNOHANG, &usage);
        if (waited == child) break;
        if (waited < 0) return run;
        run.peakMb = std::max(run.peakMb, peakMemoryMb(std::to_string(child)));
        std::this_thread::sleep_for(20ms);
    }
    run.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = cpuSeconds(usage);
    return run;
}

void realTimePlay(benchmark::State& state, BenchCodec codec, int width, int height, const char* rate) {
    const std::string path = test::testMediaPath(test::media::benchClip(codec, width, height, rate, 10));
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    reportClipBitrate(state, path);
    for (auto _ : state) {
        VideoFilePlayer player;
        if (!player.loadVideoFile(path)) {
            state.SkipWithError("the clip did not load");
            return;
        }
        const double fps = player.getFileInfo().frameRate;
        auto owned = std::make_unique<WriteTimesSink>(fps);
        WriteTimesSink* sink = owned.get();
        player.parts().sink.install(std::move(owned));

        resetPeakMemory();
        const double cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const int64_t playNs = engineClockNs();
        player.play();
        // Past warm-up the pools have their size: count allocations over the next five seconds.
        std::this_thread::sleep_for(2s);
        const BufferMonitor& monitor = player.parts().bufferMonitor;
        const int64_t fromFrame = monitor.framesProcessed();
        resetProcessAllocations();
        watchAllocationsOf(player.parts().run.emitThreadHandle(), 0);
        watchAllocationsOf(player.parts().run.decoderThreadHandle(), 1);
        std::this_thread::sleep_for(5s);
        const double steadyFrames = double(std::max<int64_t>(1, monitor.framesProcessed() - fromFrame));
        state.counters["allocs_per_frame"] = double(processAllocations()) / steadyFrames;
        state.counters["large_allocs_per_frame"] = double(processLargeAllocations()) / steadyFrames;
        state.counters["emit_allocs_per_frame"] = double(watchedAllocations(0)) / steadyFrames;
        state.counters["decoder_allocs_per_frame"] = double(watchedAllocations(1)) / steadyFrames;
        watchAllocationsOf(0, 0);
        watchAllocationsOf(0, 1);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (player.isPlaying() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = processCpuSeconds() - cpuBefore;
        player.stop();

        const std::vector<int64_t> writes = sink->writes();
        const double periodNs = 1e9 / fps;
        const size_t firstSecondFrames = size_t(std::lround(fps));
        int firstSecondLateSteps = 0;
        int lateSteps = 0;
        for (size_t i = 1; i < writes.size(); ++i) {
            if (double(writes[i] - writes[i - 1]) <= 1.5 * periodNs) continue;
            if (i < firstSecondFrames)
                ++firstSecondLateSteps;
            else
                ++lateSteps;
        }
        state.counters["first_second_late_steps"] = firstSecondLateSteps;
        state.counters["late_steps"] = lateSteps;
        if (!writes.empty()) state.counters["first_write_ms"] = double(writes.front() - playNs) / 1e6;
        state.counters["frames_written"] = double(writes.size());
        state.counters["clip_frames"] = double(player.getFileInfo().totalFrames);
        state.counters["cores"] = cpu / seconds;
        state.counters["peak_mb"] = peakMemoryMb();

        const CommandLineRun ffmpeg = playWithFfmpeg(path);
        if (ffmpeg.ran) {
            state.counters["ffmpeg_cores"] = ffmpeg.cpuSeconds / ffmpeg.seconds;
            state.counters["ffmpeg_peak_mb"] = ffmpeg.peakMb;
        }
    }
}

BENCHMARK_CAPTURE(realTimePlay, ProResHq_1080p5994, BenchCodec::ProResHq, 1920, 1080, "60000/1001")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(realTimePlay, H264_1080p5994, BenchCodec::H264, 1920, 1080, "60000/1001")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(realTimePlay, ProResHq_2160p25, BenchCodec::ProResHq, 3840, 2160, "25")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(realTimePlay, ProResHq_2160p50, BenchCodec::ProResHq, 3840, 2160, "50")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(realTimePlay, H264_2160p25, BenchCodec::H264, 3840, 2160, "25")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(realTimePlay, H264_2160p50, BenchCodec::H264, 3840, 2160, "50")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvelo::engine::bench
