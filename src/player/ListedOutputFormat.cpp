/*
 * Chooses a device's format by asking the callback about the configured one, then about the others
 * in order of distance, stopping at the first yes.
 */
#include "player/ListedOutputFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace orvelo {

AJAOutputFormat listedOutputFormat(AJAOutputFormat configured,
                                   const std::function<bool(const OutputFormatSpec&)>& deviceLists) {
    if (deviceLists(outputFormatSpec(configured))) return configured;
    for (AJAOutputFormat format : formatsNearestFirst(configured))
        if (deviceLists(outputFormatSpec(format))) return format;
    return configured;
}

std::vector<AJAOutputFormat> formatsNearestFirst(AJAOutputFormat configured) {
    const OutputFormatSpec wanted = outputFormatSpec(configured);
    const auto distance = [&](AJAOutputFormat format) {
        const OutputFormatSpec spec = outputFormatSpec(format);
        // Pairs compare the rate first and the height only on a tie. If 1080 lines at 50 is
        // wanted, 720 at 50 scores (0, 360) and beats 1080 at 60 with (10, 0).
        return std::pair<double, int>{std::fabs(spec.fps - wanted.fps), std::abs(spec.height - wanted.height)};
    };
    std::vector<AJAOutputFormat> others;
    for (AJAOutputFormat format : allCases<AJAOutputFormat>())
        if (format != configured) others.push_back(format);
    // Stable: among equally near formats the earlier one comes first.
    std::stable_sort(others.begin(), others.end(),
                     [&](AJAOutputFormat a, AJAOutputFormat b) { return distance(a) < distance(b); });
    return others;
}

}  // namespace orvelo
