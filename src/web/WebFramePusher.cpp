#include "web/WebFramePusher.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "core/ThreadHandOff.h"
#include "engine/player_api.h"
#include "log/Log.h"
#include "web/LiveSynthPushGate.h"
#include "web/WebPictureDrawing.h"

namespace orvelo {

// The pusher's thread and its queue. Everything a job touches besides `stopped` (the pool
// and its size) belongs to that thread alone.
class WebFramePusher::Worker {
public:
    Worker(QString rowKey, LiveSynthPushGate& gate) : rowKey_(std::move(rowKey)), gate_(gate) {
        thread_ = std::thread([this] { run(); });
    }

    // Refuses the jobs not yet started; those still queued answer into the void, as the
    // hand-off that would deliver their answers goes with the worker.
    ~Worker() {
        markStopped();
        {
            std::lock_guard guard(queueLock_);
            quitting_ = true;
        }
        queueReady_.notify_one();
        thread_.join();
    }

    void ingest(QImage image, int width, int height, Done done) {
        enqueue([this, image = std::move(image), width, height, done = std::move(done)]() mutable {
            const auto t0 = std::chrono::steady_clock::now();
            std::int32_t code = -1;
            if (!isStopped()) code = makeAndPush(image, width, height);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            post([done = std::move(done), code, ms] { done(code, ms); });
        });
    }

    void stop(std::function<void()> then) {
        markStopped();
        enqueue([this, then = std::move(then)]() mutable {
            pool_.reset();
            poolWidth_ = 0;
            poolHeight_ = 0;
            post(std::move(then));
        });
    }

private:
    struct PoolDestroy {
        void operator()(orvelo_pixel_buffer_pool* pool) const { pixel_buffer_pool_destroy(pool); }
    };
    using PoolHandle = std::unique_ptr<orvelo_pixel_buffer_pool, PoolDestroy>;

    bool isStopped() {
        std::lock_guard guard(stopLock_);
        return stopped_;
    }

    void markStopped() {
        std::lock_guard guard(stopLock_);
        stopped_ = true;
    }

    void enqueue(std::function<void()> job) {
        {
            std::lock_guard guard(queueLock_);
            jobs_.push_back(std::move(job));
        }
        queueReady_.notify_one();
    }

    // Run on the main thread; dropped with `mainThread_` when the pusher goes first.
    void post(std::function<void()> call) { mainThread_.post(std::move(call)); }

    void run() {
        pthread_setname_np(pthread_self(), "orvelo.web.push");
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock guard(queueLock_);
                queueReady_.wait(guard, [this] { return quitting_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::int32_t makeAndPush(const QImage& image, int width, int height) {
        orvelo_pixel_buffer* picture = makePicture(image, width, height);
        if (picture == nullptr) return -1;
        const std::int32_t code = gate_.push(rowKey_, picture);
        pixel_buffer_release(picture);
        return code;
    }

    // A picture of exactly width x height from the pool kept for that raster, with the
    // image drawn in; null when none can be made.
    orvelo_pixel_buffer* makePicture(const QImage& image, int width, int height) {
        if (width <= 0 || height <= 0) return nullptr;
        if (!pool_ || poolWidth_ != width || poolHeight_ != height) {
            orvelo_pixel_buffer_pool* pool = pixel_buffer_pool_create(PIXEL_FORMAT_BGRA, width, height);
            if (pool == nullptr) {
                // The old pool stays, so the next snapshot tries again.
                log::error("WEB", log::format("could not create a %dx%d buffer pool", width, height));
                return nullptr;
            }
            pool_.reset(pool);
            poolWidth_ = width;
            poolHeight_ = height;
        }
        orvelo_pixel_buffer* picture = pixel_buffer_pool_acquire(pool_.get());
        if (picture == nullptr) return nullptr;
        if (!WebPictureDrawing::draw(image, picture)) {
            pixel_buffer_release(picture);
            return nullptr;
        }
        return picture;
    }

    const QString rowKey_;
    LiveSynthPushGate& gate_;
    // Made on the main thread: answers reach it through this hand-off.
    ThreadHandOff mainThread_;

    std::mutex stopLock_;
    bool stopped_ = false;

    std::mutex queueLock_;
    std::condition_variable queueReady_;
    std::deque<std::function<void()>> jobs_;
    bool quitting_ = false;

    PoolHandle pool_;
    int poolWidth_ = 0;
    int poolHeight_ = 0;

    std::thread thread_;
};

WebFramePusher::WebFramePusher(QString rowKey, LiveSynthPushGate& gate)
    : worker_(std::make_unique<Worker>(std::move(rowKey), gate)) {}

WebFramePusher::~WebFramePusher() = default;

void WebFramePusher::ingest(QImage image, int width, int height, Done done) {
    worker_->ingest(std::move(image), width, height, std::move(done));
}

void WebFramePusher::stop(std::function<void()> then) { worker_->stop(std::move(then)); }

}  // namespace orvelo
