#include "player/ListedOutputFormat.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace orvelo {

AJAOutputFormat listedOutputFormat(AJAOutputFormat configured,
                                   const std::function<bool(const OutputFormatSpec&)>& deviceLists) {
    const OutputFormatSpec wanted = outputFormatSpec(configured);
    if (deviceLists(wanted)) return configured;
    std::optional<AJAOutputFormat> nearest;
    std::pair<double, int> nearestDistance;
    for (AJAOutputFormat format : allCases<AJAOutputFormat>()) {
        const OutputFormatSpec spec = outputFormatSpec(format);
        if (!deviceLists(spec)) continue;
        const std::pair<double, int> distance{std::fabs(spec.fps - wanted.fps), std::abs(spec.height - wanted.height)};
        if (!nearest || distance < nearestDistance) {
            nearest = format;
            nearestDistance = distance;
        }
    }
    return nearest.value_or(configured);
}

}  // namespace orvelo
