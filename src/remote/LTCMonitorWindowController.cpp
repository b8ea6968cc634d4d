/*
 * Builds the monitor window on demand and writes its geometry to the store on moves, resizes and
 * its close, so the last frame is stored before the window deletes itself. show() reuses the
 * window while window_ points at one. The QPointer turns null when the closed window is destroyed,
 * and the next show() then builds another.
 */
#include "remote/LTCMonitorWindowController.h"

#include "core/UserDefaults.h"
#include "remote/LTCMonitorView.h"
#include "ui/GiveWayToQuestions.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace orvelo {
namespace {

// With 1920 by 1050 pixels available at the origin, a 460 by 170 window goes to (730, 440).
// Without a screen the window stays where it is.
void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace

LTCMonitorWindowController::LTCMonitorWindowController(const LTCReceiver& receiver, UserDefaults& store,
                                                       QObject* parent)
    : QObject(parent), receiver_(receiver), store_(store) {}

void LTCMonitorWindowController::show() {
    if (!window_) window_ = makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

QWidget* LTCMonitorWindowController::makeWindow() {
    // A tool window above the others, deleted on close so that the next show() makes a new one.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    giveWayToQuestions(*window);
    window->setWindowTitle(QStringLiteral("Incoming Timecode"));
    window->setMinimumSize(kMinimumSize);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new LTCMonitorView(receiver_, window));

    window->resize(kInitialSize);
    const std::optional<QByteArray> frame = store_.dataValue(kFrameKey);
    // restoreGeometry() is tried only when a frame is stored; without one the window keeps
    // kInitialSize.
    if (!frame || !window->restoreGeometry(*frame) || window->width() < kNarrowestRestoredWidth) centreOnScreen(window);
    window->installEventFilter(this);
    return window;
}

bool LTCMonitorWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Close))
        saveFrame();
    return QObject::eventFilter(watched, event);
}

void LTCMonitorWindowController::saveFrame() {
    // The Close event comes while the window is still visible, so the final frame passes this
    // test.
    if (window_ && window_->isVisible()) store_.setData(kFrameKey, window_->saveGeometry());
}

}  // namespace orvelo
