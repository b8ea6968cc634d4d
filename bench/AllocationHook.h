#pragma once

// Counts heap allocations through a malloc that this benchmark executable puts in front
// of the C library's: those of one chosen thread, and those of every thread with the
// large ones (the size at which the C library maps fresh pages, so each costs page
// faults) apart.

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace orvelo::engine::bench {

// Allocations from this size up count as large.
constexpr size_t kLargeAllocationBytes = 128 * 1024;

// Two threads can be followed at once, each in its own slot (0 or 1).
constexpr int kWatchSlots = 2;

// Counting in `slot` follows `thread` from now on, from zero (0 stops it).
void watchAllocationsOf(pthread_t thread, int slot = 0);
uint64_t watchedAllocations(int slot = 0);

// Starts both process-wide counts again from zero.
void resetProcessAllocations();
uint64_t processAllocations();
uint64_t processLargeAllocations();

}  // namespace orvelo::engine::bench
