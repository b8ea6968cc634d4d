#pragma once

// The main thread's longest uninterrupted stretch, over an operator's action and every turn
// of its event loop until the action has run to its end; between turns the loop sleeps, as
// an idle window does.

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>

class MainThreadStallWatch {
public:
    using Clock = std::chrono::steady_clock;

    template <typename Action>
    void run(Action&& action) {
        const auto start = Clock::now();
        action();
        longest_ = std::max(longest_, std::chrono::duration<double>(Clock::now() - start).count());
    }
    // False when `done` still does not hold after `giveUp`.
    template <typename Done>
    bool turnUntil(Done&& done, std::chrono::seconds giveUp = std::chrono::seconds(15)) {
        const auto until = Clock::now() + giveUp;
        while (!done()) {
            if (Clock::now() > until) return false;
            run([] { QCoreApplication::processEvents(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Seconds.
    double longest() const { return longest_; }

private:
    double longest_ = 0;
};
