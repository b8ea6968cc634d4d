#pragma once

// Runs a device scan on the global thread pool, off the main thread, and hands its result
// to the main thread, where it is published only when no later scan has started since:
// overlapping scans may finish in any order, and an older one must never replace the
// newer list.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvelo::player {

class BackgroundScan {
public:
    // Publishes one scan's result; runs on the main thread.
    using Publisher = std::function<void()>;

    // `owner` receives the results; they are dropped once it is gone.
    explicit BackgroundScan(QObject* owner) : owner_(owner) {}

    // Call on the main thread. `scan` runs on a pool thread and must not touch the owner;
    // the publisher it returns runs on the main thread, unless a later scan has started
    // or the owner has gone by then.
    void start(std::function<Publisher()> scan);

private:
    QObject* owner_;
    // Read and written on the main thread only; shared so that a result arriving after
    // the owner has gone can still be checked.
    std::shared_ptr<uint64_t> latestGeneration_ = std::make_shared<uint64_t>(0);
};

}  // namespace orvelo::player
