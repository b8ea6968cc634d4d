/*
 * Turns the four times of one echo into a round trip and an offset, with an overflow check on
 * every step because t2 and t3 come from another machine, and keeps the quickest sample offered.
 */
#include "sync/clock/ClockSample.h"

namespace orvelo {
namespace {

std::optional<std::int64_t> minus(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) return std::nullopt;
    return result;
}

std::optional<std::int64_t> plus(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
    return result;
}

}  // namespace

std::optional<ClockSample> clockSample(std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4) {
    const auto local = minus(t4, t1);
    const auto remote = minus(t3, t2);
    const auto outbound = minus(t2, t1);
    const auto inbound = minus(t3, t4);
    if (!local || !remote || !outbound || !inbound) return std::nullopt;
    // With t1 = 100, t2 = 1105, t3 = 1115 and t4 = 130, rtt is 30 − 10 = 20 and the offset (1005 +
    // 985) / 2 = 995.
    const auto rtt = minus(*local, *remote);
    const auto sum = plus(*outbound, *inbound);
    if (!rtt || !sum) return std::nullopt;
    if (*rtt < 0 || *rtt >= kLongestUsableRttNs) return std::nullopt;
    return ClockSample{*rtt, *sum / 2};
}

void BurstBest::offer(const ClockSample& sample) {
    if (!best_ || sample.rttNs < best_->rttNs) best_ = sample;
}

}  // namespace orvelo
