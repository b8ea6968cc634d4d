#pragma once

// The cards one driver reaches, by scanner index. The simulated driver is the one
// implementation here; an adapter to the vendor's library is another.

#include <memory>

#include "devices/aja/AjaCard.h"

namespace orvelo::devices::aja {

// Not built yet: only the simulated driver reaches cards; a real AJA card is not driven,
// since the vendor's SDK is not available on this platform.
class AjaDriver {
public:
    virtual ~AjaDriver() = default;
    // The card at this index, opened; every open of one card shares its state. None when
    // no card is there.
    virtual std::shared_ptr<AjaCard> openCard(unsigned index) = 0;
};

}  // namespace orvelo::devices::aja
