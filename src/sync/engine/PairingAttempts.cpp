/*
 * Counts failed attempts per address text and turns them into a wait that doubles up to a limit. A
 * record outlives its wait, so a later failure still doubles it; success or eviction removes the
 * record.
 */
#include "sync/engine/PairingAttempts.h"

#include <algorithm>

namespace orvelo {

QString PairingAttempts::keyOf(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

std::chrono::nanoseconds PairingAttempts::waitFor(const QString& address, std::chrono::nanoseconds now) const {
    const auto found = records_.constFind(address);
    if (found == records_.cend()) return std::chrono::nanoseconds(0);
    return std::max(found->waitEnds - now, std::chrono::nanoseconds(0));
}

void PairingAttempts::failed(const QString& address, std::chrono::nanoseconds now) {
    // A new address at 256 records pushes out the one whose wait ends earliest, even if that wait
    // is still running.
    if (!records_.contains(address) && records_.size() >= kTrackedAddresses) {
        const auto oldest = std::min_element(records_.begin(), records_.end(),
                                             [](const Record& a, const Record& b) { return a.waitEnds < b.waitEnds; });
        records_.erase(oldest);
    }
    Record& record = records_[address];
    // The third failure gives 5 s times 4, so 20 s; the seventh gives 320 s, cut to 300. The shift
    // stops at 16 so a long run cannot overflow.
    ++record.failures;
    // 5, 10, 20 … seconds, at most five minutes.
    const auto wait = std::min<std::chrono::nanoseconds>(
        kFirstWait * (std::int64_t(1) << std::min(record.failures - 1, 16)), kLongestWait);
    record.waitEnds = now + wait;
}

void PairingAttempts::succeeded(const QString& address) { records_.remove(address); }

}  // namespace orvelo
