#pragma once

// Counts heap allocations made by one chosen thread, through a malloc that this
// benchmark executable puts in front of the C library's.

#include <pthread.h>

#include <cstdint>

namespace orvelo::engine::bench {

// Counting follows `thread` from now on (0 stops it).
void watchAllocationsOf(pthread_t thread);
uint64_t watchedAllocations();

}  // namespace orvelo::engine::bench
