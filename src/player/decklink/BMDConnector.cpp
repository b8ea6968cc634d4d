/*
 * Matches raw numbers against the list of known connectors instead of casting them.
 */
#include "player/decklink/BMDConnector.h"

namespace orvelo::player {

// Only a single known bit matches: 4 gives opticalSDI, 3 gives nothing.
std::optional<BMDConnector> bmdConnectorFromRaw(int64_t raw) {
    for (BMDConnector connector : kAllBMDConnectors)
        if (int64_t(connector) == raw) return connector;
    return std::nullopt;
}

QList<BMDConnector> presentBMDConnectors(int64_t mask) {
    QList<BMDConnector> present;
    for (BMDConnector connector : kAllBMDConnectors)
        if ((mask & int64_t(connector)) != 0) present.append(connector);
    return present;
}

}  // namespace orvelo::player
