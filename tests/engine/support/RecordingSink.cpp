/*
 * Stands in for an output device: calls from the engine go into a shared log that can outlive the
 * sink, and the answers come from the options and a few settable fields. Timecodes set ahead of a
 * write stay pending until writeFrame() moves them into its record. The log's mutex guards the
 * records, the last error, the format and the pending timecodes; waitMutex_ guards the frame
 * waits, so a blocked wait does not hold up logging. The two are never held together.
 */
#include "RecordingSink.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "FrameBand.h"
#include "engine/base/EngineClock.h"
#include "engine/base/PixelBuffer.h"
#include "engine/playback/PlayerParts.h"
#include "engine/playback/VideoFilePlayer.h"

namespace orvelo::engine::test {

// Returns a copy made under the lock, so a test can go through it while the engine keeps writing.
std::vector<RecordedFrame> RecordingSinkLog::framesSnapshot() {
    std::lock_guard lock(mutex);
    return frames;
}

RecordingSink::RecordingSink(RecordingSinkOptions options, std::shared_ptr<RecordingSinkLog> log)
    : options_(options), log_(std::move(log)), bufferLevel_(options.bufferLevel),
      bufferCapacity_(options.bufferCapacity), present_(options.present) {}

RecordingSink::~RecordingSink() {
    std::lock_guard lock(log_->mutex);
    log_->destroyed = true;
}

void RecordingSink::holdWaits(bool held) {
    std::lock_guard lock(waitMutex_);
    waitsHeld_ = held;
    // Only a release has to wake waiters. A hold applies to waits that have yet to pass the first
    // check, not to one already timing its slot.
    if (!held) waitReleased_.notify_all();
}

void RecordingSink::setBuffer(int32_t level, int32_t capacity) {
    bufferLevel_ = level;
    bufferCapacity_ = capacity;
}

bool RecordingSink::pacesByFrameQueue() const {
    return options_.kind == kSinkKindAJA || options_.kind == kSinkKindDeckLink;
}

bool RecordingSink::initialize() {
    // Called before the log is locked, so the callback can read the log or block without a
    // deadlock.
    if (options_.whileOpeningOrClosing) options_.whileOpeningOrClosing();
    std::lock_guard lock(log_->mutex);
    ++log_->initializeCalls;
    lastError_ = options_.initializeError;
    ready_ = lastError_.empty();
    return ready_;
}

void RecordingSink::shutdown() {
    if (options_.whileOpeningOrClosing) options_.whileOpeningOrClosing();
    std::lock_guard lock(log_->mutex);
    ++log_->shutdownCalls;
    ready_ = false;
}

bool RecordingSink::isReady() const {
    std::lock_guard lock(log_->mutex);
    return ready_;
}

bool RecordingSink::configure(const VideoFormatSpec& spec) {
    std::lock_guard lock(log_->mutex);
    // Refused formats are logged too, but they leave spec_ unchanged.
    log_->configured.push_back(spec);
    if (options_.maxWidth > 0 && spec.width > options_.maxWidth) {
        lastError_ = "Output format " + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
                     " is not supported by this card.";
        return false;
    }
    spec_ = spec;
    return true;
}

std::string RecordingSink::lastError() const {
    std::lock_guard lock(log_->mutex);
    return lastError_;
}

VideoFormatSpec RecordingSink::currentSpec() const {
    std::lock_guard lock(log_->mutex);
    return spec_;
}

void RecordingSink::waitForNextFrameTime() {
    {
        std::lock_guard count(log_->mutex);
        ++log_->waitCalls;
    }
    std::unique_lock lock(waitMutex_);
    // Comparing with the count at entry lets one abort release every wait in progress, while a
    // wait that starts later blocks as usual. A flag would need someone to reset it.
    const uint64_t abortsAtStart = waitAborts_;
    waitReleased_.wait(lock, [&] { return !waitsHeld_ || waitAborts_ != abortsAtStart; });
    if (options_.waitRate <= 0 || waitAborts_ != abortsAtStart) return;
    const auto periodNs = int64_t(1e9 / options_.waitRate);
    const int64_t now = engineClockNs();
    // Slots advance by one period, or restart from now when the caller is behind. At rate 50 the
    // period is 20 ms: after a slot at 100 ms, a call at 105 waits until 120, while a call at 130
    // returns at once and makes 130 the new slot.
    nextSlotNs_ = std::max(nextSlotNs_ + periodNs, now);
    waitReleased_.wait_for(lock, std::chrono::nanoseconds(nextSlotNs_ - now),
                           [&] { return waitAborts_ != abortsAtStart; });
}

void RecordingSink::abortWaits() {
    {
        std::lock_guard lock(waitMutex_);
        ++waitAborts_;
        waitReleased_.notify_all();
    }
    std::lock_guard lock(log_->mutex);
    ++log_->abortCalls;
}

void notePicture(RecordedFrame& frame, const PixelBuffer* picture, bool keep) {
    if (picture == nullptr) return;
    frame.pixelFormat = picture->pixelFormat();
    frame.width = picture->width();
    frame.height = picture->height();
    frame.frameNumber = readFrameBand(*picture);
    // The sink is handed the picture for the write only; a kept one takes a reference.
    if (keep) frame.picture = RetainedPixelBuffer::retaining(const_cast<PixelBuffer*>(picture));
}

bool RecordingSink::writeFrame(const PixelBuffer* picture, const uint8_t* audio, size_t audioBytes) {
    RecordedFrame frame;
    // Time and silence are taken before locking, so that waiting for the mutex does not shift the
    // timestamp and the byte scan does not block other callers.
    frame.writtenNs = engineClockNs();
    frame.audioBytes = audioBytes;
    if (audio != nullptr) frame.audioSilent = std::all_of(audio, audio + audioBytes, [](uint8_t b) { return b == 0; });
    std::lock_guard lock(log_->mutex);
    notePicture(frame, picture, log_->keepPictures);
    // Runs with the log's mutex held, so the callback must not lock the log or call sink methods
    // that do: the mutex is not recursive.
    if (log_->reportedFrame) frame.reportedFrame = log_->reportedFrame();
    if (log_->keepAudio && audio != nullptr) {
        // Whole 32-bit values only: 10 bytes give 2, and the rest is not kept.
        frame.audio.resize(audioBytes / sizeof(int32_t));
        std::memcpy(frame.audio.data(), audio, frame.audio.size() * sizeof(int32_t));
    }
    // The exchange leaves an unset timecode behind, so a frame with no timecode call of its own
    // records set = false and not the previous frame's value.
    frame.timecode = std::exchange(nextTimecode_, RecordedTimecode{});
    frame.analogLtc = std::exchange(nextAnalogLtc_, RecordedTimecode{});
    log_->frames.push_back(frame);
    return true;
}

void RecordingSink::setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame) {
    std::lock_guard lock(log_->mutex);
    nextTimecode_ = RecordedTimecode{hours, minutes, seconds, frames, dropFrame, true};
}

