#pragma once

// The steady clock the benchmarks time their own stretches with.

#include <chrono>

namespace orvelo::engine::bench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace orvelo::engine::bench
