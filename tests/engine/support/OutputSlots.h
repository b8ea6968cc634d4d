#pragma once

// How the frames of one play met the frame slots of a simulated device, read from what
// the device itself recorded, so that the answer is on the device's clock and not the
// test's: a slot that showed the previous picture again because the next one was not
// there in time is a repeat.
// The AJA card shows one queued frame at each vertical interrupt, never before the
// interrupt after the frame's transfer; the DeckLink device shows each frame at the
// display time it was scheduled for, and reports it late or dropped when it missed it.

#include <cstdint>
#include <string>
#include <vector>

#include "devices/aja/TransferRecord.h"
#include "devices/decklink/simulated/SimulatedDeckLinkTestHook.h"

namespace orvelo::engine::test {

struct OutputSlots {
    // Played frames looked at.
    int frames = 0;
    // Slots that showed the picture before again while the next one was due.
    int64_t repeatedSlots = 0;
    // Frames that reached their slot late: after a repeat, or reported late or dropped.
    int lateFrames = 0;
    // The first fault in words; empty when none.
    std::string firstFault;

    bool clean() const { return repeatedSlots == 0 && lateFrames == 0; }
};

// `played`: the transfers of the play in order, the first one made onto an empty ring.
// Those before `judgedFrom` only place the later ones in the ring's queue: the slots lost
// before they are shown are not looked at.
OutputSlots ajaOutputSlots(const std::vector<devices::aja::TransferRecord>& played, size_t judgedFrom = 0);
// `played`: the frames the play scheduled, in order.
OutputSlots deckLinkOutputSlots(const std::vector<OrveloSimDeckLinkFrame>& played);

}  // namespace orvelo::engine::test
