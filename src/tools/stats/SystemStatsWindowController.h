#pragma once

// Owns the one "System Stats" window: made on the first show() and kept when the user
// closes it, so a later show() brings back the same window at its last place and size.
// The monitor samples from each show() until the window closes. Main thread.

#include <QPointer>
#include <QWidget>

namespace orvelo {

class AppSettings;
class SystemStatsMonitor;
class SystemStatsView;

class SystemStatsWindowController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 680;

    SystemStatsWindowController(SystemStatsMonitor& monitor, AppSettings& settings);
    ~SystemStatsWindowController() override;

    // Starts the monitor (nothing when it runs) and opens the window, or brings it to the front.
    void show();
    // Deletes the window while the application still exists; a later show() makes a new one.
    void destroyWindow();

    QWidget* window() const { return window_; }
    SystemStatsView* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWindow();

    SystemStatsMonitor& monitor_;
    AppSettings& settings_;
    QPointer<QWidget> window_;
    QPointer<SystemStatsView> view_;
};

}  // namespace orvelo
