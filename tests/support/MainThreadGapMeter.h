#pragma once

// The main thread's longest stretch without a turn of its event loop, from the meter's making
// on: a precise 1 ms timer notes each turn. The longest stretch is given twice, as time on the
// clock and as the main thread's own processor time in it, which tells work on the main thread
// from waiting for a processor on a busy machine. The page faults the main thread took in its
// stretch of most work tell touching memory new to the process from computing.

#include <QObject>
#include <QTimer>

#include <chrono>

namespace orvelo::test {

class MainThreadGapMeter : public QObject {
public:
    MainThreadGapMeter();

    double longestMs() const { return longestMs_; }
    double longestWorkMs() const { return longestWorkMs_; }
    long longestWorkPageFaults() const { return longestWorkPageFaults_; }

private:
    void turn();

    QTimer timer_;
    std::chrono::steady_clock::time_point lastTurn_;
    double lastWorkMs_ = 0;
    long lastPageFaults_ = 0;
    double longestMs_ = 0;
    double longestWorkMs_ = 0;
    long longestWorkPageFaults_ = 0;
};

}  // namespace orvelo::test
