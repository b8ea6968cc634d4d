/*
 * Exercises a bounded queue that carries decoded frames from a producer thread to a consumer
 * thread. Frames go in through push or pushUnlessWoken and come out through pop, tryPop or
 * popBefore, while shutdown, drain, wakeProducer and setCapacity decide how a waiting side ends
 * its wait. The tests also follow two resources through the queue: pictures, counted by the free
 * buffers of their pool, and audio storage, recognised by its address. Blocking is observed by
 * running one side on its own thread and reading an atomic result that starts at a value meaning
 * "not returned yet".
 */
#include "engine/base/DecodedFrameQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/base/FourCC.h"
#include "engine/base/PixelBufferPool.h"

namespace orvelo::engine {
namespace {

using Kind = DecodedFrame::Kind;
using namespace std::chrono_literals;

// Without a pool the item has no picture, so tests that count free buffers pass one and the others
// stay independent of picture memory.
DecodedFrame frame(int64_t number, Kind kind = Kind::Frame, PixelBufferPool* pool = nullptr) {
    DecodedFrame item;
    item.frameNumber = number;
    item.kind = kind;
    if (pool != nullptr) item.picture = pool->acquire();
    return item;
}

TEST(DecodedFrameQueue, CapacityNeverBelowTwo) {
    DecodedFrameQueue queue;
    EXPECT_EQ(queue.capacity(), 16);
    // Requests below two are raised to two, so -5 and 1 both give 2, while 2 and 40 are taken as
    // asked.
    for (const auto& [asked, expected] : {std::pair{1, 2}, {-5, 2}, {2, 2}, {40, 40}}) {
        queue.setCapacity(asked);
        EXPECT_EQ(queue.capacity(), expected) << asked;
    }
}

TEST(DecodedFrameQueue, DeliversInOrderAndPeeksWithoutTaking) {
    DecodedFrameQueue queue;
    Kind kind;
    // On an empty queue the peek returns false, and kind, which starts uninitialised, is not read
    // until a later peek has succeeded.
    EXPECT_FALSE(queue.peekFrontKind(kind));
    ASSERT_TRUE(queue.push(frame(7, Kind::AfterSeek)));
    ASSERT_TRUE(queue.push(frame(8)));
    ASSERT_TRUE(queue.peekFrontKind(kind));
    EXPECT_EQ(kind, Kind::AfterSeek);
    EXPECT_EQ(queue.size(), 2);
    DecodedFrame out;
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out.frameNumber, 7);
    // tryPop returns at once when nothing is queued, which lets the last check run on this thread;
    // pop would wait there for a push or a shutdown.
    ASSERT_TRUE(queue.tryPop(out));
    EXPECT_EQ(out.frameNumber, 8);
    EXPECT_FALSE(queue.tryPop(out));
}

TEST(DecodedFrameQueue, ShutdownStillDeliversWhatItHoldsAndRefusesPushes) {
    PixelBufferPool pool(kPixelFormatV210, 48, 4);
    DecodedFrameQueue queue;
    ASSERT_TRUE(queue.push(frame(1, Kind::Frame, &pool)));
    queue.shutdown();
    // The refused item's picture goes back to the pool at once.
    EXPECT_FALSE(queue.push(frame(2, Kind::Frame, &pool)));
    // The pool has handed out two pictures by now: frame 1's is still held by the queue and frame
    // 2's has come back, hence one free.
    EXPECT_EQ(pool.freeCount(), 1u);
    DecodedFrame out;
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out.frameNumber, 1);
    // Shut down and emptied, the queue answers false instead of waiting. It keeps refusing pushes
    // until reopen is called.
    EXPECT_FALSE(queue.pop(out));
    queue.reopen();
    EXPECT_TRUE(queue.push(frame(3)));
}

