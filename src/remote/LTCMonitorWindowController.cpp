#include "remote/LTCMonitorWindowController.h"

namespace orvelo {

LTCMonitorWindowController& LTCMonitorWindowController::shared() {
    static LTCMonitorWindowController controller;
    return controller;
}

void LTCMonitorWindowController::show() {
    if (!window_) {
        // Deleted on close, so that the next show() builds a fresh window.
        window_ = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setWindowTitle(QStringLiteral("Incoming Timecode"));
        window_->setMinimumSize(260, 110);
        window_->resize(460, 170);
        window_->setStyleSheet(QStringLiteral("background-color: black;"));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace orvelo
