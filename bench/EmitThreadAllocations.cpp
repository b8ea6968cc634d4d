/*
 * Puts counting versions of malloc, calloc and realloc before glibc's, which still do the work.
 */
#include "EmitThreadAllocations.h"

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
}

namespace orvelo::engine::bench {
namespace {

std::atomic<pthread_t> gWatched{0};
std::atomic<uint64_t> gAllocations{0};

// Runs inside every allocation call, so it must not allocate: that would recurse without end.
void count() {
    const pthread_t watched = gWatched.load(std::memory_order_relaxed);
    if (watched != 0 && pthread_equal(watched, pthread_self())) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void watchAllocationsOf(pthread_t thread) {
    // Cleared on stopping with 0 too, so read watchedAllocations() before that.
    gAllocations = 0;
    gWatched = thread;
}

uint64_t watchedAllocations() { return gAllocations.load(); }

}  // namespace orvelo::engine::bench

// operator new and every C++ container reach these.
extern "C" void* malloc(size_t size) {
    orvelo::engine::bench::count();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
    orvelo::engine::bench::count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* memory, size_t size) {
    // Counted before the call, so a failed or in-place resize adds one as well.
    orvelo::engine::bench::count();
    return __libc_realloc(memory, size);
}
