#pragma once

// The output format an attached device is given for its idle picture and for web rows (and
// for every clip in fixed mode): the configured one when the device lists it, else the
// listed format nearest to it, so that the device never asked for a mode it cannot show.

#include <functional>
#include <vector>

#include "player/VideoPlayerRules.h"
#include "settings/SettingsEnums.h"

namespace orvelo {

// `deviceLists` answers whether the attached device lists a raster and rate. Nearest means
// the nearest rate first (genlock and the programme's motion depend on it), then the nearest
// raster height, then the earlier format. A device that lists none of the formats (or no
// device) leaves the configured one.
AJAOutputFormat listedOutputFormat(AJAOutputFormat configured,
                                   const std::function<bool(const OutputFormatSpec&)>& deviceLists);

// Every other format, nearest to `configured` first: the order in which a device that does
// not list it is offered the others.
std::vector<AJAOutputFormat> formatsNearestFirst(AJAOutputFormat configured);

}  // namespace orvelo
