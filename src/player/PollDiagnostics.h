#pragma once

// Statistics of the playback-state poll's intervals, written when BRENNASCOPE_POLLDIAG
// is set: one line per 120 intervals.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvelo {

class PollDiagnostics {
public:
    static constexpr std::size_t kIntervalsPerLine = 120;

    // Notes a poll at the given uptime. Once 120 intervals are collected, returns the
    // statistics text (without its tag) and starts a new collection.
    std::optional<std::string> notePoll(std::uint64_t uptimeNanos);

private:
    std::uint64_t lastNanos_ = 0;
    std::vector<double> intervalsMs_;
};

}  // namespace orvelo
