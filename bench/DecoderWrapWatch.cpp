#include "DecoderWrapWatch.h"

#include <algorithm>

namespace orvelo::engine::bench {

namespace {

// Fine against a frame interval of 17 to 42 ms, light enough to leave the run alone.
constexpr auto kPoll = std::chrono::milliseconds(1);
// Long enough for the frames queued before a wrap to run out if the wrap held the decoder.
constexpr auto kAfterWrap = std::chrono::seconds(1);

double millisecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

DecoderWrapWatch::DecoderWrapWatch(const PlaybackRun& run, const DecodedFrameQueue& queue)
    : run_(run), queue_(queue), thread_([this] { watch(); }) {}

DecoderWrapWatch::~DecoderWrapWatch() { finish(); }

DecoderWrapWatch::Report DecoderWrapWatch::finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return report_;
}

void DecoderWrapWatch::watch() {
    using Clock = std::chrono::steady_clock;
    int64_t position = run_.decoderPosition();
    auto lastQueued = Clock::now();
    auto lastWrap = lastQueued - kAfterWrap;
    double wrapMsTotal = 0;
    report_.lowestQueueLevel = queue_.capacity();
    report_.lowestQueueLevelAfterWrap = queue_.capacity();
    while (!stop_) {
        std::this_thread::sleep_for(kPoll);
        const auto now = Clock::now();
        const int level = queue_.size();
        report_.lowestQueueLevel = std::min(report_.lowestQueueLevel, level);
        if (now - lastWrap < kAfterWrap)
            report_.lowestQueueLevelAfterWrap = std::min(report_.lowestQueueLevelAfterWrap, level);
        const int64_t seen = run_.decoderPosition();
        if (seen == position) continue;
        const double gapMs = millisecondsBetween(lastQueued, now);
        if (seen < position) {
            // The decoder moved back: its reader is at IN again, the first frame not yet
            // queued. Until then it queued nothing: the wrap's cost.
            lastWrap = lastQueued;
            ++report_.wraps;
            wrapMsTotal += gapMs;
            report_.longestWrapMs = std::max(report_.longestWrapMs, gapMs);
            report_.meanWrapMs = wrapMsTotal / report_.wraps;
        } else {
            report_.longestFrameGapMs = std::max(report_.longestFrameGapMs, gapMs);
        }
        lastQueued = now;
        position = seen;
    }
}

}  // namespace orvelo::engine::bench
