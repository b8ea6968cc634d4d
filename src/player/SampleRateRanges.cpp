/*
 * Merges a device's single rates and ranges through an ordered set, which both sorts the rates and
 * drops repeats.
 */
#include "player/SampleRateRanges.h"

#include <set>

namespace orvelo {

QList<double> expandSampleRateRanges(const std::vector<devices::sound::SampleRateRange>& ranges) {
    std::set<double> rates;
    for (const devices::sound::SampleRateRange& range : ranges) {
        // A single rate is kept even when it is not a standard one.
        if (range.minimum == range.maximum) {
            rates.insert(range.minimum);
            continue;
        }
        for (double rate : kStandardSampleRates)
            if (range.minimum <= rate && rate <= range.maximum) rates.insert(rate);
    }
    return QList<double>(rates.begin(), rates.end());
}

}  // namespace orvelo
