#pragma once

// Everything the simulated devices were told, kept per device (its place in the
// configuration file) for the test hook to read. One per library; every call may come
// from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "devices/decklink/simulated/SimulatedDeckLinkTestHook.h"

namespace orvelo::devices::decklink::simulated {

// Where a frame's record is, so that its completion finds it; a reset in between makes it stale.
struct FrameRecordSlot {
    uint64_t generation = 0;
    size_t index = 0;
};

class SimulatedRecorder {
public:
    static SimulatedRecorder& shared();

    FrameRecordSlot addFrame(int32_t device, const OrveloSimDeckLinkFrame& frame);
    void setResult(int32_t device, FrameRecordSlot slot, int32_t result);
    void addAudio(int32_t device, const OrveloSimDeckLinkAudioBlock& block);
    void addEvent(int32_t device, const std::string& event);
    void changeHeld(int32_t device, int32_t delta);
    void holdCompletions(int32_t device, bool hold);
    void reset();

    std::vector<OrveloSimDeckLinkFrame> frames(int32_t device) const;
    std::vector<OrveloSimDeckLinkAudioBlock> audioBlocks(int32_t device) const;
    std::string events(int32_t device) const;
    int32_t held(int32_t device) const;
    bool completionsHeld(int32_t device) const;

private:
    struct DeviceRecord {
        std::vector<OrveloSimDeckLinkFrame> frames;
        std::vector<OrveloSimDeckLinkAudioBlock> audio;
        std::string events;
        int32_t held = 0;
        bool completionsHeld = false;
    };

    mutable std::mutex mutex_;
    uint64_t generation_ = 1;
    std::map<int32_t, DeviceRecord> devices_;
};

// The reader a test installed; null without one.
OrveloSimulatedFrameNumberReader simulatedFrameNumberReader();

}  // namespace orvelo::devices::decklink::simulated
