#include "RowEvents.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace orvelo::test {

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

namespace {

void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

void pressAt(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers) {
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
}

void moveTo(QWidget& widget, QPointF at) { send(widget, QEvent::MouseMove, at, Qt::LeftButton, Qt::NoModifier); }

void releaseAt(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers) {
    send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

void clickAt(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers) {
    pressAt(widget, at, modifiers);
    releaseAt(widget, at, modifiers);
}

void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent event(QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)), widget.mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(&widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }
}

PaintCounter* countPaints(QWidget& widget) { return new PaintCounter(widget); }

int paintsOf(const QWidget& widget) {
    for (const QObject* child : widget.children()) {
        if (const auto* counter = dynamic_cast<const PaintCounter*>(child)) return counter->paints;
    }
    return -1;
}

}  // namespace orvelo::test
