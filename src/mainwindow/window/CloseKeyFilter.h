#pragma once

// Ctrl+W in the main window asks the application to quit, through the quit confirmation;
// with any other modifier, or in any other window, the key passes on (Ctrl+W still closes
// those windows).

#include <QObject>

#include <functional>

class QWidget;

namespace orvelo {

class CloseKeyFilter final : public QObject {
    Q_OBJECT
public:
    CloseKeyFilter(const QWidget& mainWindow, std::function<void()> requestQuit, QObject* parent = nullptr);

    // Installed on the application: true (consumed) only for the main window's Ctrl+W.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget& mainWindow_;
    std::function<void()> requestQuit_;
};

}  // namespace orvelo
