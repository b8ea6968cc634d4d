#pragma once

// Owns the floating "Incoming Timecode" window; the window is made anew after each close.

#include <QPointer>
#include <QWidget>

namespace orvelo {

// Not built yet: the window is empty and black; it shows no timecode.
class LTCMonitorWindowController {
public:
    static LTCMonitorWindowController& shared();

    // Opens the window, or brings it to the front when it is open. Main thread.
    void show();
    QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
};

}  // namespace orvelo
