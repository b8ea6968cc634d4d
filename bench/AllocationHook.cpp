/*
 * Stands in for the C library's allocation functions: each replacement passes the requested size
 * to count(), then takes the memory from glibc's own __libc_ functions. The tallies are static
 * atomics, which the watch, reset and read functions below share with whatever threads are
 * allocating.
 */
#include "AllocationHook.h"

#include <atomic>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace orvelo::engine::bench {
namespace {

std::atomic<pthread_t> gWatched[kWatchSlots] = {};
std::atomic<uint64_t> gAllocations[kWatchSlots] = {};
std::atomic<uint64_t> gProcessAllocations{0};
std::atomic<uint64_t> gProcessLargeAllocations{0};

}  // namespace

namespace {

// Runs inside malloc, so it must not allocate itself: that would re-enter it without end. Relaxed
// order is enough, as the tallies guard no other data.
void count(size_t size) {
    gProcessAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size >= kLargeAllocationBytes) gProcessLargeAllocations.fetch_add(1, std::memory_order_relaxed);
    for (int slot = 0; slot < kWatchSlots; ++slot) {
        const pthread_t watched = gWatched[slot].load(std::memory_order_relaxed);
        if (watched != 0 && pthread_equal(watched, pthread_self()))
            gAllocations[slot].fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

void watchAllocationsOf(pthread_t thread, int slot) {
    // Zeroed before the thread is published, so none of the new thread's allocations are wiped.
    gAllocations[slot] = 0;
    gWatched[slot] = thread;
}

uint64_t watchedAllocations(int slot) { return gAllocations[slot].load(); }

void resetProcessAllocations() {
    gProcessAllocations = 0;
    gProcessLargeAllocations = 0;
}

uint64_t processAllocations() { return gProcessAllocations.load(); }
uint64_t processLargeAllocations() { return gProcessLargeAllocations.load(); }

}  // namespace orvelo::engine::bench

// operator new, every C++ container and FFmpeg's av_malloc reach these.
extern "C" void* malloc(size_t size) {
    orvelo::engine::bench::count(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    // The product is what is measured against the large limit: 2048 elements of 64 bytes make
    // 131072, just large.
    orvelo::engine::bench::count(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* memory, size_t size) {
    // Counts as one allocation of the full new size, even when the block grows in place.
    orvelo::engine::bench::count(size);
    return __libc_realloc(memory, size);
}

extern "C" int posix_memalign(void** memory, size_t alignment, size_t size) {
    orvelo::engine::bench::count(size);
    void* block = __libc_memalign(alignment, size);
    // The error is returned, and *memory stays untouched.
    if (block == nullptr) return 12;  // ENOMEM
    *memory = block;
    return 0;
}

extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    orvelo::engine::bench::count(size);
    return __libc_memalign(alignment, size);
}
