#pragma once

// Owns the "OSC Incoming Log" window. Each show() clears the log and starts capturing;
// closing the window stops capturing. The window is made once, centred, and kept after a
// close, so that it comes back with the size and place it had.

#include <QObject>
#include <QSize>

#include <memory>

class OSCLog;

namespace orvelo {

class OSCLogView;

class OSCLogWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{580, 440};

    explicit OSCLogWindowController(OSCLog& log, QObject* parent = nullptr);
    ~OSCLogWindowController() override;

    // Starts a fresh capture and brings the window to the front. Main thread.
    void show();
    // Null until the first show().
    OSCLogView* window() const { return window_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OSCLog& log_;
    std::unique_ptr<OSCLogView> window_;
};

}  // namespace orvelo
