#pragma once

// The bounded blocking FIFO between the decoder thread (the only producer) and the
// emit thread (the only consumer). The main thread only drains it, shuts it down, sets
// its capacity and reads its fill.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/base/DecodedFrame.h"
#include "engine/base/RingBuffer.h"

namespace orvelo::engine {

class DecodedFrameQueue {
public:
    static constexpr int kDefaultCapacity = 16;
    static constexpr int kMinimumCapacity = 2;

    // Waits for room; false (the item is released) once the queue is shut down. A pushed
    // item is swapped into the queue: `item` comes back holding a spent frame whose audio
    // storage the producer fills again after DecodedFrame::resetKeepingStorage().
    bool push(DecodedFrame&& item);
    enum class Push { Pushed, Woken, Closed };
    // As push, but a wakeProducer() meanwhile (or since the last push) ends the wait for
    // room with Woken, `item` still the caller's: trim OUT moved, and the frame it holds
    // may now lie past it.
    Push pushUnlessWoken(DecodedFrame& item);
    void wakeProducer();
    // Waits until the producer's next push would not wait; false once shut down. A
    // producer whose picture may change meanwhile makes it only then, so that it is new.
    bool waitForRoom();
    // Waits for an item; still delivers what it holds after shutdown, then false. The
    // picture `out` held is released; its audio storage goes back to the producer.
    bool pop(DecodedFrame& out);
    enum class Pop { Taken, Empty, Closed };
    // As pop, but waits only until `deadline`: Empty when nothing came by then, Closed once
    // shut down and empty.
    Pop popBefore(DecodedFrame& out, std::chrono::steady_clock::time_point deadline);
    // Never waits; ignores shutdown. Hands over `out` as pop does.
    bool tryPop(DecodedFrame& out);
    // Waits until the queue is full or holds the clip's end, or until shutdown or
    // `deadline`; true when full or holding the end.
    bool waitUntilFull(std::chrono::steady_clock::time_point deadline);
    // Waits until an item is queued, or until shutdown or `deadline`; true when one is.
    bool waitForItem(std::chrono::steady_clock::time_point deadline);
    // The front item's kind without taking it; false when empty.
    bool peekFrontKind(DecodedFrame::Kind& out) const;
    // The front item's kind and frame number without taking it; false when empty.
    bool peekFront(DecodedFrame::Kind& kind, int64_t& frameNumber) const;
    // Whether the front item is an ordinary frame decoded under a generation before `generation`.
    bool frontIsFrameBefore(int64_t generation) const;
    // Releases every item and wakes a producer waiting for room.
    void drain();
    // Wakes every waiter; push fails from now on, pop once the queue is empty.
    void shutdown();
    // Opens the queue again for a new run.
    void reopen();
    // At least kMinimumCapacity; a producer waiting for room re-checks at once.
    void setCapacity(int capacity);

    int size() const;
    int capacity() const;
    bool isShutdown() const;

private:
    // Under the mutex, with an item queued.
    void takeFront(DecodedFrame& out);
    // Under the mutex.
    bool fullOrEndingLocked() const;

    mutable std::mutex mutex_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    // Reused storage: moving frames through allocates nothing once it has its size, and
    // its free slots hold the audio storage of frames on their way back.
    RingBuffer<DecodedFrame> items_{kDefaultCapacity};
    int capacity_ = kDefaultCapacity;
    bool isShutdown_ = false;
    bool producerWoken_ = false;
};

}  // namespace orvelo::engine
