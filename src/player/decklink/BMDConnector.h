#pragma once

// The DeckLink video connectors, valued as the DeckLink API's connection bits.

#include <QList>
#include <cstdint>
#include <optional>

namespace orvelo::player {

enum class BMDConnector : int32_t { sdi = 1, hdmi = 2, opticalSDI = 4, component = 8, composite = 16, sVideo = 32 };

// Every connector, in this order.
inline constexpr BMDConnector kAllBMDConnectors[] = {BMDConnector::sdi,        BMDConnector::hdmi,
                                                     BMDConnector::opticalSDI, BMDConnector::component,
                                                     BMDConnector::composite,  BMDConnector::sVideo};

// Empty for any number but the six connection bits.
std::optional<BMDConnector> bmdConnectorFromRaw(int64_t raw);

// The connectors whose bit is set in `mask`, in the order above; other bits are ignored.
QList<BMDConnector> presentBMDConnectors(int64_t mask);

}  // namespace orvelo::player
