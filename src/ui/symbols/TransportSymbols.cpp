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

constexpr SymbolEntry kTransportSymbols[] = {
    {"play.fill", drawPlayFill},
    {"pause.fill", drawPauseFill},
};

}  // namespace

std::span<const SymbolEntry> transportSymbols() { return kTransportSymbols; }

}  // namespace orvelo
