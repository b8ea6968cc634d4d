/*
 * Draws the speaker and arrow symbols in coordinates from 0 to 1 with y pointing down, and lists
 * them by name in a table that is handed out as a span. The two speakers share one body, and three
 * of the arrows are rotations of the fourth.
 */
#include "ui/symbols/SymbolPainter.h"
#include "ui/symbols/SymbolStrokes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

namespace orvelo {

namespace {

// The speaker's box and cone, filled, on the left half.
void drawSpeakerBody(QPainter& painter) {
    // Saved and restored so that the fill settings do not carry over into the strokes the callers
    // add.
    painter.save();
    fillOnly(painter);
    painter.drawPolygon(
        QPolygonF({{0.08, 0.38}, {0.24, 0.38}, {0.46, 0.18}, {0.46, 0.82}, {0.24, 0.62}, {0.08, 0.62}}));
    painter.restore();
}

void drawSpeakerSlashFill(QPainter& painter) {
    drawSpeakerBody(painter);
    outlineOnly(painter);
    painter.drawLine(QPointF(0.58, 0.36), QPointF(0.86, 0.64));
    painter.drawLine(QPointF(0.86, 0.36), QPointF(0.58, 0.64));
}

void drawSpeakerWave2Fill(QPainter& painter) {
    drawSpeakerBody(painter);
    outlineOnly(painter);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from -60° to +60° and bulges to the right.
    painter.drawArc(QRectF(0.4, 0.34, 0.2, 0.32), -60 * 16, 120 * 16);
    painter.drawArc(QRectF(0.38, 0.2, 0.46, 0.6), -60 * 16, 120 * 16);
}

void drawArrowCounterclockwise(QPainter& painter) {
    outlineOnly(painter);
    // Starts at 120° and sweeps 300° anticlockwise to 60°, leaving a gap at the top; the filled
    // head sits over the start, near (0.33, 0.21).
    painter.drawArc(QRectF(0.16, 0.16, 0.68, 0.68), 120 * 16, 300 * 16);
    fillOnly(painter);
    painter.drawPolygon(QPolygonF({{0.1, 0.16}, {0.36, 0.2}, {0.18, 0.4}}));
}

// An arrow pointing right into a bar at the right edge; the other three are this one turned.
void drawArrowRightToLine(QPainter& painter) {
    outlineOnly(painter);
    painter.drawLine(QPointF(0.12, 0.5), QPointF(0.66, 0.5));
    painter.drawPolyline(QPolygonF({{0.46, 0.3}, {0.66, 0.5}, {0.46, 0.7}}));
    painter.drawLine(QPointF(0.86, 0.2), QPointF(0.86, 0.8));
}

void drawTurned(QPainter& painter, double degrees) {
    painter.save();
    // Turns about the middle of the unit square instead of its corner. Positive degrees turn
    // clockwise on screen: at 90 the bar's middle moves from (0.86, 0.5) to (0.5, 0.86), so the
    // arrow points down.
    painter.translate(0.5, 0.5);
    painter.rotate(degrees);
    painter.translate(-0.5, -0.5);
    drawArrowRightToLine(painter);
    painter.restore();
}

void drawArrowLeftToLine(QPainter& painter) { drawTurned(painter, 180); }
void drawArrowDownToLine(QPainter& painter) { drawTurned(painter, 90); }
void drawArrowUpToLine(QPainter& painter) { drawTurned(painter, -90); }

constexpr SymbolEntry kAudioTransitionSymbols[] = {
    {"speaker.slash.fill", drawSpeakerSlashFill},
    {"speaker.wave.2.fill", drawSpeakerWave2Fill},
    {"arrow.counterclockwise", drawArrowCounterclockwise},
    {"arrow.right.to.line", drawArrowRightToLine},
    {"arrow.left.to.line", drawArrowLeftToLine},
    {"arrow.down.to.line", drawArrowDownToLine},
    {"arrow.up.to.line", drawArrowUpToLine},
};

}  // namespace

std::span<const SymbolEntry> audioTransitionSymbols() { return kAudioTransitionSymbols; }

}  // namespace orvelo
