// The RAM buffer: the decoded frames waiting for the output, and how many may wait.

#include <algorithm>

#include "engine/MediaProbe.h"
#include "engine/VideoFilePlayer.h"
#include "engine/VideoFilePlayerImpl.h"

namespace orvelo::engine {

namespace {

// Requests below this are raised to it, so a depth of 0 or a negative one ends up as 2.
constexpr int kMinRamBufferDepth = 2;
constexpr int kMaxRamBufferDepth = 256;

}  // namespace

void VideoFilePlayer::getRamBufferStatus(int& level, int& capacity) const {
    level = impl_->frameQueue.size();
    capacity = impl_->frameQueue.capacity();
}

void VideoFilePlayer::setRamBufferDepth(int depth) {
    const int stored = std::clamp(depth, kMinRamBufferDepth, kMaxRamBufferDepth);
    // The clamped wish is kept apart from the queue's real capacity, so startPlayback can work the
    // capacity out again for the clip then loaded.
    impl_->ramBufferDepth = stored;
    impl_->frameQueue.setCapacity(impl_->queueCapacityFor(stored));
}

int VideoFilePlayer::Impl::queueCapacityFor(int depth) const {
    const int capacity = std::max(depth, kMinRamBufferDepth);
    // The live limit only ever lowers the result: a depth above kLiveSynthQueueCapacity is cut to
    // it, a smaller one stays.
    return currentClipIsLiveSource() ? std::min(capacity, kLiveSynthQueueCapacity) : capacity;
}

bool VideoFilePlayer::Impl::currentClipIsLiveSource() const {
    return isSynthClip && isLiveSynthKey(currentFilePathSnapshot());
}

int64_t VideoFilePlayer::Impl::totalFramesSnapshot() const {
    std::lock_guard lock(fileInfoMutex);
    return fileInfo.totalFrames;
}

}  // namespace orvelo::engine
