/*
 * Draws the connector, trace and lock symbols in coordinates from 0 to 1 and lists them by name in
 * a static table, returned as a span that stays valid. Strokes use the pen the caller has set, and
 * filled parts take their colour from that pen.
 */
#include "ui/symbols/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace orvelo {

namespace {

// A plug: a body with two pins and a cable leaving to the left.
void drawCableConnector(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(0.08, 0.5), QPointF(0.36, 0.5));
    painter.drawRoundedRect(QRectF(0.36, 0.3, 0.3, 0.4), 0.06, 0.06);
    painter.drawLine(QPointF(0.66, 0.4), QPointF(0.9, 0.4));
    painter.drawLine(QPointF(0.66, 0.6), QPointF(0.9, 0.6));
}

void drawCableConnectorSlash(QPainter& painter) {
    // Leaves the pen as it was, so the slash is drawn in the same stroke.
    drawCableConnector(painter);
    painter.drawLine(QPointF(0.16, 0.12), QPointF(0.84, 0.88));
}

// A heartbeat trace.
void drawWaveformPathEcg(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(
        QPolygonF({{0.04, 0.55}, {0.3, 0.55}, {0.38, 0.35}, {0.48, 0.82}, {0.58, 0.16}, {0.68, 0.55}, {0.96, 0.55}}));
}

void drawLockFill(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(0.32, 0.48);
    shackle.lineTo(0.32, 0.32);
    // Sweeps clockwise over the top from (0.32, 0.3) to (0.68, 0.3); the legs end at 0.48, just
    // under the body's top edge at 0.44.
    shackle.arcTo(QRectF(0.32, 0.12, 0.36, 0.36), 180, -180);
    shackle.lineTo(0.68, 0.48);
    painter.drawPath(shackle);
    // The colour must be read before the pen is switched off, since that replaces the pen and its
    // colour.
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0.2, 0.44, 0.6, 0.46), 0.08, 0.08);
}

constexpr SymbolEntry kColumnSymbols[] = {
    {"cable.connector", drawCableConnector},
    {"cable.connector.slash", drawCableConnectorSlash},
    {"waveform.path.ecg", drawWaveformPathEcg},
    {"lock.fill", drawLockFill},
};

}  // namespace

std::span<const SymbolEntry> columnSymbols() { return kColumnSymbols; }

}  // namespace orvelo
