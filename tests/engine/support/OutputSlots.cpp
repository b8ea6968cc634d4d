/*
 * Turns a device's record of a play into counts of frames, repeated slots and late frames, with a
 * text for the first fault. The AJA side works out when each transfer was shown from its interrupt
 * number; the DeckLink side compares each frame's display time with the end of the one before and
 * adds the reported result. Both need the records in play order.
 */
#include "OutputSlots.h"

#include <algorithm>

#include <DeckLinkAPI.h>

#include "log/Log.h"

namespace orvelo::engine::test {

OutputSlots ajaOutputSlots(const std::vector<devices::aja::TransferRecord>& played, size_t judgedFrom) {
    OutputSlots slots;
    uint64_t previousShown = 0;
    for (size_t index = 0; index < played.size(); ++index) {
        const devices::aja::TransferRecord& record = played[index];
        // Queued frames leave one per interrupt, each at the earliest on the interrupt after its transfer.
        const uint64_t earliest = record.verticalInterrupt + 1;
        // Transfers at interrupts 10, 10 and 14 are shown at 11, 12 and 15, so the third comes
        // after 2 repeated slots. The max keeps shown above previousShown, so the unsigned
        // subtraction below cannot wrap.
        const uint64_t shown = index == 0 ? earliest : std::max(earliest, previousShown + 1);
        const uint64_t repeated = index == 0 ? 0 : shown - previousShown - 1;
        previousShown = shown;
        if (index < judgedFrom) continue;
        if (repeated > 0) {
            slots.repeatedSlots += int64_t(repeated);
            ++slots.lateFrames;
            if (slots.firstFault.empty())
                slots.firstFault = log::format(
                    "played transfer %zu (frame %lld) reached the card at interrupt %llu, "
                    "%llu after its slot",
                    index, static_cast<long long>(record.frameNumber),
                    static_cast<unsigned long long>(record.verticalInterrupt),
                    static_cast<unsigned long long>(repeated));
        }
        ++slots.frames;
    }
    return slots;
}

OutputSlots deckLinkOutputSlots(const std::vector<OrveloSimDeckLinkFrame>& played) {
    OutputSlots slots;
    for (size_t index = 0; index < played.size(); ++index) {
        const OrveloSimDeckLinkFrame& frame = played[index];
        const bool missed = frame.result == bmdOutputFrameDisplayedLate || frame.result == bmdOutputFrameDropped;
        int64_t gap = 0;
        if (index > 0 && frame.duration > 0) {
            const OrveloSimDeckLinkFrame& before = played[index - 1];
            // Whole durations left empty before this frame: with durations of 1000, display times
            // 0 and 3000 give 2. Less than one duration rounds to 0.
            gap = (frame.displayTime - before.displayTime - before.duration) / frame.duration;
        }
        if (missed || gap != 0) {
            // An overlap gives a negative gap, which adds no repeated slot but still counts as a
            // late frame.
            slots.repeatedSlots += std::max<int64_t>(gap, 0) + (missed ? 1 : 0);
            ++slots.lateFrames;
            if (slots.firstFault.empty())
                slots.firstFault =
                    log::format("played frame %zu (frame %lld) at display time %lld: %s", index,
                                static_cast<long long>(frame.frameNumber), static_cast<long long>(frame.displayTime),
                                missed ? "reported late or dropped" : "a gap in the timeline before it");
        }
        ++slots.frames;
    }
    return slots;
}

}  // namespace orvelo::engine::test
