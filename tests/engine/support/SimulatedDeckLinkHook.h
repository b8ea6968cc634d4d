#pragma once

// What the simulated DeckLink library recorded, read through the C functions it exports
// for tests; the library is the one the DeckLink loader opened (ORVELO_DECKLINK_LIBRARY).

#include <cstdint>
#include <string>
#include <vector>

#include "devices/decklink/simulated/SimulatedDeckLinkTestHook.h"

namespace orvelo::engine::test {

// The checksum the simulated device records for a frame of these bytes.
uint64_t simulatedFrameChecksum(const uint8_t* bytes, size_t count);

class SimulatedDeckLinkHook {
public:
    // Opens the library at `path` (the same handle the loader gets) and finds the hook.
    explicit SimulatedDeckLinkHook(const char* path);
    ~SimulatedDeckLinkHook();
    SimulatedDeckLinkHook(const SimulatedDeckLinkHook&) = delete;
    SimulatedDeckLinkHook& operator=(const SimulatedDeckLinkHook&) = delete;

    bool loaded() const { return reset_ != nullptr; }
    void reset() const { reset_(); }
    // Frames are read for the test clips' frame band.
    void readFrameBands() const;
    // Frames are read by `reader` instead.
    void readFramesWith(OrveloSimulatedFrameNumberReader reader) const { setReader_(reader); }
    std::vector<OrveloSimDeckLinkFrame> frames(int32_t device = 0) const;
    std::vector<OrveloSimDeckLinkAudioBlock> audioBlocks(int32_t device = 0) const;
    // The device's event lines.
    std::vector<std::string> events(int32_t device = 0) const;
    int32_t framesHeld(int32_t device = 0) const { return framesHeld_(device); }
    // Keeps the device's completions back until released (a device that stops taking frames).
    void holdCompletions(bool hold, int32_t device = 0) const { holdCompletions_(device, hold ? 1 : 0); }
    long liveObjects() const { return liveObjects_(); }

private:
    void* library_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkReset) reset_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkSetFrameNumberReader) setReader_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkFrames) frames_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkAudioBlocks) audio_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkEvents) events_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkFramesHeld) framesHeld_ = nullptr;
    decltype(&OrveloSimulatedDeckLinkHoldCompletions) holdCompletions_ = nullptr;
    long (*liveObjects_)() = nullptr;
};

}  // namespace orvelo::engine::test
