#pragma once

// Pointer events sent straight to a widget, with the buttons held, so that presses,
// moves and releases reach it exactly as given.

#include <qnamespace.h>
#include <QPointF>

class QWidget;

namespace orvelo::test {

void pressAt(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void moveTo(QWidget& widget, QPointF at);
void releaseAt(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void clickAt(QWidget& widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void hover(QWidget& widget, bool inside);
// Counts the paint events a widget receives from now on.
class PaintCounter;
PaintCounter* countPaints(QWidget& widget);
int paintsOf(const QWidget& widget);

}  // namespace orvelo::test
