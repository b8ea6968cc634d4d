/*
 * Draws a question mark in a ring and offers it as a one-entry table for the lookup by name. Ring
 * and hook are stroked first, because the dot is filled without the pen.
 */
#include "ui/symbols/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelo {

namespace {

void drawQuestionmarkCircle(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    QPainterPath hook;
    hook.moveTo(0.38, 0.4);
    hook.cubicTo(0.38, 0.26, 0.62, 0.26, 0.62, 0.4);
    hook.cubicTo(0.62, 0.5, 0.5, 0.5, 0.5, 0.6);
    painter.drawPath(hook);
    // Read the pen's colour before the next line removes the pen.
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(0.5, 0.72), 0.05, 0.05);
}

constexpr SymbolEntry kRemoteSymbols[] = {
    {"questionmark.circle", drawQuestionmarkCircle},
};

}  // namespace

std::span<const SymbolEntry> remoteSymbols() { return kRemoteSymbols; }

}  // namespace orvelo
