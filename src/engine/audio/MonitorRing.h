#pragma once

// The monitor's ring of sound: lanes × kFrames float samples, filled by the emit thread
// and emptied by the sound device's callback. Frame f lives at slot f mod kFrames; the
// write and read indices count frames since the ring was last reset, so their
// difference is the fill.
//
// Single producer, single consumer: only push() advances the write index, only the
// consumer's Access advances the read index; each publishes its index with a release
// store and reads the other's with an acquire load. rebuild() replaces the storage from
// a third thread: it turns both sides away and waits for one still inside, so neither
// can write into storage that is being freed. The sides take no lock and allocate
// nothing; entering is one atomic increment and one load.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvelo::engine {

class MonitorRing {
public:
    static constexpr int64_t kFrames = 32768;
    static constexpr int kMaxLanes = 16;

    // One side's stay inside the ring; turned away (false) while a rebuild runs.
    class Access {
    public:
        explicit Access(MonitorRing& ring);
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        explicit operator bool() const { return entered_; }

    private:
        MonitorRing& ring_;
        bool entered_;
    };

    // Two lanes of silence.
    MonitorRing();

    // Replaces the storage by `lanes` × kFrames zero samples and empties the ring (read
    // index = write index). Waits for a push or a consumer still inside. `alongside` runs
    // while both sides are turned away, to replace what else they read with the ring. Not
    // concurrent with itself (the caller's one thread).
    void rebuild(int lanes, const std::function<void()>& alongside = nullptr);

    int lanes() const { return lanes_.load(std::memory_order_relaxed); }
    // Raised by every rebuild, so that the consumer knows to start over.
    uint64_t generation() const { return generation_.load(std::memory_order_relaxed); }

    // --- The producer, inside an Access ---
    // Converts `frames` frames of `sourceLanes` interleaved int32 samples to float
    // (× 2^-31) into the ring: the first min(lanes, sourceLanes) lanes, the others 0.
    // Frames that find the ring full are dropped. Answers the frames written.
    size_t push(const int32_t* samples, size_t frames, int sourceLanes);

    // --- The consumer, inside an Access ---
    int64_t readIndex() const { return readIndex_.load(std::memory_order_acquire); }
    int64_t writeIndex() const { return writeIndex_.load(std::memory_order_acquire); }
    // The samples of frame `index`, lanes() of them.
    const float* frameAt(int64_t index) const { return &samples_[size_t(index % kFrames) * size_t(lanes())]; }
    void publishReadIndex(int64_t index) { readIndex_.store(index, std::memory_order_release); }

private:
    bool enter();
    void leave();

    std::unique_ptr<float[]> samples_;
    std::atomic<int> lanes_{2};
    std::atomic<uint64_t> generation_{0};
    std::atomic<int64_t> writeIndex_{0};
    std::atomic<int64_t> readIndex_{0};
    // Both sides count themselves in before they look at `open_`, and the rebuild closes
    // it before it looks at the count: one of the two always sees the other.
    std::atomic<bool> open_{true};
    std::atomic<int> inside_{0};
};

}  // namespace orvelo::engine
