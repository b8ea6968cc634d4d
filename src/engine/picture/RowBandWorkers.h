#pragma once

// A small fixed set of helper threads that share one picture's rows with the calling
// thread: the rows are cut into bands, each band runs on whichever thread claims it
// first, and the call returns once every band is done. Nothing is allocated per call.
//
// Lock: its own mutex, a leaf, held only to start a round and to count finished bands.
// One caller at a time (the owner's thread).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace orvelo::engine {

class RowBandWorkers {
public:
    // `helpers` threads besides the caller; 0 runs every band on the caller.
    explicit RowBandWorkers(int helpers);
    ~RowBandWorkers();
    RowBandWorkers(const RowBandWorkers&) = delete;
    RowBandWorkers& operator=(const RowBandWorkers&) = delete;

    // Bands worth cutting a picture into: one per thread.
    int bandCount() const { return int(helpers_.size()) + 1; }

    // Calls work(band) once for each band in 0 … bands − 1 and returns when all are done.
    template <typename Work>
    void run(int bands, Work& work) {
        runBands(bands, &work, [](void* context, int band) { (*static_cast<Work*>(context))(band); });
    }

private:
    using BandCall = void (*)(void* context, int band);
    void runBands(int bands, void* context, BandCall call);
    void helperLoop();
    // The next band of `round`, or −1 when it has none left (or a newer round began).
    int claimBand(uint32_t round, int bands);
    void runClaimedBands(uint32_t round, int bands, void* context, BandCall call);

    std::mutex mutex_;
    std::condition_variable roundStarted_;
    std::condition_variable roundFinished_;
    uint32_t round_ = 0;
    void* context_ = nullptr;
    BandCall call_ = nullptr;
    int bands_ = 0;
    int unfinished_ = 0;
    bool stopping_ = false;
    // The round in the high half and its next unclaimed band in the low half, so that a
    // helper that wakes late never takes a band of a newer round for an older one.
    std::atomic<uint64_t> claim_{0};
    std::vector<std::thread> helpers_;
};

}  // namespace orvelo::engine
