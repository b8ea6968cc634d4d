#include "ui/symbols/SymbolPainter.h"

#include <QPainter>

namespace orvelo {

namespace {

void drawRepeat(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(0.14, 0.22, 0.72, 0.56), 30 * 16, 300 * 16);
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.74, 0.12}, {0.9, 0.3}, {0.68, 0.34}}));
}

constexpr SymbolEntry kPlaylistSymbols[] = {
    {"repeat", drawRepeat},
};

}  // namespace

std::span<const SymbolEntry> playlistSymbols() { return kPlaylistSymbols; }

}  // namespace orvelo
