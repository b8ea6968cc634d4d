/*
 * Counts lines in windows that a call opens, not whole clock seconds, so a burst across two
 * windows can pass nearly twice the budget.
 */
#include "log/LineBudget.h"

#include "log/Log.h"

namespace orvelo::log {

LineBudget::LineBudget(int linesPerSecond) : linesPerSecond_(linesPerSecond) {}

std::string LineBudget::admit(std::string line) {
    const Clock::time_point now = Clock::now();
    if (now - secondStart_ >= std::chrono::seconds(1)) {
        secondStart_ = now;
        // leftOut_ is kept across windows: with a budget of 2, five quick calls leave 3 for the
        // next admitted line to report.
        writtenThisSecond_ = 0;
    }
    if (writtenThisSecond_ >= linesPerSecond_) {
        ++leftOut_;
        return {};
    }
    ++writtenThisSecond_;
    if (leftOut_ > 0) {
        line += format(" (%llu more such lines left out)", static_cast<unsigned long long>(leftOut_));
        leftOut_ = 0;
    }
    return line;
}

}  // namespace orvelo::log
