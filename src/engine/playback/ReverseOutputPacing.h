#pragma once

// How reverse play's pictures meet a device's frame slots. Single pictures written on the
// steady clock leave a device's queue empty between them, so that every slot the two
// clocks drift apart by, and every slot of an output faster than the clip, shows the
// picture before again and counts as dropped. Instead the device's queue is kept a few
// frames ahead and written at the device's own slots, each picture for as many slots as
// the output's rate over the clip's gives it.

#include <cstdint>

namespace orvelo::engine {

class IDeviceSink;

class ReverseOutputPacing {
public:
    // `device` paces by its frame queue and outlives the run; `outputRate` is its rate
    // and `clipRate` the clip's (either 0 when unknown: one slot per picture).
    ReverseOutputPacing(IDeviceSink& device, double outputRate, double clipRate);

    // The device tells how full its queue is; until it does (an AJA card before its first
    // transfer's status, a device without a queue) pictures are paced by the clip's period.
    bool knowsQueue() const;
    // Slots the next picture fills: one at equal rates, two on an output twice as fast;
    // 0 on a slower output when the picture is passed over.
    int slotsForNextPicture();
    // Returns when one more frame may be written: at once while the device's queue is
    // short of its depth, else at the device's next slot.
    void awaitSlot();

private:
    IDeviceSink& device_;
    const double slotsPerPicture_;
    double owedSlots_ = 0;
};

}  // namespace orvelo::engine
