/*
 * Turns successive poll times into millisecond intervals and, once a batch is full, sorts a copy
 * of it to read the median, 95th percentile and maximum by position.
 */
#include "player/PollDiagnostics.h"

#include "log/Log.h"

#include <algorithm>
#include <numeric>

namespace orvelo {
namespace {

constexpr double kLateMs = 25.0;

// Needs at least one interval. For 120, the median is entry 60, the upper of the middle two, and
// p95 is entry 114.
std::string statisticsLine(std::vector<double> sorted) {
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(n);
    const double median = sorted[n / 2];
    const double p95 = sorted[std::size_t(double(n) * 0.95)];
    const double max = sorted[n - 1];
    const auto late = std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > kLateMs; });
    return log::format("n=%d mean=%.1fms median=%.1f p95=%.1f max=%.1f  >25ms=%d/%d", int(n), mean, median, p95, max,
                       int(late), int(n));
}

}  // namespace

std::optional<std::string> PollDiagnostics::notePoll(std::uint64_t uptimeNanos) {
    // Zero means no poll yet, so the first line takes 121 polls and later ones 120.
    if (lastNanos_ != 0) intervalsMs_.push_back(double(uptimeNanos - lastNanos_) / 1'000'000.0);
    lastNanos_ = uptimeNanos;
    if (intervalsMs_.size() < kIntervalsPerLine) return std::nullopt;
    std::string line = statisticsLine(intervalsMs_);
    intervalsMs_.clear();  // keeps its storage
    return line;
}

}  // namespace orvelo
