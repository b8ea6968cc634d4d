#pragma once

// Display refreshes at a screen's refresh rate from a precise timer thread. Each tick's
// video time is the refresh instant it serves on the monotonic clock, in nanoseconds, so
// refreshes the thread could not keep up with show as gaps in video time.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "player/PreviewRefreshSource.h"

class QScreen;

namespace orvelo {

class ScreenRefreshSource final : public PreviewRefreshSource {
public:
    // A rate outside 1…1000 Hz (an unknown screen) counts as 60 Hz.
    explicit ScreenRefreshSource(double refreshRateHz);
    // The screen's refresh rate, or 60 Hz without a screen. Main thread.
    static double refreshRateOf(const QScreen* screen);
    ~ScreenRefreshSource() override;

    bool start(Handler handler) override;
    void stop() override;

private:
    void run(Handler handler);

    const int64_t periodNs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvelo
