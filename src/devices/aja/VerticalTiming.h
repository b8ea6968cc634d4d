#pragma once

// The vertical interrupts of one simulated output: a grid of the format's frame period
// on the card's clock. A format change keeps the count and starts a new grid.

#include <cstdint>

#include "devices/aja/AjaVideoFormat.h"

namespace orvelo::devices::aja {

class VerticalTiming {
public:
    explicit VerticalTiming(int64_t nowNs) : anchorNs_(nowNs) {}

    void setFormat(AjaVideoFormat format, int64_t nowNs);
    bool hasFormat() const { return periodNs_ > 0; }
    // Interrupts since the card started.
    uint64_t countAt(int64_t nowNs) const;
    // When the next interrupt after nowNs falls.
    int64_t nextInterruptNs(int64_t nowNs) const;

private:
    int64_t anchorNs_;
    int64_t periodNs_ = 0;
    uint64_t baseCount_ = 0;
};

}  // namespace orvelo::devices::aja
