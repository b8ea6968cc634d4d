/*
 * Swallows Ctrl+W presses that reach a widget of one given window and calls the quit callback in
 * their place.
 */
#include "mainwindow/window/CloseKeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace orvelo {

CloseKeyFilter::CloseKeyFilter(const QWidget& mainWindow, std::function<void()> requestQuit, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow), requestQuit_(std::move(requestQuit)) {}

bool CloseKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // A filter on the application also sees receivers that are not widgets; the cast gives null
    // for those and the event goes on.
    auto* widget = qobject_cast<QWidget*>(watched);
    // A dialog is its own window(), even when parented to the main window, so its keys pass.
    if (widget == nullptr || widget->window() != &mainWindow_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Exactly Ctrl: Ctrl+Shift+W and the like are left to whoever wants them.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_W || modifiers != Qt::ControlModifier) return false;
    requestQuit_();
    return true;
}

}  // namespace orvelo
