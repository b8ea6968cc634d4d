/*
 * Calls a handler from its own thread at evenly spaced refresh instants until stopped. The mutex
 * guards the stop flag, and the condition variable serves as both the timer and the means to cut a
 * wait short.
 */
#include "player/ScreenRefreshSource.h"

#include <QScreen>

#include <pthread.h>

#include <chrono>

namespace orvelo {
namespace {

constexpr double kFallbackRefreshHz = 60.0;
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

int64_t periodFor(double refreshRateHz) {
    // The comparison also fails for NaN, which therefore falls back too.
    const double rate = refreshRateHz >= 1.0 && refreshRateHz <= 1000.0 ? refreshRateHz : kFallbackRefreshHz;
    // Adding a half rounds to the nearest nanosecond: 60 Hz gives 16666667.
    return int64_t(double(kNanosecondsPerSecond) / rate + 0.5);
}

}  // namespace

ScreenRefreshSource::ScreenRefreshSource(double refreshRateHz) : periodNs_(periodFor(refreshRateHz)) {}

double ScreenRefreshSource::refreshRateOf(const QScreen* screen) {
    return screen != nullptr ? screen->refreshRate() : kFallbackRefreshHz;
}

ScreenRefreshSource::~ScreenRefreshSource() { stop(); }

bool ScreenRefreshSource::start(Handler handler) {
    // Assigning over a thread that is still joinable would terminate the program.
    stop();
    std::lock_guard guard(mutex_);
    stopping_ = false;
    thread_ = std::thread([this, handler = std::move(handler)] { run(handler); });
    return true;
}

void ScreenRefreshSource::stop() {
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ScreenRefreshSource::run(Handler handler) {
    pthread_setname_np(pthread_self(), "ORVELO preview");
    using Clock = std::chrono::steady_clock;
    const std::chrono::nanoseconds period(periodNs_);
    Clock::time_point due = Clock::now() + period;
    std::unique_lock guard(mutex_);
    while (!wake_.wait_until(guard, due, [this] { return stopping_; })) {
        // With a 10 ms period, due at 100 and now at 135, due moves to 130 and the next wait ends
        // at 140.
        const Clock::time_point now = Clock::now();
        // A late wake serves the latest refresh instant that has passed, not each one missed.
        if (now >= due + period) due += ((now - due) / period) * period;
        RefreshTimestamp stamp;
        stamp.videoTime = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
        stamp.videoTimeScale = kNanosecondsPerSecond;
        stamp.videoRefreshPeriod = periodNs_;
        stamp.actualRefreshPeriod = double(periodNs_) / double(kNanosecondsPerSecond);
        // Unlocked so that stop() can raise the flag while the handler runs.
        guard.unlock();
        handler(stamp);
        guard.lock();
        due += period;
    }
}

}  // namespace orvelo
