#pragma once

// Owns the floating "Incoming Timecode" window. The window is made anew after each close;
// its place and size are kept in the user defaults under "LTCMonitorWindow", so that a new
// window opens where the last one was. Opening or closing it changes nothing else.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvelo {

class LTCReceiver;
class UserDefaults;

class LTCMonitorWindowController final : public QObject {
    Q_OBJECT
public:
    static inline const QString kFrameKey = QStringLiteral("LTCMonitorWindow");
    static constexpr QSize kInitialSize{460, 170};
    static constexpr QSize kMinimumSize{260, 110};
    // A restored frame narrower than this is centred on the screen.
    static constexpr int kNarrowestRestoredWidth = 100;

    LTCMonitorWindowController(const LTCReceiver& receiver, UserDefaults& store, QObject* parent = nullptr);

    // Opens the window, or brings it to the front when it is open. Main thread.
    void show();
    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeWindow();
    void saveFrame();

    const LTCReceiver& receiver_;
    UserDefaults& store_;
    QPointer<QWidget> window_;
};

}  // namespace orvelo
