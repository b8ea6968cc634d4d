/*
 * Keeps, behind one mutex, a log per device of the frames, audio blocks and event lines it was
 * given, and serves it to tests through the exported C functions. The playback side adds a frame
 * when it is scheduled and uses the returned slot to fill in the result once it completes. Reads
 * return copies, so a test works on a snapshot without holding the lock. The hold flag goes the
 * other way: a test sets it and the playback reads it before each completion.
 */
#include "devices/decklink/simulated/SimulatedRecorder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace orvelo::devices::decklink::simulated {

namespace {

// Kept apart from the recorder and its mutex, so a reset leaves the installed reader in place.
std::atomic<OrveloSimulatedFrameNumberReader> gFrameNumberReader{nullptr};

template <typename Record>
size_t copyRecords(const std::vector<Record>& records, Record* out, size_t capacity) {
    // A null buffer or zero capacity just asks for the count. With 5 records and room for 3, the 3
    // oldest are copied and 5 is returned, which tells the caller to ask again with more room.
    if (out != nullptr && capacity > 0)
        std::memcpy(out, records.data(), std::min(capacity, records.size()) * sizeof(Record));
    return records.size();
}

}  // namespace

SimulatedRecorder& SimulatedRecorder::shared() {
    static SimulatedRecorder recorder;
    return recorder;
}

FrameRecordSlot SimulatedRecorder::addFrame(int32_t device, const OrveloSimDeckLinkFrame& frame) {
    std::lock_guard lock(mutex_);
    std::vector<OrveloSimDeckLinkFrame>& frames = devices_[device].frames;
    frames.push_back(frame);
    // The index is taken under the same lock as the push, so it is right even when several threads
    // add frames at once.
    return {generation_, frames.size() - 1};
}

void SimulatedRecorder::setResult(int32_t device, FrameRecordSlot slot, int32_t result) {
    std::lock_guard lock(mutex_);
    // A reset since addFrame has raised generation_. Without this check, an old slot with index 0
    // would write its result into the first frame recorded after the reset.
    if (slot.generation != generation_) return;
    std::vector<OrveloSimDeckLinkFrame>& frames = devices_[device].frames;
    if (slot.index < frames.size()) frames[slot.index].result = result;
}

void SimulatedRecorder::addAudio(int32_t device, const OrveloSimDeckLinkAudioBlock& block) {
    std::lock_guard lock(mutex_);
    devices_[device].audio.push_back(block);
}

void SimulatedRecorder::addEvent(int32_t device, const std::string& event) {
    std::lock_guard lock(mutex_);
    devices_[device].events += event + "\n";
}

void SimulatedRecorder::changeHeld(int32_t device, int32_t delta) {
    std::lock_guard lock(mutex_);
    devices_[device].held += delta;
}

void SimulatedRecorder::holdCompletions(int32_t device, bool hold) {
    std::lock_guard lock(mutex_);
    // Sets the flag and wakes nobody: the playback thread notices the change at its next tick or
    // delivery.
    devices_[device].completionsHeld = hold;
}

void SimulatedRecorder::reset() {
    std::lock_guard lock(mutex_);
    ++generation_;
    // What is still held stays counted: those frames are released later.
    for (auto& [device, record] : devices_) {
        record.frames.clear();
        record.audio.clear();
        record.events.clear();
        record.completionsHeld = false;
    }
}

std::vector<OrveloSimDeckLinkFrame> SimulatedRecorder::frames(int32_t device) const {
    std::lock_guard lock(mutex_);
    // Looks up with find rather than operator[], so asking about an unknown device adds no entry.
    const auto found = devices_.find(device);
    return found == devices_.end() ? std::vector<OrveloSimDeckLinkFrame>{} : found->second.frames;
}

std::vector<OrveloSimDeckLinkAudioBlock> SimulatedRecorder::audioBlocks(int32_t device) const {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(device);
    return found == devices_.end() ? std::vector<OrveloSimDeckLinkAudioBlock>{} : found->second.audio;
}

std::string SimulatedRecorder::events(int32_t device) const {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(device);
    return found == devices_.end() ? std::string{} : found->second.events;
}

int32_t SimulatedRecorder::held(int32_t device) const {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(device);
    return found == devices_.end() ? 0 : found->second.held;
}

bool SimulatedRecorder::completionsHeld(int32_t device) const {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(device);
    return found != devices_.end() && found->second.completionsHeld;
}

OrveloSimulatedFrameNumberReader simulatedFrameNumberReader() { return gFrameNumberReader.load(); }

}  // namespace orvelo::devices::decklink::simulated

using orvelo::devices::decklink::simulated::SimulatedRecorder;

extern "C" {

__attribute__((visibility("default"))) void OrveloSimulatedDeckLinkReset(void) { SimulatedRecorder::shared().reset(); }

__attribute__((visibility("default"))) void OrveloSimulatedDeckLinkSetFrameNumberReader(
    OrveloSimulatedFrameNumberReader reader) {
    orvelo::devices::decklink::simulated::gFrameNumberReader.store(reader);
}

__attribute__((visibility("default"))) size_t OrveloSimulatedDeckLinkFrames(int32_t device, OrveloSimDeckLinkFrame* out,
                                                                            size_t capacity) {
    return orvelo::devices::decklink::simulated::copyRecords(SimulatedRecorder::shared().frames(device), out, capacity);
}

__attribute__((visibility("default"))) size_t OrveloSimulatedDeckLinkAudioBlocks(int32_t device,
                                                                                 OrveloSimDeckLinkAudioBlock* out,
                                                                                 size_t capacity) {
    return orvelo::devices::decklink::simulated::copyRecords(SimulatedRecorder::shared().audioBlocks(device), out,
                                                             capacity);
}

__attribute__((visibility("default"))) size_t OrveloSimulatedDeckLinkEvents(int32_t device, char* out,
                                                                            size_t capacity) {
    const std::string events = SimulatedRecorder::shared().events(device);
    if (out != nullptr && capacity > 0) {
        // One byte is kept for the terminating zero. For a text of 20 bytes and a capacity of 8, 7
        // bytes are copied, a zero follows, and the function returns 21.
        const size_t copied = std::min(capacity - 1, events.size());
        std::memcpy(out, events.data(), copied);
        out[copied] = '\0';
    }
    return events.size() + 1;
}

__attribute__((visibility("default"))) int32_t OrveloSimulatedDeckLinkFramesHeld(int32_t device) {
    return SimulatedRecorder::shared().held(device);
}

__attribute__((visibility("default"))) void OrveloSimulatedDeckLinkHoldCompletions(int32_t device, int32_t hold) {
    SimulatedRecorder::shared().holdCompletions(device, hold != 0);
}

}  // extern "C"
