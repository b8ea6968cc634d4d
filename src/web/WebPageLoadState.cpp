/*
 * Keeps a page's readiness and its count of failures; a generation number, raised by each load,
 * commit or break-off, voids readiness promised to an earlier commit.
 */
#include "web/WebPageLoadState.h"

#include <algorithm>
#include <array>

namespace orvelo {

namespace {

constexpr std::array<std::chrono::seconds, 5> kRetryDelays{std::chrono::seconds{2}, std::chrono::seconds{5},
                                                           std::chrono::seconds{10}, std::chrono::seconds{20},
                                                           std::chrono::seconds{30}};

}  // namespace

void WebPageLoadState::restart() {
    ++loadGeneration_;
    pageReady_ = false;
}

int WebPageLoadState::commit() {
    restart();
    return loadGeneration_;
}

// The generation is compared first, so a stale one leaves the page not ready.
bool WebPageLoadState::commitSettled(int generation) { return generation == loadGeneration_ && becomeReady(); }

bool WebPageLoadState::finished() {
    if (!backOffHeld_) retryCount_ = 0;
    return becomeReady();
}

std::chrono::seconds WebPageLoadState::nextRetryDelay() {
    // The index stops at the last delay: a sixth failure finds a count of 5 and still waits 30 s.
    const auto index = static_cast<std::size_t>(std::clamp(retryCount_, 0, int(kRetryDelays.size()) - 1));
    ++retryCount_;
    return kRetryDelays[index];
}

bool WebPageLoadState::becomeReady() {
    const bool wasReady = pageReady_;
    pageReady_ = true;
    return !wasReady;
}

}  // namespace orvelo
