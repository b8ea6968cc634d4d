#include "ui/symbols/SymbolPainter.h"

#include <QPainter>

namespace orvelo {

namespace {

// A flat drive case with its activity light at the right.
void drawInternalDrive(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.08, 0.3, 0.84, 0.4), 0.1, 0.1);
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(QPointF(0.76, 0.5), 0.05, 0.05);
}

// The drive case standing on its own, with a cable port at the bottom.
void drawExternalDrive(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.08, 0.22, 0.84, 0.46), 0.14, 0.14);
    painter.drawLine(QPointF(0.26, 0.8), QPointF(0.74, 0.8));
    painter.setBrush(painter.pen().color());
    painter.drawEllipse(QPointF(0.76, 0.45), 0.05, 0.05);
}

constexpr SymbolEntry kDriveSymbols[] = {
    {"internaldrive", drawInternalDrive},
    {"externaldrive", drawExternalDrive},
};

}  // namespace

std::span<const SymbolEntry> driveSymbols() { return kDriveSymbols; }

}  // namespace orvelo