void RecordingSink::setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame) {
    std::lock_guard lock(log_->mutex);
    nextAnalogLtc_ = RecordedTimecode{hours, minutes, seconds, frames, dropFrame, true};
}

void RecordingSink::setKeying(bool enabled, bool external) {
    std::lock_guard lock(log_->mutex);
    log_->keyingEnabled = enabled;
    log_->keyingExternal = external;
}

void RecordingSink::clearHoldImage() {
    std::lock_guard lock(log_->mutex);
    ++log_->holdImageClears;
}

void RecordingSink::setExtraVideoLatencyMs(int ms) {
    std::lock_guard lock(log_->mutex);
    log_->extraVideoLatenciesMs.push_back(ms);
}

void RecordingSink::setIdleContent(DeviceIdleKind kind, const std::string& text) {
    std::lock_guard lock(log_->mutex);
    log_->idleKind = kind;
    log_->idleText = text;
}

void RecordingSink::setIdleImagePath(const std::string& path) {
    std::lock_guard lock(log_->mutex);
    log_->idleImagePath = path;
}

bool RecordingSink::writeIdleFrame() {
    std::lock_guard lock(log_->mutex);
    ++log_->idleFramesWritten;
    return true;
}

uint64_t RecordingSink::totalFramesWritten() const {
    std::lock_guard lock(log_->mutex);
    // Counts the logged frames, so idle frames are left out and a test that empties the list
    // restarts the count.
    return log_->frames.size();
}

std::shared_ptr<RecordingSinkLog> attachRecordingSink(VideoFilePlayer& player, RecordingSinkOptions options) {
    auto sink = std::make_unique<RecordingSink>(options);
    // Fetched before the sink is moved into the player. The result of initialize() is not looked
    // at, so a sink told to fail is installed too, just not ready.
    std::shared_ptr<RecordingSinkLog> log = sink->log();
    sink->initialize();
    player.parts().sink.install(std::move(sink));
    return log;
}

}  // namespace orvelo::engine::test
