/*
 * Hands out a kept list of names, and gathers a new one inside the call that finds it missing or
 * at least the refresh time old.
 */
#include "countdown/CountdownHostNames.h"

#include "countdown/CountdownLocalAddresses.h"

namespace orvelo {

CountdownHostNames::CountdownHostNames(std::chrono::milliseconds refreshTime) : refreshTime_(refreshTime) {}

const QStringList& CountdownHostNames::current() {
    const auto now = std::chrono::steady_clock::now();
    if (!gatheredAt_ || now - *gatheredAt_ >= refreshTime_) {
        names_ = countdownHostNames();
        gatheredAt_ = now;
    }
    return names_;
}

}  // namespace orvelo
