#pragma once

#include "settings/Setting.h"

// The three fixed channel maps, built once and shared.
namespace orvelo::channel_maps {

// 0…15: output channel i takes source channel i.
const ChannelMap& defaultSDI();
// 0…7 then eight muted: the SDI map earlier builds stored by default.
const ChannelMap& legacySDI();
// 0, 1, then fourteen muted.
const ChannelMap& defaultMonitor();

}  // namespace orvelo::channel_maps
