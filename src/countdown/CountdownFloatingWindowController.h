#pragma once

// The small countdown window that stays above the others. Made on the first show, only
// hidden when the setting is turned off, and forgotten when the operator closes it, which
// also turns the setting off. Closed by the application's quit, it leaves the setting on.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace orvelo {

class AppSettings;
class CountdownEngine;
class UserDefaults;

class CountdownFloatingWindowController final : public QObject {
    Q_OBJECT
public:
    static inline const QString kFrameKey = QStringLiteral("CountdownFloatingWindow");
    static constexpr QSize kInitialSize{420, 180};
    static constexpr QSize kMinimumSize{220, 110};

    CountdownFloatingWindowController(CountdownEngine& engine, AppSettings& settings, UserDefaults& store,
                                      QObject* parent = nullptr);
    ~CountdownFloatingWindowController() override;

    // Shows the window, making it if needed, in front without taking the keyboard.
    void show();
    // Hides the window when there is one; it stays made, at its place.
    void hide();
    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class QuitWatch;

    QWidget* makeWindow();

    CountdownEngine& engine_;
    AppSettings& settings_;
    UserDefaults& store_;
    QPointer<QWidget> window_;
    QuitWatch* quitWatch_;
};

}  // namespace orvelo
