#pragma once

// The vertical interrupts of one simulated output: a grid of the format's frame period
// on the card's clock. A format change keeps the count and starts a new grid. An output
// locked to the reference has its grid on the reference's phase, which every simulated
// card on the machine shares: whole frame periods of the card clock.

#include <cstdint>

#include "devices/aja/AjaVideoFormat.h"

namespace orvelo::devices::aja {

class VerticalTiming {
public:
    explicit VerticalTiming(int64_t nowNs) : anchorNs_(nowNs) {}

    void setFormat(AjaVideoFormat format, int64_t nowNs);
    // Locking moves the grid onto the reference's phase from now on; the count goes on.
    void setLocked(bool locked, int64_t nowNs);
    bool hasFormat() const { return periodNs_ > 0; }
    // Interrupts since the card started.
    uint64_t countAt(int64_t nowNs) const;
    // When the next interrupt after nowNs falls.
    int64_t nextInterruptNs(int64_t nowNs) const;

private:
    int64_t anchorNs_;
    int64_t periodNs_ = 0;
    uint64_t baseCount_ = 0;
    bool locked_ = false;

    // Starts a new grid at nowNs, or at the reference's last frame start when locked.
    void rebase(int64_t nowNs);
};

}  // namespace orvelo::devices::aja
