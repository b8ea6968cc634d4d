/*
 * Builds a top-level window around a SystemStatsView and ties the monitor's sampling to it. show()
 * starts the monitor before the window is made or raised, and the event filter installed on the
 * window stops it when a close event arrives. Both window pointers are QPointers, so they read
 * null once the window is deleted and the next show() builds a new one.
 */
#include "tools/stats/SystemStatsWindowController.h"

#include "tools/stats/SystemStatsMonitor.h"
#include "tools/stats/SystemStatsView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace orvelo {

SystemStatsWindowController::SystemStatsWindowController(SystemStatsMonitor& monitor, AppSettings& settings)
    : monitor_(monitor), settings_(settings) {}

SystemStatsWindowController::~SystemStatsWindowController() { destroyWindow(); }

// Deleting null does nothing, so this may run before any show() or twice. The view is the window's
// child and goes with it.
void SystemStatsWindowController::destroyWindow() { delete window_; }

SystemStatsView* SystemStatsWindowController::view() const { return view_; }

void SystemStatsWindowController::show() {
    monitor_.start();
    if (!window_) makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SystemStatsWindowController::makeWindow() {
    // Closing only hides the window: it is not deleted on close.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("System Stats"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SystemStatsView(monitor_, settings_, SystemStatsView::systemUptime, window);
    layout->addWidget(view_);
    window->resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->installEventFilter(this);
    window_ = window;
}

bool SystemStatsWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Closed, not minimised: minimising keeps the sampling going.
    if (watched == window_ && event->type() == QEvent::Close) monitor_.stop();
    // The base returns false, so the close event still reaches the window and hides it.
    return QObject::eventFilter(watched, event);
}

}  // namespace orvelo
