#include "ui/PaintingThreads.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace orvelo {

namespace {

// Tasks that each hold their thread until all of them run, so that the pool makes a
// thread for every one; for a second at most, so that a pool some other work keeps busy
// is never held up for long.
struct AllThreadsStarted {
    explicit AllThreadsStarted(int count) : count(count) {}

    void arriveAndWait() {
        std::unique_lock lock(mutex);
        ++started;
        allStarted.notify_all();
        allStarted.wait_for(lock, std::chrono::seconds(1), [this] { return started == count; });
    }

    const int count;
    std::mutex mutex;
    std::condition_variable allStarted;
    int started = 0;
};

}  // namespace

void keepPaintingThreadsReady() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    const auto gate = std::make_shared<AllThreadsStarted>(count);
    for (int i = 0; i < count; ++i) pool->start([gate] { gate->arriveAndWait(); });
}

}  // namespace orvelo
