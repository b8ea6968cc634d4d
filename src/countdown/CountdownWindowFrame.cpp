/*
 * Restores a window's saved geometry, or centres the window, then watches its events to save the
 * geometry again. The watcher is a child of the window, so its references to the window and the
 * store are used only while the window lives; the store must outlast it.
 */
#include "countdown/CountdownWindowFrame.h"

#include "core/UserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvelo {

namespace {

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    // move() places the outer frame, so the frame's rectangle is what gets centred, not the
    // content's.
    window.move(frame.topLeft());
}

}  // namespace

CountdownWindowFrame::CountdownWindowFrame(QWidget& window, UserDefaults& store, QString key)
    : QObject(&window), window_(window), store_(store), key_(std::move(key)) {}

void CountdownWindowFrame::keep(QWidget& window, UserDefaults& store, const QString& key, QSize initialSize) {
    window.resize(initialSize);
    const std::optional<QByteArray> frame = store.dataValue(key);
    // A restored width of 99 is centred, 100 stays where it was.
    if (!frame || !window.restoreGeometry(*frame) || window.width() < kNarrowestRestoredWidth) centreOnScreen(window);
    window.installEventFilter(new CountdownWindowFrame(window, store, key));
}

bool CountdownWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Close))
        save();
    return QObject::eventFilter(watched, event);
}

void CountdownWindowFrame::save() {
    // A close event arrives while the window is still visible, so the last frame is saved too.
    if (window_.isVisible()) store_.setData(key_, window_.saveGeometry());
}

}  // namespace orvelo
