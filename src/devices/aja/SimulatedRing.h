#pragma once

// The AutoCirculate ring of one simulated channel: frames queue in the ring's card
// frames and the card shows one at each vertical interrupt. A vertical interrupt with
// nothing new to show, once frames have started to flow, is a dropped frame.

#include <cstdint>

#include "devices/aja/AjaAutoCirculate.h"

namespace orvelo::devices::aja {

class SimulatedRing {
public:
    // Frames of the card's memory a ring can use.
    static constexpr int32_t kCardFrames = 128;

    // withTimecode: the frames carry the RP188 and LTC values their transfers give.
    bool initForOutput(int32_t startFrame, int32_t endFrame, bool withTimecode, uint64_t verticalInterrupt);
    bool start(uint64_t verticalInterrupt);
    void stop();
    void flush(bool clearDropCount);
    // Shows what was due up to this vertical interrupt.
    void advanceTo(uint64_t verticalInterrupt);
    // The card frame a transfer fills now; -1 when the ring is full or not set up.
    int32_t queueFrame(uint64_t verticalInterrupt);

    AjaAutoCirculateStatus status() const;
    bool isSetUp() const { return state_ != AjaAutoCirculateState::Disabled; }
    uint64_t transfersSinceInit() const { return transfers_; }
    bool carriesTimecode() const { return withTimecode_; }

private:
    int32_t size() const { return endFrame_ - startFrame_ + 1; }
    int32_t cardFrameAt(uint64_t position) const { return startFrame_ + int32_t(position % uint64_t(size())); }

    AjaAutoCirculateState state_ = AjaAutoCirculateState::Disabled;
    int32_t startFrame_ = 0;
    int32_t endFrame_ = 0;
    bool withTimecode_ = false;
    // Ring positions count up forever; the card frame is the position modulo the size.
    uint64_t nextWrite_ = 0;
    uint64_t nextShow_ = 0;
    int32_t activeFrame_ = -1;
    uint64_t lastInterrupt_ = 0;
    bool flowing_ = false;
    uint64_t processed_ = 0;
    uint64_t dropped_ = 0;
    uint64_t transfers_ = 0;
};

}  // namespace orvelo::devices::aja
