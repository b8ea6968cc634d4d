#include "ui/symbols/SymbolPainter.h"

#include <QPainter>
#include <QPolygonF>

namespace orvelo {

namespace {

void drawPlayFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.22, 0.12}, {0.88, 0.5}, {0.22, 0.88}}));
}

void drawPauseFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0.2, 0.14, 0.2, 0.72), 0.04, 0.04);
    painter.drawRoundedRect(QRectF(0.6, 0.14, 0.2, 0.72), 0.04, 0.04);
}

// Two triangles pointing right, side by side (fast forward).
void drawForwardFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.06, 0.22}, {0.5, 0.5}, {0.06, 0.78}}));
    painter.drawPolygon(QPolygonF({{0.5, 0.22}, {0.94, 0.5}, {0.5, 0.78}}));
}

void drawBackwardFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.94, 0.22}, {0.5, 0.5}, {0.94, 0.78}}));
    painter.drawPolygon(QPolygonF({{0.5, 0.22}, {0.06, 0.5}, {0.5, 0.78}}));
}

// A triangle against a bar: skip to the end (next clip) or to the start (previous clip).
void drawForwardEndFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.16, 0.2}, {0.7, 0.5}, {0.16, 0.8}}));
    painter.drawRoundedRect(QRectF(0.72, 0.2, 0.12, 0.6), 0.03, 0.03);
}

void drawBackwardEndFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.84, 0.2}, {0.3, 0.5}, {0.84, 0.8}}));
    painter.drawRoundedRect(QRectF(0.16, 0.2, 0.12, 0.6), 0.03, 0.03);
}

void drawArrowtriangleForwardFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.2, 0.16}, {0.84, 0.5}, {0.2, 0.84}}));
}

// An arrow that rises, turns over and points back down on the left: back to the first clip.
void drawArrowUturnUp(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(0.72, 0.9), QPointF(0.72, 0.42));
    painter.drawArc(QRectF(0.28, 0.2, 0.44, 0.44), 0, 180 * 16);
    painter.drawLine(QPointF(0.28, 0.42), QPointF(0.28, 0.56));
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.12, 0.52}, {0.44, 0.52}, {0.28, 0.76}}));
}

constexpr SymbolEntry kTransportSymbols[] = {
    {"play.fill", drawPlayFill},
    {"pause.fill", drawPauseFill},
    {"forward.fill", drawForwardFill},
    {"backward.fill", drawBackwardFill},
    {"forward.end.fill", drawForwardEndFill},
    {"backward.end.fill", drawBackwardEndFill},
    {"arrowtriangle.forward.fill", drawArrowtriangleForwardFill},
    {"arrow.uturn.up", drawArrowUturnUp},
};

}  // namespace

std::span<const SymbolEntry> transportSymbols() { return kTransportSymbols; }

}  // namespace orvelo
