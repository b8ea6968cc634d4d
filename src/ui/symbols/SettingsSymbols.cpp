/*
 * Draws a group of symbols in the unit square and publishes them as a table that SymbolPainter.cpp
 * searches by name. Straight shapes use fixed coordinates, while gear teeth, the timer's hand and
 * most arrow heads are placed by angle through onCircle, which shares the angle convention of
 * QPainter's arcs. Strokes come before fills, because fillOnly removes the pen that later strokes
 * would need; the one function that strokes again after a fill saves and restores the painter
 * around it.
 */
#include "ui/symbols/SymbolPainter.h"
#include "ui/symbols/SymbolStrokes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace orvelo {

namespace {

// Screen y grows downwards, so the sine is subtracted: with centre (0.5, 0.5), radius 0.42 and 90
// degrees the result is (0.5, 0.08), the top.
QPointF onCircle(const QPointF& centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    // Degrees turn anticlockwise on screen, as QPainter's arcs do.
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

void drawGearshape(QPainter& painter) {
    outlineOnly(painter);
    const QPointF centre(0.5, 0.5);
    constexpr int kTeeth = 8;
    constexpr double kStep = 360.0 / kTeeth;
    QPolygonF outline;
    // Each tooth adds a valley point and the two corners of its top. With a step of 45 degrees,
    // tooth 0 gives -22.5, -8.1 and 8.1 degrees; the next tooth's valley at 22.5 finishes its
    // falling flank. drawPolygon joins the last tooth to the first.
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        const double middle = tooth * kStep;
        outline << onCircle(centre, 0.3, middle - kStep * 0.5) << onCircle(centre, 0.42, middle - kStep * 0.18)
                << onCircle(centre, 0.42, middle + kStep * 0.18);
    }
    painter.drawPolygon(outline);
    painter.drawEllipse(centre, 0.12, 0.12);
}

void drawTv(QPainter& painter) {
    outlineOnly(painter);
    painter.drawRoundedRect(QRectF(0.08, 0.18, 0.84, 0.54), 0.08, 0.08);
    painter.drawLine(QPointF(0.32, 0.84), QPointF(0.68, 0.84));
}

void drawSpeakerWave2(QPainter& painter) {
    outlineOnly(painter);
    painter.drawPolygon(QPolygonF({{0.1, 0.4}, {0.24, 0.4}, {0.44, 0.22}, {0.44, 0.78}, {0.24, 0.6}, {0.1, 0.6}}));
    // Both waves run from -60 to 60 degrees, given in sixteenths, and so bulge to the right, away
    // from the speaker.
    painter.drawArc(QRectF(0.42, 0.36, 0.18, 0.28), -60 * 16, 120 * 16);
    painter.drawArc(QRectF(0.4, 0.22, 0.42, 0.56), -60 * 16, 120 * 16);
}

void drawClock(QPainter& painter) {
    outlineOnly(painter);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    painter.drawPolyline(QPolygonF({{0.5, 0.26}, {0.5, 0.5}, {0.66, 0.6}}));
}

void drawTimer(QPainter& painter) {
    outlineOnly(painter);
    // This is also the middle of the dial's rectangle (0.14 + 0.36, 0.18 + 0.36), so the two have
    // to move together. The dial's arc covers 340 degrees from 100, leaving a gap between 80 and
    // 100.
    const QPointF centre(0.5, 0.54);
    // The dial opens at the top, where the hand starts.
    painter.drawArc(QRectF(0.14, 0.18, 0.72, 0.72), 100 * 16, 340 * 16);
    painter.drawLine(QPointF(0.5, 0.12), QPointF(0.5, 0.3));
    painter.drawLine(centre, onCircle(centre, 0.2, 45));
    fillOnly(painter);
    painter.drawEllipse(centre, 0.05, 0.05);
}

// Two arrows chasing each other round a circle.
void drawArrowTriangle2Circlepath(QPainter& painter) {
    const QPointF centre(0.5, 0.5);
    constexpr double kRadius = 0.32;
    const QRectF circle(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius, 2 * kRadius);
    // The passes lie half a turn apart: the arcs cover 20 to 150 and 200 to 330 degrees, which
    // leaves 50 degrees between them for each head.
    for (const double start : {20.0, 200.0}) {
        outlineOnly(painter);
        painter.drawArc(circle, int(start * 16), 130 * 16);
        // The head at the arc's start, pointing on round the circle (clockwise).
        const QPointF tip = onCircle(centre, kRadius, start - 22);
        // The next pass strokes another arc, and outlineOnly only switches the brush off, so the
        // pen that fillOnly removes has to be restored.
        painter.save();
        fillOnly(painter);
        // For the first arc the tip sits at -2 degrees and the base at 22, with base corners at
        // radii 0.44 and 0.2. The base lies 2 degrees past the arc's start, so line and head
        // overlap.
        painter.drawPolygon(
            QPolygonF({tip, onCircle(centre, kRadius + 0.12, start + 2), onCircle(centre, kRadius - 0.12, start + 2)}));
        painter.restore();
    }
}

// Uses the same shapes and coordinates as the globe among the playlist symbols.
void drawNetwork(QPainter& painter) {
    outlineOnly(painter);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    painter.drawEllipse(QRectF(0.32, 0.1, 0.36, 0.8));
    painter.drawLine(QPointF(0.1, 0.5), QPointF(0.9, 0.5));
    painter.drawLine(QPointF(0.18, 0.3), QPointF(0.82, 0.3));
    painter.drawLine(QPointF(0.18, 0.7), QPointF(0.82, 0.7));
}

// Two sheets, the front one over the back one's lower right.
void drawDocOnDoc(QPainter& painter) {
    outlineOnly(painter);
    painter.drawRoundedRect(QRectF(0.16, 0.1, 0.46, 0.58), 0.08, 0.08);
    painter.drawRoundedRect(QRectF(0.38, 0.32, 0.46, 0.58), 0.08, 0.08);
}

// A bolt lying across a circle: engage the output.
void drawBoltHorizontalCircle(QPainter& painter) {
    outlineOnly(painter);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    fillOnly(painter);
    painter.drawPolygon(QPolygonF({{0.22, 0.52}, {0.5, 0.3}, {0.48, 0.46}, {0.78, 0.48}, {0.5, 0.7}, {0.52, 0.54}}));
}

// An open circle turning clockwise, its head at the top right.
void drawArrowClockwise(QPainter& painter) {
    const QPointF centre(0.5, 0.52);
    constexpr double kRadius = 0.32;
    outlineOnly(painter);
    // Covers 70 to 370 degrees, which is 10 degrees past a full turn, so the gap lies between 10
    // and 70 at the upper right.
    painter.drawArc(QRectF(centre.x() - kRadius, centre.y() - kRadius, 2 * kRadius, 2 * kRadius), 70 * 16, 300 * 16);
    fillOnly(painter);
    // This is the start of the arc, not the head's point: the point lies 0.14 to its right and the
    // base 0.04 to its left, covering the end of the line.
    const QPointF tip = onCircle(centre, kRadius, 70);
    painter.drawPolygon(QPolygonF({tip + QPointF(0.14, 0.0), tip + QPointF(-0.04, -0.13), tip + QPointF(-0.04, 0.13)}));
}

// A screen on its stand with a play triangle on it.
void drawPlayDisplay(QPainter& painter) {
    outlineOnly(painter);
    painter.drawRoundedRect(QRectF(0.08, 0.14, 0.84, 0.56), 0.06, 0.06);
    painter.drawLine(QPointF(0.5, 0.7), QPointF(0.5, 0.84));
    painter.drawLine(QPointF(0.32, 0.86), QPointF(0.68, 0.86));
    fillOnly(painter);
    painter.drawPolygon(QPolygonF({{0.42, 0.28}, {0.62, 0.42}, {0.42, 0.56}}));
}

constexpr SymbolEntry kSettingsSymbols[] = {
    {"bolt.horizontal.circle", drawBoltHorizontalCircle},
    {"arrow.clockwise", drawArrowClockwise},
    {"play.display", drawPlayDisplay},
    {"gearshape", drawGearshape},
    {"tv", drawTv},
    {"speaker.wave.2", drawSpeakerWave2},
    {"clock", drawClock},
    {"timer", drawTimer},
    {"arrow.triangle.2.circlepath", drawArrowTriangle2Circlepath},
    {"network", drawNetwork},
    {"doc.on.doc", drawDocOnDoc},
};

}  // namespace

std::span<const SymbolEntry> settingsSymbols() { return kSettingsSymbols; }

}  // namespace orvelo
