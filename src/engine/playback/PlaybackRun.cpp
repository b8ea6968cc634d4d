/*
 * Starts, stops and joins the decoder and emit threads of a run. requestStop() only raises flags
 * that the thread bodies must look at; joinThreads() then waits for them to return.
 */
#include "engine/playback/PlaybackRun.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace orvelo::engine {

namespace {

constexpr int kMinBufferDepth = 2;
constexpr int kMaxBufferDepth = 256;
constexpr auto kDecoderExitPoll = std::chrono::milliseconds(2);

}  // namespace

void PlaybackRun::launch(std::function<void()> decoderBody, std::function<void()> emitBody) {
    // Cleared before the threads start, or the new bodies could see the last run's stop request.
    stopRequested_ = false;
    decoderStopRequested_ = false;
    decoderRunning_ = true;
    decoderThread_.start(std::move(decoderBody), PlaybackThreadRole::Decoder);
    emitThread_.start(std::move(emitBody), PlaybackThreadRole::Emit);
}

void PlaybackRun::requestStop() {
    stopRequested_ = true;
    decoderStopRequested_ = true;
}

bool PlaybackRun::awaitDecoderExit(std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Polled, so the wait can outlast `patience` by about one sleep.
    while (decoderThread_.active() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kDecoderExitPoll);
    return !decoderThread_.active();
}

void PlaybackRun::joinThreads() {
    decoderThread_.join();
    emitThread_.join();
}

int PlaybackRun::setBufferDepth(int depth) {
    // A depth of 1 becomes 2, and 300 becomes 256.
    const int kept = std::clamp(depth, kMinBufferDepth, kMaxBufferDepth);
    bufferDepth_ = kept;
    return kept;
}

}  // namespace orvelo::engine