TEST(DecodedFrameQueue, SpentFramesCarryTheirAudioStorageBackToTheProducer) {
    PixelBufferPool pool(kPixelFormatV210, 48, 4);
    DecodedFrameQueue queue;
    DecodedFrame building = frame(1, Kind::LoopRestart, &pool);
    building.audio.assign(1920 * 64, 1);
    building.monitorAudio.assign(1920 * 8, 2);
    building.monitorLanes = 2;
    // Taken before the move. Moving a vector hands over its buffer, so finding this address again
    // later proves that the storage was reused and not allocated anew.
    const uint8_t* audioStorage = building.audio.data();
    ASSERT_TRUE(queue.push(std::move(building)));

    DecodedFrame consuming;
    ASSERT_TRUE(queue.pop(consuming));
    EXPECT_EQ(consuming.frameNumber, 1);
    EXPECT_EQ(consuming.audio.size(), 1920u * 64);
    EXPECT_EQ(pool.freeCount(), 0u);

    // The consumer's next pop lets go of the picture it showed and hands its audio
    // storage on; the producer's next push brings that storage back to it.
    ASSERT_TRUE(queue.push(frame(2, Kind::Frame, &pool)));
    // The same consuming object has to be passed again: it still owns frame 1's picture and audio,
    // and this pop is what releases the one and passes on the other.
    ASSERT_TRUE(queue.pop(consuming));
    EXPECT_EQ(consuming.frameNumber, 2);
    EXPECT_EQ(pool.freeCount(), 1u) << "the first frame's picture went back to its pool";
    DecodedFrame next = frame(3);
    // next is read again after being moved from, because push leaves spent storage in it. Sixteen
    // rounds match the default capacity, and the bound turns lost storage into a failed check
    // instead of an endless loop. Popping in the same round keeps the queue from filling up and
    // blocking this thread.
    for (int round = 0; round < 16 && next.audio.data() != audioStorage; ++round) {
        ASSERT_TRUE(queue.push(std::move(next)));
        ASSERT_TRUE(queue.tryPop(consuming));
    }
    ASSERT_EQ(next.audio.data(), audioStorage) << "the storage came round to the producer";

    // The reset empties both audio vectors but keeps at least the 122880 bytes of capacity that
    // frame 1 brought. Picture, kind, number and timecode return to their defaults, while
    // monitorLanes keeps the 2 set on frame 1.
    next.resetKeepingStorage();
    EXPECT_GE(next.audio.capacity(), 1920u * 64);
    EXPECT_TRUE(next.audio.empty());
    EXPECT_TRUE(next.monitorAudio.empty());
    EXPECT_FALSE(next.picture);
    EXPECT_EQ(next.kind, Kind::Frame);
    EXPECT_EQ(next.frameNumber, 0);
    EXPECT_EQ(next.monitorLanes, 2);
    EXPECT_EQ(next.sdiTimecode, (std::array<int32_t, 4>{}));
}

