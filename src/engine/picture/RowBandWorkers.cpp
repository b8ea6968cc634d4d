/*
 * Runs numbered bands of work on a fixed set of threads and the caller, one round at a time.
 * runBands() publishes a round under the mutex, wakes the helpers and claims bands itself, while
 * helperLoop() copies the round's details under the same mutex and claims from the same atomic.
 * Whichever thread reports the last band wakes the waiting caller.
 */
#include "engine/picture/RowBandWorkers.h"

#include <pthread.h>

#include <algorithm>

namespace orvelo::engine {

RowBandWorkers::RowBandWorkers(int helpers) {
    helpers_.reserve(size_t(std::max(helpers, 0)));
    for (int i = 0; i < helpers; ++i) {
        helpers_.emplace_back([this] { helperLoop(); });
        pthread_setname_np(helpers_.back().native_handle(), "ORVELO convert");
    }
}

RowBandWorkers::~RowBandWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a helper about to sleep cannot miss it.
        stopping_ = true;
    }
    roundStarted_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

int RowBandWorkers::claimBand(uint32_t round, int bands) {
    uint64_t claim = claim_.load(std::memory_order_relaxed);
    while (true) {
        if (uint32_t(claim >> 32) != round || int(uint32_t(claim)) >= bands) return -1;
        // A failed exchange reloads claim, so the round and the limit are tested again before the
        // next try. Relaxed order is enough because the round's data passes through the mutex.
        if (claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_relaxed)) return int(uint32_t(claim));
    }
}

void RowBandWorkers::runClaimedBands(uint32_t round, int bands, void* context, BandCall call) {
    int done = 0;
    for (int band = claimBand(round, bands); band >= 0; band = claimBand(round, bands)) {
        call(context, band);
        ++done;
    }
    if (done == 0) return;
    std::lock_guard lock(mutex_);
    // Reporting under the mutex also makes the rows a helper wrote visible to the caller when its
    // wait ends.
    unfinished_ -= done;
    if (unfinished_ == 0) roundFinished_.notify_all();
}

void RowBandWorkers::runBands(int bands, void* context, BandCall call) {
    if (bands <= 0) return;
    uint32_t round = 0;
    {
        std::lock_guard lock(mutex_);
        round = ++round_;
        context_ = context;
        call_ = call;
        bands_ = bands;
        unfinished_ = bands;
        claim_.store(uint64_t(round) << 32, std::memory_order_relaxed);
    }
    if (bands > 1) roundStarted_.notify_all();
    runClaimedBands(round, bands, context, call);
    std::unique_lock lock(mutex_);
    roundFinished_.wait(lock, [this] { return unfinished_ == 0; });
}

void RowBandWorkers::helperLoop() {
    uint32_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        // Comparing with the last round seen lets a helper that was busy during the notification
        // still join, and skip rounds it missed.
        roundStarted_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        void* const context = context_;
        const BandCall call = call_;
        const int bands = bands_;
        lock.unlock();
        runClaimedBands(seen, bands, context, call);
        lock.lock();
    }
}

}  // namespace orvelo::engine
