/*
 * Creates one window on the first show() and reuses it afterwards, so its size and position are
 * set only at creation. The pointer turns null if the window is destroyed elsewhere, and the next
 * show() then builds another.
 */
#include "tools/SystemStatsWindowController.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvelo {

SystemStatsWindowController& SystemStatsWindowController::shared() {
    static SystemStatsWindowController controller;
    return controller;
}

void SystemStatsWindowController::show() {
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setWindowTitle(QStringLiteral("System Stats"));
        window_->resize(560, 680);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace orvelo
