/*
 * Ties the OSC log's capture flag to the life of its window: show() switches it on, and the event
 * filter placed on the window switches it off again at close.
 */
#include "settingsui/OSCLogWindowController.h"

#include "remote/osc/OSCLog.h"
#include "settingsui/OSCLogView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace orvelo {

OSCLogWindowController::OSCLogWindowController(OSCLog& log, QObject* parent) : QObject(parent), log_(log) {}

// Defaulted here, where OSCLogView is a complete type, because the unique_ptr has to delete it.
OSCLogWindowController::~OSCLogWindowController() = default;

void OSCLogWindowController::show() {
    log_.clear();
    log_.setCapturing(true);
    if (!window_) {
        window_ = std::make_unique<OSCLogView>(log_);
        window_->setWindowTitle(QStringLiteral("OSC Incoming Log"));
        window_->resize(kInitialSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
        window_->installEventFilter(this);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Only observes: the base filter returns false, so the close event still reaches the window, which
// hides and stays owned by window_.
bool OSCLogWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.get() && event->type() == QEvent::Close) log_.setCapturing(false);
    return QObject::eventFilter(watched, event);
}

}  // namespace orvelo
