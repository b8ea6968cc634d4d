// The DeckLink sink's bring-up: finding and opening the device, giving it back, and what
// it tells of itself (presence, reference, measured output).

#include "engine/output/decklink/BMDDeviceSink.h"

#include <algorithm>

#include "devices/decklink/DeckLinkApiLoader.h"
#include "engine/output/decklink/BMDDeviceSinkImpl.h"
#include "log/Log.h"

namespace orvelo::engine {

using devices::decklink::DeckLinkRef;
using devices::decklink::queryDeckLinkInterface;

namespace {

constexpr const char* kFrameworkMissing = "DeckLink framework not installed \u2014 run Desktop Video installer";

// A failed query counts as false, so a device that can't answer is treated as lacking the feature.
bool readFlag(IDeckLinkAttributes* attributes, BMDDeckLinkAttributeID id) {
    bool value = false;
    return attributes->GetFlag(id, &value) == S_OK && value;
}

}  // namespace

BMDDeviceSink::BMDDeviceSink(int32_t deviceIndex) : impl_(std::make_unique<BMDDeviceSinkImpl>(deviceIndex)) {}

// shutdown() returns at once when no initialize() succeeded or the device was already given back,
// so destruction is fine in either state.
BMDDeviceSink::~BMDDeviceSink() {
    shutdown();
    impl_.reset();
}

// Opens the device in steps that each end in fail() when they can't go on. `initialized` is set
// only at the end, so after a failure a later call starts the search again. Once it is set,
// `output` is non-null until shutdown(), which stopPlayback() relies on. A repeated call keeps the
// open device and only clears the last error.
bool BMDDeviceSink::initialize() {
    BMDDeviceSinkImpl& s = *impl_;
    if (s.initialized) {
        s.lastError.clear();
        return true;
    }
    const auto fail = [&](std::string error) {
        s.lastError = std::move(error);
        log::error("BMD-SINK", s.lastError);
        return false;
    };
    const devices::decklink::DeckLinkApi& api = devices::decklink::deckLinkApi();
    DeckLinkRef<IDeckLinkIterator> iterator;
    // A null factory leaves the iterator empty, so an absent framework and a factory that returns
    // nothing end in the same error.
    if (api.iteratorFactory != nullptr) iterator.reset(api.iteratorFactory());
    if (!iterator) return fail(kFrameworkMissing);

    DeckLinkRef<IDeckLink> candidate;
    // The iterator can only walk forward, so the devices before the wanted one are stepped over:
    // index 2 passes 0 and 1 and keeps the third. When the list ends first, or the index is
    // negative, deckLink stays empty and the check below reports it.
    for (int32_t index = 0; iterator->Next(candidate.put()) == S_OK && candidate; ++index) {
        if (index != s.deviceIndex) continue;
        s.deckLink = std::move(candidate);
        break;
    }
    iterator.reset();
    if (!s.deckLink) return fail(log::format("No DeckLink device at index %d", s.deviceIndex));

    s.output = queryDeckLinkInterface<IDeckLinkOutput>(s.deckLink.get(), IID_IDeckLinkOutput);
    if (!s.output) {
        // Given back here because shutdown() does nothing while `initialized` is false.
        s.deckLink.reset();
        return fail("DeckLink device has no output capability");
    }
    // Optional: without this interface isDevicePhysicallyPresent() falls back to the reference
    // status.
    s.status = queryDeckLinkInterface<IDeckLinkStatus>(s.deckLink.get(), IID_IDeckLinkStatus);
    // Also optional: without it both keying flags keep their values, false on a new sink, and
    // configure() then never turns keying on.
    if (const auto attributes =
            queryDeckLinkInterface<IDeckLinkAttributes>(s.deckLink.get(), IID_IDeckLinkAttributes)) {
        s.supportsInternalKeying = readFlag(attributes.get(), BMDDeckLinkSupportsInternalKeying);
        s.supportsExternalKeying = readFlag(attributes.get(), BMDDeckLinkSupportsExternalKeying);
        log::line("BMD-SINK", log::format("Keying support: internal=%d external=%d", int(s.supportsInternalKeying),
                                          int(s.supportsExternalKeying)));
    }
    const char* model = nullptr;
    // The name is only logged, so a failed query just leaves it empty.
    std::string modelName = devices::decklink::takeDeckLinkString(s.deckLink->GetModelName(&model), model).value_or("");
    if (modelName.size() > 255) modelName.resize(255);
    log::line("BMD-SINK", log::format("Initialized device: %s (index %d)", modelName.c_str(), s.deviceIndex));
    s.initialized = true;
    s.lastError.clear();
    return true;
}

// Undoes initialize() in an order that matters: playback stops while the output still exists, then
// the interfaces go, then the device they came from. The impl object stays, so initialize() may be
// called again.
void BMDDeviceSink::shutdown() {
    BMDDeviceSinkImpl& s = *impl_;
    if (!s.initialized) return;
    s.stopPlayback();
    // The output goes first: releasing it ends the device's completion thread, so no
    // callback reaches this sink afterwards.
    if (s.output) s.output->SetScheduledFrameCompletionCallback(nullptr);
    s.output.reset();
    s.status.reset();
    s.deckLink.reset();
    s.initialized = false;
    log::line("BMD-SINK", "Shutdown complete");
}

// Configured but stalled is not ready. Before configure() succeeds both this and isStalled() are
// false; afterwards the stall watch decides between them.
bool BMDDeviceSink::isReady() const { return impl_->initialized && impl_->configured.load() && !impl_->stalled(); }

bool BMDDeviceSink::isStalled() const { return impl_->initialized && impl_->configured.load() && impl_->stalled(); }

// The stall text takes precedence without overwriting the stored error, so it goes away by itself
// once the stall ends.
std::string BMDDeviceSink::lastError() const {
    return isStalled() ? BMDDeviceSinkImpl::stalledText() : impl_->lastError;
}

VideoFormatSpec BMDDeviceSink::currentSpec() const { return {impl_->width, impl_->height, impl_->fps, impl_->keyFill}; }

bool BMDDeviceSink::isDevicePhysicallyPresent() const {
    const BMDDeviceSinkImpl& s = *impl_;
    if (!s.output || !s.initialized) return false;
    if (s.status) {
        int64_t busy = 0;
        // Only the success of the query counts, not the busy value: a device in use is still
        // present.
        return s.status->GetInt(bmdDeckLinkStatusBusy, &busy) == S_OK;
    }
    BMDReferenceStatus reference = 0;
    return s.output->GetReferenceStatus(&reference) == S_OK;
}

std::string BMDDeviceSink::genlockStatus() const {
    BMDReferenceStatus reference = 0;
    if (!impl_->output || impl_->output->GetReferenceStatus(&reference) != S_OK) return "\u2014";
    // Tested before the lock bit, since a device without a reference input would otherwise read as
    // "Unlocked".
    if (reference & bmdReferenceNotSupportedByHardware) return "No ref input";
    return (reference & bmdReferenceLocked) ? "Locked" : "Unlocked";
}

// Only stored; configure() hands it to the device through applyLinkAndConnector(), where 0 means
// no choice.
void BMDDeviceSink::setOutputConnector(int64_t connector) { impl_->outputConnector = connector; }

bool BMDDeviceSink::supportsKeying(bool external) const {
    return external ? impl_->supportsExternalKeying : impl_->supportsInternalKeying;
}

// Only stored; configure() combines it with the spec's keyFill and with what the device supports.
void BMDDeviceSink::setKeying(bool enabled, bool external) {
    impl_->keyingEnabled = enabled;
    impl_->keyingExternal = external;
}

uint32_t BMDDeviceSink::samplesPerVideoFrame(uint64_t frameIndex) const {
    // At 30000/1001 fps a frame lasts 1601.6 samples, which no single whole number fits, but five
    // frames make exactly 8008; hence the cycle of five, in which frame 7 uses entry 2. The clamp
    // keeps a negative entry from turning into a huge unsigned count.
    return uint32_t(std::max(impl_->audioCadence[frameIndex % 5], 0));
}

void BMDDeviceSink::setSDITimecodeEmbedEnabled(bool enabled) { impl_->sdiTimecodeEnabled = enabled; }
bool BMDDeviceSink::isSDITimecodeEmbedEnabled() const { return impl_->sdiTimecodeEnabled; }

void BMDDeviceSink::setNextFrameTimecode(int hours, int minutes, int seconds, int frames, bool dropFrame) {
    // The lock makes the five fields change together, so a reader holding it never sees parts of
    // two timecodes.
    std::lock_guard lock(impl_->timecodeMutex);
    impl_->vitcTimecode = {hours, minutes, seconds, frames, dropFrame};
}

void BMDDeviceSink::setNextFrameAnalogLTC(int hours, int minutes, int seconds, int frames, bool dropFrame) {
    std::lock_guard lock(impl_->timecodeMutex);
    impl_->ltcTimecode = {hours, minutes, seconds, frames, dropFrame};
}

double BMDDeviceSink::observedFPS() const { return impl_->observedFPS.load(); }
double BMDDeviceSink::observedSmoothness() const { return impl_->observedSmoothness.load(); }
uint64_t BMDDeviceSink::totalFramesWritten() const { return impl_->framesWritten.load(); }
int32_t BMDDeviceSink::deviceBufferLevel() const { return impl_->framesInFlight.load(); }
int32_t BMDDeviceSink::deviceBufferCapacity() const { return BMDDeviceSinkImpl::kPoolFrames; }

// Counts from the baseline: 12 repeated slots with a baseline of 10 give 2. A baseline above the
// count gives 0 rather than wrapping around. While suppression is armed the answer is 0, though
// the counters themselves go on.
uint64_t BMDDeviceSink::framesDropped() const {
    if (impl_->dropReportSuppress.load() > 0) return 0;
    const uint64_t dropped = impl_->slotsRepeated();
    const uint64_t baseline = impl_->dropBaseline.load();
    return dropped > baseline ? dropped - baseline : 0;
}

// Moves the baseline instead of zeroing the two counters behind slotsRepeated(), so no count
// arriving meanwhile is overwritten.
void BMDDeviceSink::resetDropBaseline() { impl_->dropBaseline = impl_->slotsRepeated(); }
void BMDDeviceSink::suppressDropReportingForFrames(int n) { impl_->dropReportSuppress = std::max(n, 0); }

void BMDDeviceSink::armFpsWarmupFrames(int n) {
    impl_->fpsWarmupFrames = std::max(n, 0);
    // The published rate drops to 0 at once, while the running averages are left for the callback
    // thread to restart.
    impl_->observedFPS = 0;
    impl_->measurementResetPending = true;
}

}  // namespace orvelo::engine