TEST(DecodedFrameQueue, ShutdownWakesBlockedConsumerAndProducer) {
    DecodedFrameQueue queue;
    queue.setCapacity(2);
    ASSERT_TRUE(queue.push(frame(0)));
    ASSERT_TRUE(queue.push(frame(1)));
    // -1 means the call has not returned, 0 that it was refused and 1 that it was accepted.
    std::atomic<int> pushResult{-1};
    std::thread producer([&] { pushResult = queue.push(frame(2)) ? 1 : 0; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(pushResult, -1) << "a full queue makes the producer wait";
    // Must come before the join: nobody pops from this queue, so the producer would otherwise wait
    // for room forever.
    queue.shutdown();
    producer.join();
    EXPECT_EQ(pushResult, 0);

    DecodedFrameQueue empty;
    std::atomic<int> popResult{-1};
    std::thread consumer([&] {
        DecodedFrame out;
        popResult = empty.pop(out) ? 1 : 0;
    });
    std::this_thread::sleep_for(20ms);
    empty.shutdown();
    consumer.join();
    EXPECT_EQ(popResult, 0);
}

TEST(DecodedFrameQueue, RaisedCapacityOrDrainLetsWaitingProducerOn) {
    for (const bool byDrain : {false, true}) {
        SCOPED_TRACE(byDrain ? "drain" : "capacity");
        // Declared before the queue, so the queue and the pictures it still holds are destroyed
        // first.
        PixelBufferPool pool(kPixelFormatV210, 48, 4);
        DecodedFrameQueue queue;
        queue.setCapacity(2);
        ASSERT_TRUE(queue.push(frame(0, Kind::Frame, &pool)));
        ASSERT_TRUE(queue.push(frame(1, Kind::Frame, &pool)));
        std::atomic<bool> pushed{false};
        std::thread producer([&] { pushed = queue.push(frame(2)); });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(pushed);
        if (byDrain) {
            queue.drain();
            // The producer's own frame has no picture, so the count is 2 whether or not its push
            // has already gone through.
            EXPECT_EQ(pool.freeCount(), 2u) << "drained pictures are released";
        } else {
            queue.setCapacity(3);
        }
        producer.join();
        EXPECT_TRUE(pushed);
        // Draining removes the two old frames and leaves the late one; raising the capacity keeps
        // both and adds the third.
        EXPECT_EQ(queue.size(), byDrain ? 1 : 3);
    }
}

// Trim OUT moved while the decoder waits for room: woken, it gets its frame back to look
// at again; a wake that finds room, or comes before the wait, still pushes.
TEST(DecodedFrameQueue, AWokenProducerGetsItsFrameBackOnlyWhileTheQueueIsFull) {
    DecodedFrameQueue queue;
    queue.setCapacity(2);
    DecodedFrame first = frame(0);
    ASSERT_EQ(queue.pushUnlessWoken(first), DecodedFrameQueue::Push::Pushed);
    queue.wakeProducer();
    DecodedFrame second = frame(1);
    EXPECT_EQ(queue.pushUnlessWoken(second), DecodedFrameQueue::Push::Pushed) << "room: the wake changes nothing";

    DecodedFrame waiting = frame(2);
    std::atomic<int> result{-1};
    // This call has to block although wakeProducer ran earlier: a wake that found nobody waiting
    // is not saved up for the next wait.
    std::thread producer([&] { result = int(queue.pushUnlessWoken(waiting)); });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(result, -1) << "a full queue makes the producer wait";
    queue.wakeProducer();
    producer.join();
    EXPECT_EQ(result, int(DecodedFrameQueue::Push::Woken));
    EXPECT_EQ(waiting.frameNumber, 2) << "the frame stays the producer's";
    EXPECT_EQ(queue.size(), 2);

    queue.shutdown();
    // The queue is still full here, yet the call reports Closed at once instead of waiting for
    // room.
    EXPECT_EQ(queue.pushUnlessWoken(waiting), DecodedFrameQueue::Push::Closed);
}

// The wait before a play's first frame: it ends once the producer has filled the queue or
// queued the clip's end, and otherwise at its deadline or a shutdown, saying which.
TEST(DecodedFrameQueue, WaitUntilFullEndsWhenFullOrEndingOrGivenUp) {
    // Kinds to push in order, whether a shutdown follows them, and the result expected from
    // waitUntilFull. With a capacity of three, the two cases with an end marker stop short of full
    // and still count as full.
    struct Case {
        const char* name;
        std::vector<Kind> pushed;
        bool shutDown;
        bool full;
    };
    const Case cases[] = {
        {"filled to capacity", {Kind::Frame, Kind::Frame, Kind::Frame}, false, true},
        {"the clip's end queued", {Kind::Frame, Kind::EndOfClip}, false, true},
        {"the end before the next clip", {Kind::EndWithNextClip}, false, true},
        {"still filling at the deadline", {Kind::Frame, Kind::Frame}, false, false},
        {"shut down while filling", {Kind::Frame}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedFrameQueue queue;
        queue.setCapacity(3);
        std::thread producer([&] {
            for (const Kind kind : c.pushed) {
                std::this_thread::sleep_for(5ms);
                queue.push(frame(0, kind));
            }
            if (c.shutDown) queue.shutdown();
        });
        // A deadline the producer meets by far unless it stops short.
        const auto deadline = std::chrono::steady_clock::now() + (c.full || c.shutDown ? 10s : 200ms);
        EXPECT_EQ(queue.waitUntilFull(deadline), c.full);
        if (c.full || c.shutDown) {
            EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "woken, not timed out";
        }
        producer.join();
        if (c.full) {
            // Waiting takes nothing out, and the join above ensures that all pushes have happened
            // before they are counted.
            EXPECT_EQ(queue.size(), int(c.pushed.size()));
        }
    }
}

// The emit thread's wait that looks up at intervals: it takes a frame pushed while it
// waits, comes back empty at its deadline, and reports a shut-down queue once emptied.
TEST(DecodedFrameQueue, PopBeforeTakesAFrameOrEndsAtItsDeadlineOrTheShutdown) {
    using Pop = DecodedFrameQueue::Pop;
    // Holds the results of two successive calls: first may overlap the producer's work, second
    // runs after the producer has finished.
    struct Case {
        const char* name;
        bool pushed;
        bool shutDown;
        Pop first;
        Pop second;
    };
    const Case cases[] = {
        {"a frame pushed meanwhile", true, false, Pop::Taken, Pop::Empty},
        {"nothing by the deadline", false, false, Pop::Empty, Pop::Empty},
        {"shut down while waiting", false, true, Pop::Closed, Pop::Closed},
        {"shut down holding a frame", true, true, Pop::Taken, Pop::Closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedFrameQueue queue;
        std::thread producer([&] {
            std::this_thread::sleep_for(5ms);
            if (c.pushed) queue.push(frame(4));
            if (c.shutDown) queue.shutdown();
        });
        // A deadline the producer meets by far when it does anything at all.
        const auto longWait = std::chrono::steady_clock::now() + (c.pushed || c.shutDown ? 10s : 100ms);
        DecodedFrame out;
        // Joining first puts both the frame and the shutdown in place before the pop, so this case
        // shows that a closed queue hands out what it holds before it reports Closed.
        if (c.pushed && c.shutDown) producer.join();
        EXPECT_EQ(queue.popBefore(out, longWait), c.first);
        if (c.first == Pop::Taken) {
            EXPECT_EQ(out.frameNumber, 4);
        }
        if (c.first != Pop::Empty) {
            EXPECT_LT(std::chrono::steady_clock::now(), longWait) << "woken, not timed out";
        }
        // The case above may have joined already, and joining a thread twice throws.
        if (producer.joinable()) producer.join();
        EXPECT_EQ(queue.popBefore(out, std::chrono::steady_clock::now() + 20ms), c.second);
    }
}

}  // namespace
}  // namespace orvelo::engine
