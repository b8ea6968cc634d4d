#pragma once

// A repeating main-thread timer whose ticks keep to a fixed grid of its period measured
// from its start, so that a period that is not a whole number of milliseconds (1/60 s,
// 1/30 s) is kept on average and lateness does not accumulate. Missed ticks are skipped.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace orvelo {

class PollTimer : public QObject {
    Q_OBJECT
public:
    PollTimer(std::chrono::nanoseconds period, std::function<void()> tick, QObject* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return running_; }
    std::chrono::nanoseconds period() const { return period_; }

private:
    void fire();
    void scheduleNext();

    QTimer timer_;
    std::chrono::nanoseconds period_;
    std::function<void()> tick_;
    std::chrono::steady_clock::time_point origin_;
    std::int64_t ticks_ = 0;
    bool running_ = false;
};

}  // namespace orvelo
