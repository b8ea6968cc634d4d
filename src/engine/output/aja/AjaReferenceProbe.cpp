/*
 * Keeps one card open behind a lock and asks the scanner again only when the index changes or the
 * card is missing or closed.
 */
#include "engine/output/aja/AjaReferenceProbe.h"

#include <memory>
#include <mutex>

#include "devices/aja/AjaCardScanner.h"

namespace orvelo::engine {

namespace {

std::mutex probeMutex;
// Guarded by probeMutex; kept for the life of the process.
std::shared_ptr<devices::aja::AjaCard> statusCard;
// Wider than the index, so that -1 matches no uint32_t value.
int64_t statusIndex = -1;

}  // namespace

int probeAjaReference(uint32_t index, std::string& format) {
    std::lock_guard lock(probeMutex);
    if (statusIndex != int64_t(index) || !statusCard || !statusCard->isOpen()) {
        statusCard = devices::aja::AjaCardScanner().deviceAtIndex(index);
        // After a failure the next call scans again.
        statusIndex = statusCard ? int64_t(index) : -1;
        if (!statusCard) return -1;
    }
    const devices::aja::AjaVideoFormat reference = statusCard->referenceVideoFormat();
    if (reference == devices::aja::AjaVideoFormat::Unknown) return 0;
    format = devices::aja::videoFormatName(reference);
    return 1;
}

}  // namespace orvelo::engine
