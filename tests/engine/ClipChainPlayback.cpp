/*
 * Records what a player puts out and lets a test thread wait for the end of each clip. The
 * player's callback raises a process-wide count under a mutex and wakes the waiter, which compares
 * that count with the number of ends it has already waited for. Construction sets the count back
 * to zero, so one playback must be gone before the next is made.
 */
#include "ClipChainPlayback.h"

#include <condition_variable>
#include <mutex>

#include "engine/playback/PlayerParts.h"

namespace orvelo::engine::test {

namespace {

// The ended callback has no context: one report count per test process.
struct EndedReports {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
};
EndedReports gEnded;

void reportEnded() {
    std::lock_guard lock(gEnded.mutex);
    ++gEnded.count;
    gEnded.arrived.notify_all();
}

}  // namespace

ClipChainPlayback::ClipChainPlayback(double fps, bool keepPictures) {
    {
        std::lock_guard lock(gEnded.mutex);
        gEnded.count = 0;
    }
    frames->keepPictures = keepPictures;
    player.parts().sink.installOpened(std::make_unique<RecordingPreviewSink>(fps, frames));
    player.setVideoEndedCallback(reportEnded);
}

ClipChainPlayback::~ClipChainPlayback() { player.setVideoEndedCallback(nullptr); }

bool ClipChainPlayback::waitForEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(gEnded.mutex);
    // Each call takes the next report, even if it times out: the first needs a count above 0, the
    // second above 1. A report that came before the call still counts.
    const int seen = endsSeen_++;
    return gEnded.arrived.wait_for(lock, limit, [&] { return gEnded.count > seen; });
}

std::vector<int64_t> ClipChainPlayback::numbers() {
    std::vector<int64_t> numbers;
    for (const RecordedFrame& frame : frames->framesSnapshot()) numbers.push_back(frame.frameNumber);
    return numbers;
}

std::vector<int64_t> frameRange(int64_t from, int64_t to) {
    std::vector<int64_t> numbers;
    for (int64_t n = from; n < to; ++n) numbers.push_back(n);
    return numbers;
}

void append(std::vector<int64_t>& to, const std::vector<int64_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace orvelo::engine::test
