#pragma once

// The simulated card's signal router: which output crosspoint feeds each input
// crosspoint, and the table of connections the card can make, from its abilities and
// the routes it was configured to lack.

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "devices/aja/AjaCardIdentity.h"
#include "devices/aja/AjaCrosspoint.h"

namespace orvelo::devices::aja {

class SimulatedRouter {
public:
    SimulatedRouter(const AjaCardFeatures& features,
                    const std::vector<std::pair<AjaInputCrosspoint, AjaOutputCrosspoint>>& unroutable);

    bool canConnect(AjaInputCrosspoint input, AjaOutputCrosspoint output) const;
    // validate: refuse a connection the table does not list. Without validation the card
    // takes the setting, but a connection it has no path for still carries nothing.
    bool connect(AjaInputCrosspoint input, AjaOutputCrosspoint output, bool validate);
    void disconnect(AjaInputCrosspoint input);
    AjaOutputCrosspoint connectedOutput(AjaInputCrosspoint input) const;
    // What actually reaches the input: black where the connection has no path.
    AjaOutputCrosspoint signalAt(AjaInputCrosspoint input) const;

private:
    bool exists(AjaInputCrosspoint input) const;
    bool exists(AjaOutputCrosspoint output) const;

    AjaCardFeatures features_;
    std::vector<std::pair<AjaInputCrosspoint, AjaOutputCrosspoint>> unroutable_;
    std::array<AjaOutputCrosspoint, kAjaInputCrosspointCount> connections_{};
};

}  // namespace orvelo::devices::aja
