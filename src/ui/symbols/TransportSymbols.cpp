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

// Two triangles pointing left, side by side (rewind); "forward.fill" is drawn with the
// playlist's symbols.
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

// A ribbon with a notch cut into its lower edge.
void drawBookmarkFill(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.24, 0.08}, {0.76, 0.08}, {0.76, 0.92}, {0.5, 0.7}, {0.24, 0.92}}));
}

constexpr SymbolEntry kTransportSymbols[] = {
    {"play.fill", drawPlayFill},
    {"pause.fill", drawPauseFill},
    {"backward.fill", drawBackwardFill},
    {"forward.end.fill", drawForwardEndFill},
    {"backward.end.fill", drawBackwardEndFill},
    {"arrowtriangle.forward.fill", drawArrowtriangleForwardFill},
    {"bookmark.fill", drawBookmarkFill},
    // "arrow.uturn.up" (the AUTO label's first-clip mode) is drawn with the playlist's symbols.
};

}  // namespace

std::span<const SymbolEntry> transportSymbols() { return kTransportSymbols; }

}  // namespace orvelo
