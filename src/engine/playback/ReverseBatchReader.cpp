#include "engine/playback/ReverseBatchReader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/media/ClipReader.h"
#include "engine/playback/StartNudge.h"

namespace orvelo::engine {

namespace {

constexpr int kLongBatchFrames = 16;
// From this step on the last stretch before the clip's start is one frame.
constexpr int kSingleFrameStep = 5;
// The rate a clip without a known rate is read at.
constexpr double kFallbackRate = 30.0;
// What the pictures of one batch may take: two batches live at once, the one shown and
// the one decoded beside it.
constexpr int64_t kBatchPictureBytes = int64_t(384) << 20;
// An upper bound of a decoded picture's bytes per pixel, whatever the decode format.
constexpr int64_t kPictureBytesPerPixel = 4;
constexpr int kMaxKeptFrames = 60;

int keptFramesFor(int32_t width, int32_t height) {
    const int64_t pictureBytes = int64_t(std::max(width, 0)) * std::max(height, 0) * kPictureBytesPerPixel;
    if (pictureBytes <= 0) return kLongBatchFrames;
    return int(std::clamp<int64_t>(kBatchPictureBytes / pictureBytes, kLongBatchFrames, kMaxKeptFrames));
}

}  // namespace

int reverseBatchFrames(int step) { return step < kSingleFrameStep ? kLongBatchFrames : 1; }

double reverseClipRate(double rate) { return rate > 0 ? rate : kFallbackRate; }

double reverseStartSeconds(int64_t frame, double rate) {
    const double usable = reverseClipRate(rate);
    return frame < 1 ? 0.0 : double(frame) / usable + startNudge(usable);
}

ReverseBatchReader::ReverseBatchReader(ReverseSource source, const std::atomic<bool>& keepGoing)
    : source_(std::move(source)), keepGoing_(keepGoing), keptLimit_(keptFramesFor(source_.width, source_.height)) {}

ReverseBatchReader::~ReverseBatchReader() = default;

double ReverseBatchReader::rate() const { return reverseClipRate(source_.frameRate); }

bool ReverseBatchReader::open() {
    if (reader_) return true;
    if (source_.path.empty() || source_.videoTrackIndex < 0) return false;
    std::string error;
    reader_ = ClipReader::createForShortReads(source_.path, source_.videoTrackIndex, source_.pixelFormat, error);
    if (reader_ && !reader_->start(0)) reader_.reset();
    return reader_ != nullptr;
}

int64_t ReverseBatchReader::startAt(int64_t frame, bool fromKeyFrame) {
    const double seconds = reverseStartSeconds(frame, source_.frameRate);
    if (source_.durationSeconds > 0 && seconds >= source_.durationSeconds) return -1;
    // A reader that failed a start is of no further use: a fresh one gets one more try.
    for (int attempt = 0; attempt < 2 && keepGoing_ && open(); ++attempt) {
        if (!fromKeyFrame && reader_->restart(seconds)) return frame;
        if (fromKeyFrame) {
            if (const std::optional<double> keySeconds = reader_->restartAtKeyFrame(seconds))
                return std::clamp<int64_t>(std::llround(*keySeconds * rate()), 0, frame);
        }
        reader_.reset();
    }
    return -1;
}

ReverseBatch ReverseBatchReader::batchEndingAt(int64_t end, int step) {
    ReverseBatch batch;
    if (end < 0 || step <= 0) return batch;
    // Near the clip's start the stretch runs from frame 0, as far as it reaches.
    if (end - int64_t(step) * (reverseBatchFrames(step) - 1) <= 0) {
        decode(0, end, step, batch);
        return batch;
    }
    // A long batch at every step, so that decoding the next keeps well ahead of showing
    // this one; reaching back to a key frame, so that no stretch is decoded twice.
    const int64_t reach = std::max<int64_t>(end - int64_t(step) * (kLongBatchFrames - 1), 0);
    const int64_t lowest = std::max<int64_t>(end - int64_t(step) * (keptLimit_ - 1), 0);
    const auto onGridFrom = [&](int64_t frame) { return end - (end - frame) / step * step; };
    if (!open()) return batch;
    if (reader_->intraOnly()) {
        decodeOneByOne(onGridFrom(reach), end, step, batch);
        return batch;
    }
    const int64_t keyFrame = startAt(reach, true);
    if (keyFrame < 0) return batch;
    const int64_t start = onGridFrom(std::max(keyFrame, lowest));
    batch.reserve(size_t((end - start) / step + 1));
    // Counted one per picture from the key frame; the frames before the batch are
    // decoded only as far as the pictures after them need.
    for (int64_t frame = keyFrame; keepGoing_; ++frame) {
        if (frame >= start && (frame - start) % step == 0) {
            std::optional<ReadSample> sample = reader_->readNext();
            if (!sample) break;
            if (sample->picture) batch.push_back({frame, std::move(sample->picture)});
        } else if (!reader_->skipNext()) {
            break;
        }
        if (frame >= end) break;
    }
    return batch;
}

void ReverseBatchReader::decode(int64_t start, int64_t end, int step, ReverseBatch& out) {
    if (end < start || step <= 0 || !open()) return;
    if (reader_->intraOnly()) {
        decodeOneByOne(start, end, step, out);
        return;
    }
    if (startAt(start, false) < 0) return;
    for (int64_t index = 0; keepGoing_; ++index) {
        if (index % step == 0) {
            std::optional<ReadSample> sample = reader_->readNext();
            if (!sample) break;
            if (sample->picture) out.push_back({start + index, std::move(sample->picture)});
        } else if (!reader_->skipNext()) {
            break;
        }
        if (start + index >= end) break;
    }
}

void ReverseBatchReader::decodeOneByOne(int64_t start, int64_t end, int step, ReverseBatch& out) {
    for (int64_t frame = std::max<int64_t>(start, 0); frame <= end && keepGoing_; frame += step) {
        if (startAt(frame, false) < 0) return;
        std::optional<ReadSample> sample = reader_->readNext();
        if (!sample) return;
        if (sample->picture) out.push_back({frame, std::move(sample->picture)});
    }
}

}  // namespace orvelo::engine
