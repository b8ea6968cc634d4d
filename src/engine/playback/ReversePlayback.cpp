#include "engine/playback/ReversePlayback.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "engine/media/ClipInformation.h"
#include "engine/media/ClipReader.h"
#include "engine/output/preview/PreviewFeed.h"
#include "engine/playback/ClipMedia.h"
#include "engine/playback/PlayerFrameWriter.h"
#include "engine/playback/SinkSlot.h"
#include "engine/playback/StartNudge.h"
#include "engine/playback/TransportState.h"

namespace orvelo::engine {

namespace {

constexpr int kLongBatchFrames = 16;
// From this step on a batch holds one frame.
constexpr int kSingleFrameStep = 5;
// The pace and start-time rate of a clip without a known rate.
constexpr double kFallbackRate = 30.0;

double usableRate(double rate) { return rate > 0 ? rate : kFallbackRate; }

}  // namespace

int reverseBatchFrames(int step) { return step < kSingleFrameStep ? kLongBatchFrames : 1; }

void decodeReverseBatchForward(const ReverseSource& source, int64_t start, int64_t end, int step,
                               const std::atomic<bool>& keepGoing, ReverseBatch& out) {
    if (source.path.empty() || source.videoTrackIndex < 0 || end < start || step <= 0) return;
    const double rate = usableRate(source.frameRate);
    const double startSeconds = start < 1 ? 0.0 : double(start) / rate + startNudge(rate);
    if (source.durationSeconds > 0 && startSeconds >= source.durationSeconds) return;
    std::string error;
    const auto reader = ClipReader::create(source.path, source.videoTrackIndex, source.pixelFormat, error);
    if (!reader || !reader->start(startSeconds)) return;
    for (int64_t index = 0; keepGoing; ++index) {
        std::optional<ReadSample> sample = reader->readNext();
        if (!sample) break;
        if (index % step == 0 && sample->picture) out.push_back({start + index, std::move(sample->picture)});
        if (start + index >= end) break;
    }
    reader->cancel();
}

ReversePlayback::ReversePlayback(const ReverseParts& parts) : parts_(parts) {}

ReversePlayback::~ReversePlayback() { stop(); }

bool ReversePlayback::start(int step) {
    std::lock_guard lock(threadMutex_);
    reversing_ = false;
    joinLocked();
    ClipMedia& media = parts_.media;
    if (step <= 0 || !media.loaded() || !media.hasVideo()) return false;
    const VideoFileInfo clip = parts_.clipInfo.snapshot();
    ReverseSource source{.path = media.videoPath(),
                         .videoTrackIndex = media.videoTrackIndex(),
                         .pixelFormat = media.decodeFormat(),
                         .frameRate = clip.frameRate,
                         .durationSeconds = clip.duration};
    reversing_ = true;
    thread_ = std::thread([this, source = std::move(source), step] { reverseLoop(source, step); });
    return true;
}

void ReversePlayback::stop() {
    std::lock_guard lock(threadMutex_);
    reversing_ = false;
    joinLocked();
}

void ReversePlayback::joinLocked() {
    if (thread_.joinable()) thread_.join();
}

ReverseBatch ReversePlayback::decodeBatchEndingAt(const ReverseSource& source, int64_t end, int step) const {
    ReverseBatch batch;
    if (end < 0) return batch;
    const int frames = reverseBatchFrames(step);
    batch.reserve(size_t(frames));
    const int64_t start = std::max<int64_t>(end - int64_t(step) * (frames - 1), 0);
    decodeReverseBatchForward(source, start, end, step, reversing_, batch);
    return batch;
}

void ReversePlayback::reverseLoop(const ReverseSource& source, int step) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / usableRate(source.frameRate)));
    ReverseBatch batch = decodeBatchEndingAt(source, parts_.transport.frame() - step, step);
    bool firstPicture = true;
    while (reversing_ && !batch.empty()) {
        // The stretch before this one decodes while this one is shown.
        const int64_t earlierEnd = batch.front().frame - step;
        std::future<ReverseBatch> earlier = std::async(std::launch::async, [this, &source, step, earlierEnd] {
            return decodeBatchEndingAt(source, earlierEnd, step);
        });
        for (auto entry = batch.rbegin(); entry != batch.rend() && reversing_; ++entry) {
            const auto noted = std::chrono::steady_clock::now();
            show(*entry, firstPicture);
            firstPicture = false;
            std::this_thread::sleep_until(noted + period);
        }
        // The pictures not shown go with the batch replaced here.
        batch = earlier.get();
    }
    batch.clear();
    // Resuming a paused run re-seeks its decoder to the frame left on the output.
    parts_.transport.noteOutputFlushedOnPause();
    // Single pictures leave a device's frame ring short at every slot between them; what
    // it counted meanwhile is no loss of the play that follows.
    parts_.sink.resetDropBaseline();
    reversing_ = false;
}

void ReversePlayback::show(const ReverseFrame& entry, bool flushFirst) {
    parts_.transport.setFrame(entry.frame);
    // Queued for the preview like a played frame, so that its pacer shows every picture.
    parts_.preview.publish({}, entry.picture, true);
    parts_.writer.emitFrame(entry.picture, flushFirst, 0);
}

}  // namespace orvelo::engine
