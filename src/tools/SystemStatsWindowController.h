#pragma once

// Owns the one "System Stats" window; closing it keeps the window for the next show().

#include <QPointer>
#include <QWidget>

namespace orvelo {

// Not built yet: the window is empty; nothing is sampled.
class SystemStatsWindowController {
public:
    static SystemStatsWindowController& shared();

    // Opens the window, or brings it to the front when it exists. Main thread.
    void show();
    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
};

}  // namespace orvelo
