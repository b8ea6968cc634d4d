/*
 * Two atomics hold the whole state: the instant the current debt began and the instant of the
 * stall last reported. A stall counts as reported exactly when the two are equal.
 */
#include "engine/output/OutputStallWatch.h"

namespace orvelo::engine {

bool OutputStallWatch::owe(int64_t deviceNs) {
    int64_t expected = kNothingOwed;
    return owedSince_.compare_exchange_strong(expected, deviceNs);
}

bool OutputStallWatch::took(int64_t deviceNs, bool stillOwed) {
    const int64_t since = owedSince_.exchange(stillOwed ? deviceNs : kNothingOwed);
    return since != kNothingOwed && reportedSince_.load() == since;
}

void OutputStallWatch::clear() { owedSince_.store(kNothingOwed); }

bool OutputStallWatch::stalledAt(int64_t deviceNowNs) const {
    const int64_t since = owedSince_.load();
    return since != kNothingOwed && deviceNowNs - since >= kStallLimitNs;
}

// A debt owed from 0 can first be claimed at 500,000,000. A later caller finds reportedSince_
// equal to since, and one racing with the first loses the exchange.
bool OutputStallWatch::claimReport(int64_t deviceNowNs) {
    const int64_t since = owedSince_.load();
    if (since == kNothingOwed || deviceNowNs - since < kStallLimitNs) return false;
    int64_t reported = reportedSince_.load();
    return reported != since && reportedSince_.compare_exchange_strong(reported, since);
}

}  // namespace orvelo::engine
