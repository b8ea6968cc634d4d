/*
 * Filters events for the whole application and reports left presses to one handler, which runs
 * before the press is delivered. The native window is matched to its top-level widget, and the
 * click position then picks the widget hit. The two text control tests let a handler judge that
 * widget.
 */
#include "ui/ClickMonitor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

namespace orvelo {
namespace {

// Null when no top-level widget owns the native window; the handler then gets null for both
// arguments.
QWidget* widgetOfWindow(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

}  // namespace

ClickMonitor::ClickMonitor(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

ClickMonitor::~ClickMonitor() {
    // The application object may already be gone when a monitor outlives it.
    if (qApp) qApp->removeEventFilter(this);
}

bool ClickMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Watching the window, not its widgets, sees each press once and before the widget.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType()) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return false;
    QWidget* window = widgetOfWindow(static_cast<QWindow*>(watched));
    QWidget* hit = nullptr;
    if (window) {
        const QPoint position = press->position().toPoint();
        if (window->rect().contains(position)) {
            hit = window->childAt(position);
            // Bare window background counts as a hit on the window itself, so a null hit with a
            // valid window means the press fell outside it.
            if (!hit) hit = window;
        }
    }
    handler_(window, hit);
    return false;
}

bool isTextControl(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// A null hit gives false.
bool landsOnTextControl(const QWidget* hit) {
    for (const QWidget* widget = hit; widget; widget = widget->parentWidget())
        if (isTextControl(widget)) return true;
    return false;
}

}  // namespace orvelo
