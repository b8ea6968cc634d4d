#pragma once

// What a simulated AJA card showed at each of its vertical interrupts, rebuilt from its
// transfer records as its ring plays them out: a frame transferred while the count stood at v
// goes on air at the interrupt after v, or after the frame before it, whichever is later, and
// stays until the next; a flushed frame never shows. Each picture is known by the number the
// card's frame-number reader gave it.

#include "devices/aja/TransferRecord.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace orvelo::bench {

class CardOnAir {
public:
    CardOnAir(const std::vector<devices::aja::TransferRecord>& records, devices::aja::AjaChannel channel) {
        std::uint64_t lastShown = 0;
        for (const devices::aja::TransferRecord& record : records) {
            if (record.channel != channel || record.flushed) continue;
            lastShown = std::max(lastShown + 1, record.verticalInterrupt + 1);
            starts_.push_back({lastShown, record.frameNumber});
        }
    }

    // The number of the picture on air at the interrupt (-1 for one without a number); none
    // before the first.
    std::optional<std::int64_t> pictureAt(std::uint64_t interrupt) const {
        const auto after = std::upper_bound(starts_.begin(), starts_.end(), interrupt,
                                            [](std::uint64_t at, const Start& start) { return at < start.interrupt; });
        if (after == starts_.begin()) return std::nullopt;
        return std::prev(after)->picture;
    }

private:
    struct Start {
        std::uint64_t interrupt;
        std::int64_t picture;
    };
    std::vector<Start> starts_;
};

}  // namespace orvelo::bench
