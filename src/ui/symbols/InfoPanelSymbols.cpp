/*
 * Draws a small group of outlined symbols in the unit square and lists them in a table of names
 * and functions. The lookup in SymbolPainter.cpp searches that table, and drawSymbolPaths calls
 * the function with pen and brush already coloured. The functions may leave the painter changed,
 * because drawSymbolPaths restores it afterwards.
 */
#include "ui/symbols/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace orvelo {

namespace {

void drawPencil(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({{0.7, 0.12}, {0.88, 0.3}, {0.36, 0.82}, {0.14, 0.86}, {0.18, 0.64}}));
    painter.drawLine(QPointF(0.6, 0.22), QPointF(0.78, 0.4));
}

// A compass: the ring, its needle's filled north half and outlined south half.
void drawSafari(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    painter.drawPolygon(QPolygonF({{0.32, 0.68}, {0.45, 0.45}, {0.55, 0.55}}));
    // Switching the brush off dropped its colour, so the fill is taken from the pen.
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(QPolygonF({{0.68, 0.32}, {0.55, 0.55}, {0.45, 0.45}}));
}

void drawFolder(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(0.1, 0.26);
    path.lineTo(0.38, 0.26);
    path.lineTo(0.46, 0.34);
    path.lineTo(0.9, 0.34);
    path.lineTo(0.9, 0.8);
    path.lineTo(0.1, 0.8);
    path.closeSubpath();
    painter.drawPath(path);
}

// A picture frame with a round badge holding an exclamation mark at its lower right.
void drawPhotoBadgeExclamationmark(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    // The frame stays open at its lower right: it stops at x 0.56 and y 0.5, short of the badge,
    // whose bounds start at 0.6 and 0.58.
    painter.drawPolyline(QPolygonF({{0.56, 0.74}, {0.08, 0.74}, {0.08, 0.14}, {0.84, 0.14}, {0.84, 0.5}}));
    painter.drawPolyline(QPolygonF({{0.16, 0.66}, {0.36, 0.42}, {0.52, 0.6}}));
    painter.drawEllipse(QRectF(0.58, 0.24, 0.12, 0.12));
    painter.drawEllipse(QRectF(0.6, 0.58, 0.36, 0.36));
    painter.drawLine(QPointF(0.78, 0.66), QPointF(0.78, 0.78));
    // The round cap turns a point into a dot as wide as the pen.
    painter.drawPoint(QPointF(0.78, 0.87));
}

constexpr SymbolEntry kInfoPanelSymbols[] = {
    {"pencil", drawPencil},
    {"safari", drawSafari},
    {"folder", drawFolder},
    {"photo.badge.exclamationmark", drawPhotoBadgeExclamationmark},
};

}  // namespace

std::span<const SymbolEntry> infoPanelSymbols() { return kInfoPanelSymbols; }

}  // namespace orvelo
