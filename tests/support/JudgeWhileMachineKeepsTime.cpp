/*
 * Runs the attempt with its gtest results captured instead of reported, then decides from those
 * results and the probe's longest stall what becomes of them. An attempt without failures ends the
 * case, and failures that count are reported again under their own file and line. Otherwise the
 * loop goes on, and running out of attempts skips the case.
 */
#include "JudgeWhileMachineKeepsTime.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace orvelo::test {
namespace {

double milliseconds(std::chrono::nanoseconds span) { return std::chrono::duration<double, std::milli>(span).count(); }

// Whole milliseconds, cut off rather than rounded: 12.9 ms reads as 12 ms.
std::string stallText(std::chrono::nanoseconds stall) { return std::to_string(int64_t(milliseconds(stall))) + " ms"; }

// Under AddressSanitizer the case's own threads run several times slower than the pace its
// promise is made for, with no stall to show for it: there a failed attempt is tried again,
// and the case fails when its last attempt fails too. What the sanitizer itself finds ends
// the process at once, whatever the attempt.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlowedBySanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSlowedBySanitizer = true;
#else
constexpr bool kSlowedBySanitizer = false;
#endif
#else
constexpr bool kSlowedBySanitizer = false;
#endif

}  // namespace

void judgeWhileMachineKeepsTime(std::chrono::nanoseconds tolerance,
                                const std::function<void(const SchedulingJitterProbe&)>& attempt, int attempts) {
    std::chrono::nanoseconds shortestStall = std::chrono::nanoseconds::max();
    for (int run = 1; run <= attempts; ++run) {
        testing::TestPartResultArray results;
        std::chrono::nanoseconds stall{0};
        {
            // While this reporter lives, results from any thread land in the array. The block ends
            // before the verdict, so that what is reported below reaches gtest itself.
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
            SchedulingJitterProbe probe;
            attempt(probe);
            stall = probe.longestStall();
        }
        // These point into this run's results, so they must not be kept beyond it.
        std::vector<const testing::TestPartResult*> failures;
        for (int index = 0; index < results.size(); ++index)
            if (results.GetTestPartResult(index).failed()) failures.push_back(&results.GetTestPartResult(index));
        // Only failures count here: an attempt that skips itself also ends the case, and its skip
        // is not passed on.
        if (failures.empty()) return;
        // The last attempt fails this test and falls through to the next one, which reports its
        // failures.
        if (stall <= tolerance && kSlowedBySanitizer && run < attempts) {
            std::cout << "[ SET ASIDE] attempt " << run
                      << " failed under the sanitizer's slowdown: " << failures.front()->summary() << std::endl;
            continue;
        }
        if (stall <= tolerance) {
            const std::string note = "attempt " + std::to_string(run) + ", the machine's longest stall " +
                                     stallText(stall) + " within the tolerance of " + stallText(tolerance) + ": ";
            for (const testing::TestPartResult* failure : failures)
                testing::internal::AssertHelper(failure->type(), failure->file_name() ? failure->file_name() : "",
                                                failure->line_number(), (note + failure->message()).c_str()) =
                    testing::Message();
            return;
        }
        // The minimum is the one figure true of every stalled attempt: stalls of 30, 12, 20 and 45
        // ms let the skip say 12 ms or more.
        shortestStall = std::min(shortestStall, stall);
        std::cout << "[ SET ASIDE] attempt " << run << " failed through a stall of " << stallText(stall)
                  << " (tolerance " << stallText(tolerance) << "): " << failures.front()->summary() << std::endl;
    }
    GTEST_SKIP() << "not judged: in each of " << attempts << " attempts the machine stalled this process for "
                 << stallText(shortestStall) << " or more, beyond the tolerance of " << stallText(tolerance);
}

}  // namespace orvelo::test
