#pragma once

// Turns a web page's snapshots into frames of the row's live clip: on a worker thread of
// its own it draws each snapshot into a 32-bit BGRA picture of the engine's raster, taken
// from a pool kept for that raster, pushes it through the gate and reports the engine's
// answer on the main thread. Pushes of one row reach the engine in snapshot order.

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvelo {

class LiveSynthPushGate;

class WebFramePusher {
public:
    // -1 nothing was pushed (stopped, or no picture could be made), else the engine's
    // answer: 0 refused, 1 cached, 2 the next clip's frame replaced, 3 the current clip's.
    using Done = std::function<void(std::int32_t code, double milliseconds)>;

    WebFramePusher(QString rowKey, LiveSynthPushGate& gate);
    // Waits for the job in progress; answers not yet delivered are dropped.
    ~WebFramePusher();
    WebFramePusher(const WebFramePusher&) = delete;
    WebFramePusher& operator=(const WebFramePusher&) = delete;

    // Main thread: queues `image` to be drawn into a `width` x `height` picture and pushed.
    // `done` runs on the main thread exactly once, with -1 when the pusher was stopped
    // before the job started; `milliseconds` counts the drawing and the push, not the wait.
    void ingest(QImage image, int width, int height, Done done);

    // Main thread: refuses every job not yet started, then, after the queued jobs have
    // answered, releases the pool and runs `then` on the main thread.
    void stop(std::function<void()> then);

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace orvelo
