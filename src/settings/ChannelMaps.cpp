/*
 * Builds each fixed map on first use and returns that same instance afterwards.
 */
#include "settings/ChannelMaps.h"

namespace orvelo::channel_maps {
namespace {

// Channels below the limit keep their number, the rest get -1: 2 gives 0, 1, then fourteen -1.
ChannelMap throughThenMuted(int through) {
    ChannelMap map;
    for (int channel = 0; channel < 16; ++channel) map.append(channel < through ? channel : -1);
    return map;
}

}  // namespace

const ChannelMap& defaultSDI() {
    static const ChannelMap map = throughThenMuted(16);
    return map;
}

const ChannelMap& legacySDI() {
    static const ChannelMap map = throughThenMuted(8);
    return map;
}

const ChannelMap& defaultMonitor() {
    static const ChannelMap map = throughThenMuted(2);
    return map;
}

}  // namespace orvelo::channel_maps
