#pragma once

// The output slots of a simulated AJA card's channel on the card's clock, found by watching
// its vertical interrupt count tick over: which of its interrupts begins a slot, and which
// slot of one card lies nearest a slot of another, whatever the phase between the two.

#include "devices/aja/CardClock.h"
#include "devices/aja/SimulatedAjaCard.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orvelo::bench {

class CardSlotGrid {
public:
    // Watches a few interrupts of the channel (busy-waiting); none when its count never moves.
    static std::optional<CardSlotGrid> measure(const devices::aja::SimulatedAjaCard& card,
                                               devices::aja::AjaChannel channel, std::int64_t periodNs) {
        constexpr int kTicks = 8;
        std::optional<std::uint64_t> last = card.outputVerticalInterruptCount(channel);
        std::optional<std::int64_t> firstTickSeenNs;
        std::int64_t lastTickSeenNs = 0;
        // Each tick is seen at or after it: the earliest sighting, taken against the first
        // and so clear of the wrap at the period's end, is the closest to the grid.
        std::int64_t earliestAfterFirst = 0;
        const std::int64_t giveUpNs = devices::aja::cardClockNowNs() + (kTicks + 4) * periodNs * 4;
        for (int ticks = 0; ticks < kTicks && last && devices::aja::cardClockNowNs() < giveUpNs;) {
            const std::optional<std::uint64_t> count = card.outputVerticalInterruptCount(channel);
            if (!count || *count == *last) continue;
            lastTickSeenNs = devices::aja::cardClockNowNs();
            if (!firstTickSeenNs) firstTickSeenNs = lastTickSeenNs;
            std::int64_t afterFirst = (lastTickSeenNs - *firstTickSeenNs) % periodNs;
            if (afterFirst > periodNs / 2) afterFirst -= periodNs;
            earliestAfterFirst = std::min(earliestAfterFirst, afterFirst);
            last = count;
            ++ticks;
        }
        if (!firstTickSeenNs) return std::nullopt;
        CardSlotGrid grid((*firstTickSeenNs + earliestAfterFirst) % periodNs, periodNs);
        grid.interruptToSlot_ = grid.slotAt(lastTickSeenNs) - std::int64_t(*last);
        return grid;
    }

    // The slot an instant of the card's clock falls in.
    std::int64_t slotAt(std::int64_t nowNs) const { return (nowNs - phaseNs_) / periodNs_; }
    // The slot of this grid whose middle lies nearest that of the other grid's slot.
    std::int64_t nearestSlotTo(const CardSlotGrid& other, std::int64_t otherSlot) const {
        const std::int64_t otherMiddle = other.phaseNs_ + otherSlot * periodNs_ + periodNs_ / 2;
        return (otherMiddle - phaseNs_) / periodNs_;
    }
    std::int64_t phaseNs() const { return phaseNs_; }
    // The card's vertical interrupt count at which a slot begins.
    std::uint64_t interruptOf(std::int64_t slot) const { return std::uint64_t(slot - interruptToSlot_); }

private:
    CardSlotGrid(std::int64_t phaseNs, std::int64_t periodNs) : phaseNs_(phaseNs), periodNs_(periodNs) {}

    std::int64_t phaseNs_;
    std::int64_t periodNs_;
    std::int64_t interruptToSlot_ = 0;
};

}  // namespace orvelo::bench
