/*
 * Plays one continually refreshed 1080p picture on a DeckLink device chosen by its persistent ID.
 * Starting opens the device and queues a fixed set of frames; from then on each completion refills
 * the returned frame from the shared picture and schedules it in the next slot, so playback feeds
 * itself. New pictures merely replace the shared one and reach the output as frames come round.
 * One mutex guards the picture, the running flag and the next slot's time. The object is reference
 * counted, and stopping gives up the owner's reference, so it must be the owner's last call.
 */
#include "engine/output/decklink/CountdownDeckLinkOutput.h"

#include <cstring>
#include <utility>

namespace orvelo::engine {

using devices::decklink::DeckLinkRef;
using devices::decklink::queryDeckLinkInterface;

namespace {

constexpr const char* kDriversMissing = "DeckLink drivers not installed";
constexpr const char* kDeviceMissing = "Selected DeckLink output not found";
constexpr const char* kNoOutput = "Device has no output capability";
constexpr const char* kEnableFailed =
    "EnableVideoOutput failed \u2014 connector busy or unsupported (is this sub-device free?)";
constexpr const char* kPlaybackFailed = "Could not start countdown playback on the device";

// -1 when the device does not tell its persistent ID.
int64_t persistentIdOf(IDeckLink* device) {
    const auto attributes = queryDeckLinkInterface<IDeckLinkAttributes>(device, IID_IDeckLinkAttributes);
    int64_t id = -1;
    if (!attributes || attributes->GetInt(BMDDeckLinkPersistentID, &id) != S_OK) return -1;
    return id;
}

// The first device with that persistent ID, in iterator order; empty without one.
DeckLinkRef<IDeckLink> findDevice(IDeckLinkIterator* iterator, int64_t persistentId) {
    DeckLinkRef<IDeckLink> device;
    while (iterator->Next(device.put()) == S_OK && device)
        if (persistentIdOf(device.get()) == persistentId) return device;
    return {};
}

}  // namespace

// Returns a playing output, or null with the reason in failure, which is left untouched on
// success. The caller ends a successful start with stop().
CountdownDeckLinkOutput* CountdownDeckLinkOutput::start(int64_t persistentId, bool use5994, std::string& failure) {
    DeckLinkRef<IDeckLink> device;
    {
        const DeckLinkRef<IDeckLinkIterator> iterator = devices::decklink::createDeckLinkIterator();
        if (!iterator) {
            failure = kDriversMissing;
            return nullptr;
        }
        device = findDevice(iterator.get(), persistentId);
    }
    if (!device) {
        failure = kDeviceMissing;
        return nullptr;
    }
    auto output = queryDeckLinkInterface<IDeckLinkOutput>(device.get(), IID_IDeckLinkOutput);
    if (!output) {
        failure = kNoOutput;
        return nullptr;
    }
    // The time scale has to agree with the mode passed to startPlayback below: 60000 with 59.94,
    // 30000 with 29.97.
    auto* made = new CountdownDeckLinkOutput(std::move(device), std::move(output), use5994 ? 60000 : 30000);
    if (!made->startPlayback(use5994 ? bmdModeHD1080p5994 : bmdModeHD1080p2997, failure)) {
        made->Release();
        return nullptr;
    }
    return made;
}

// The trailing parentheses zero the picture, so the frames queued during start carry zero bytes
// until updatePicture supplies something.
CountdownDeckLinkOutput::CountdownDeckLinkOutput(DeckLinkRef<IDeckLink> device, DeckLinkRef<IDeckLinkOutput> output,
                                                 BMDTimeScale timeScale)
    : device_(std::move(device)), output_(std::move(output)), timeScale_(timeScale),
      picture_(new uint8_t[kPictureBytes]()) {}

// On failure the device is already released when this returns, leaving the caller just its
// reference to drop.
bool CountdownDeckLinkOutput::startPlayback(BMDDisplayMode mode, std::string& failure) {
    output_->SetScheduledFrameCompletionCallback(this);
    if (output_->EnableVideoOutput(mode, bmdVideoOutputFlagDefault) != S_OK) {
        output_->SetScheduledFrameCompletionCallback(nullptr);
        device_.reset();
        output_.reset();
        failure = kEnableFailed;
        return false;
    }
    bool started = true;
    for (auto& frame : frames_) {
        if (output_->CreateVideoFrame(kWidth, kHeight, kRowBytes, bmdFormat8BitBGRA, bmdFrameFlagDefault,
                                      frame.put()) != S_OK ||
            !frame) {
            frame.reset();
            started = false;
            break;
        }
    }
    if (started) {
        // Held over the whole priming, so an early completion waits and cannot take a slot between
        // these frames. The flag is set first because completions are ignored without it.
        std::lock_guard lock(pictureMutex_);
        running_ = true;
        for (auto& frame : frames_) {
            if (fillAndScheduleLocked(frame.get()) != S_OK) {
                started = false;
                break;
            }
        }
        // Cleared before the lock goes, so frames already scheduled are not queued again when they
        // complete.
        if (!started) running_ = false;
    }
    if (started && output_->StartScheduledPlayback(0, timeScale_, 1.0) != S_OK) {
        std::lock_guard lock(pictureMutex_);
        running_ = false;
        started = false;
    }
    // Failed frame creation, scheduling and playback start share this cleanup and one message.
    if (!started) {
        releaseDevice();
        failure = kPlaybackFailed;
    }
    return started;
}

void CountdownDeckLinkOutput::stop() {
    {
        // The flag drops first, so frames flushed by the stop are not rescheduled. The lock ends
        // with this block, before the device call, leaving a completion that arrives meanwhile
        // free to take it and return.
        std::lock_guard lock(pictureMutex_);
        running_ = false;
    }
    output_->StopScheduledPlayback(0, nullptr, 0);
    releaseDevice();
    Release();
}

void CountdownDeckLinkOutput::releaseDevice() {
    // The callback goes before anything it could reach is released.
    output_->SetScheduledFrameCompletionCallback(nullptr);
    output_->DisableVideoOutput();
    for (auto& frame : frames_) frame.reset();
    output_.reset();
    device_.reset();
}

// The buffer must hold kPictureBytes. Copying under the lock keeps a completion from sending out a
// half-replaced picture; frames already scheduled keep the old one.
void CountdownDeckLinkOutput::updatePicture(const uint8_t* bgra) {
    std::lock_guard lock(pictureMutex_);
    std::memcpy(picture_.get(), bgra, kPictureBytes);
}

// The caller holds pictureMutex_, as both the picture and nextTime_ are used here.
HRESULT CountdownDeckLinkOutput::fillAndScheduleLocked(IDeckLinkMutableVideoFrame* frame) {
    // A frame whose bytes cannot be reached goes out with what it holds.
    void* bytes = nullptr;
    if (frame->GetBytes(&bytes) == S_OK && bytes != nullptr) std::memcpy(bytes, picture_.get(), kPictureBytes);
    const HRESULT scheduled = output_->ScheduleVideoFrame(frame, nextTime_, kFrameDuration, timeScale_);
    // Moves on even when scheduling failed, so the next frame takes the following slot and the
    // failed one stays empty.
    nextTime_ += kFrameDuration;
    return scheduled;
}

// Turns the callback's read-only frame back into the mutable one held here, by comparing
// addresses. A frame from elsewhere gives null and is not rescheduled.
IDeckLinkMutableVideoFrame* CountdownDeckLinkOutput::ownFrame(IDeckLinkVideoFrame* frame) const {
    for (const auto& own : frames_)
        if (own.get() != nullptr && static_cast<IDeckLinkVideoFrame*>(own.get()) == frame) return own.get();
    return nullptr;
}

HRESULT CountdownDeckLinkOutput::ScheduledFrameCompleted(IDeckLinkVideoFrame* completedFrame,
                                                         BMDOutputFrameCompletionResult) {
    // Whether the frame was shown, late, dropped or flushed, it goes back with the newest
    // picture; a scheduling failure leaves one frame fewer in flight and nothing to report.
    std::lock_guard lock(pictureMutex_);
    if (!running_) return S_OK;
    if (IDeckLinkMutableVideoFrame* frame = ownFrame(completedFrame)) fillAndScheduleLocked(frame);
    return S_OK;
}

HRESULT CountdownDeckLinkOutput::QueryInterface(REFIID, LPVOID* out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CountdownDeckLinkOutput::AddRef() { return ++references_; }

ULONG CountdownDeckLinkOutput::Release() {
    // Kept in a local because the member is gone once the object deletes itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

}  // namespace orvelo::engine
