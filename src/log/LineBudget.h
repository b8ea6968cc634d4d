#pragma once

// A budget of log lines a second, for lines that a peer can make as often as it sends: a
// flood of refused commands would otherwise fill the log and keep the writing thread busy.
// Lines past the budget are counted, and the next line let through says how many were left
// out. One thread at a time.

#include <chrono>
#include <cstdint>
#include <string>

namespace orvelo::log {

class LineBudget {
public:
    explicit LineBudget(int linesPerSecond);

    // The line to write now, or an empty text where this second's budget is spent. A line
    // written after some were left out ends with how many.
    std::string admit(std::string line);

private:
    using Clock = std::chrono::steady_clock;
    const int linesPerSecond_;
    int writtenThisSecond_ = 0;
    Clock::time_point secondStart_{};
    std::uint64_t leftOut_ = 0;
};

}  // namespace orvelo::log
