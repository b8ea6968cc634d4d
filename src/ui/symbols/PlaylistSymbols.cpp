/*
 * Draws a group of symbols in unit-square coordinates and publishes them as a table that
 * SymbolPainter.cpp searches by name. The functions pick between stroking with the pen and filling
 * with the brush, mostly through outlineOnly and fillOnly. Where a symbol needs both, the strokes
 * come first: fillOnly removes the pen, and outlineOnly does not bring it back. The filled symbols
 * with a mark inside subtract the mark from the shape, so the background shows through it.
 */
#include "ui/symbols/SymbolPainter.h"
#include "ui/symbols/SymbolStrokes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace orvelo {

namespace {

void drawRepeat(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. This one runs
    // from 30 to 330 degrees and leaves a 60 degree gap on the right, with the head at its upper
    // end.
    painter.drawArc(QRectF(0.14, 0.22, 0.72, 0.56), 30 * 16, 300 * 16);
    // The brush must take the pen's colour before the pen is removed, since a pen set to NoPen no
    // longer carries it.
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({{0.74, 0.12}, {0.9, 0.3}, {0.68, 0.34}}));
}

void drawArrowUturnUp(QPainter& painter) {
    outlineOnly(painter);
    QPainterPath path;
    path.moveTo(0.72, 0.86);
    path.lineTo(0.72, 0.46);
    // The arc starts at the right middle of its rectangle, (0.72, 0.46), which is where the stem
    // ends, so arcTo adds no joining line. Half a turn over the top brings it to (0.3, 0.46).
    path.arcTo(QRectF(0.3, 0.26, 0.42, 0.4), 0, 180);
    path.lineTo(0.3, 0.52);
    painter.drawPath(path);
    fillOnly(painter);
    painter.drawPolygon(QPolygonF({{0.14, 0.5}, {0.46, 0.5}, {0.3, 0.72}}));
}

void drawForwardFill(QPainter& painter) {
    fillOnly(painter);
    painter.drawPolygon(QPolygonF({{0.08, 0.24}, {0.5, 0.5}, {0.08, 0.76}}));
    painter.drawPolygon(QPolygonF({{0.5, 0.24}, {0.92, 0.5}, {0.5, 0.76}}));
}

void drawForward(QPainter& painter) {
    outlineOnly(painter);
    // Drawn a little smaller than the filled form because the pen adds half its width, 0.04,
    // around the corners: the left edge at 0.1 shows at 0.06.
    painter.drawPolygon(QPolygonF({{0.1, 0.28}, {0.48, 0.5}, {0.1, 0.72}}));
    painter.drawPolygon(QPolygonF({{0.52, 0.28}, {0.9, 0.5}, {0.52, 0.72}}));
}

void drawTrash(QPainter& painter) {
    outlineOnly(painter);
    painter.drawLine(QPointF(0.14, 0.22), QPointF(0.86, 0.22));
    painter.drawLine(QPointF(0.4, 0.1), QPointF(0.6, 0.1));
    painter.drawPolygon(QPolygonF({{0.22, 0.26}, {0.78, 0.26}, {0.72, 0.9}, {0.28, 0.9}}));
    painter.drawLine(QPointF(0.42, 0.4), QPointF(0.43, 0.76));
    painter.drawLine(QPointF(0.58, 0.4), QPointF(0.57, 0.76));
}

void drawChevronRight(QPainter& painter) {
    outlineOnly(painter);
    painter.drawPolyline(QPolygonF({{0.36, 0.18}, {0.68, 0.5}, {0.36, 0.82}}));
}

void drawChevronDown(QPainter& painter) {
    outlineOnly(painter);
    painter.drawPolyline(QPolygonF({{0.18, 0.36}, {0.5, 0.68}, {0.82, 0.36}}));
}

void drawFolderFill(QPainter& painter) {
    fillOnly(painter);
    QPainterPath path;
    path.moveTo(0.08, 0.24);
    path.lineTo(0.38, 0.24);
    path.lineTo(0.46, 0.32);
    path.lineTo(0.92, 0.32);
    path.lineTo(0.92, 0.82);
    path.lineTo(0.08, 0.82);
    path.closeSubpath();
    painter.drawPath(path);
}

void drawGlobe(QPainter& painter) {
    outlineOnly(painter);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    painter.drawEllipse(QRectF(0.32, 0.1, 0.36, 0.8));
    painter.drawLine(QPointF(0.1, 0.5), QPointF(0.9, 0.5));
    // At this height the ring of radius 0.4 reaches sqrt(0.16 - 0.04) = 0.346 to each side of the
    // centre, so x runs from 0.154 to 0.846. Ending at 0.18 and 0.82 hides the line's ends under
    // the ring's stroke.
    painter.drawLine(QPointF(0.18, 0.3), QPointF(0.82, 0.3));
    painter.drawLine(QPointF(0.18, 0.7), QPointF(0.82, 0.7));
}

void drawWaveform(QPainter& painter) {
    outlineOnly(painter);
    // Full bar heights, each centred on y 0.5: 0.66 runs from 0.17 to 0.83. Six bars at steps of
    // 0.144 span x 0.14 to 0.86, so another bar needs a smaller step.
    const double heights[] = {0.16, 0.4, 0.66, 0.3, 0.52, 0.22};
    double x = 0.14;
    for (const double height : heights) {
        painter.drawLine(QPointF(x, 0.5 - height / 2), QPointF(x, 0.5 + height / 2));
        x += 0.144;
    }
}

void drawPhoto(QPainter& painter) {
    outlineOnly(painter);
    painter.drawRoundedRect(QRectF(0.08, 0.18, 0.84, 0.64), 0.08, 0.08);
    painter.drawEllipse(QRectF(0.62, 0.28, 0.14, 0.14));
    painter.drawPolyline(QPolygonF({{0.16, 0.74}, {0.4, 0.46}, {0.58, 0.66}, {0.68, 0.56}, {0.84, 0.74}}));
}

void drawFilm(QPainter& painter) {
    outlineOnly(painter);
    painter.drawRoundedRect(QRectF(0.12, 0.1, 0.76, 0.8), 0.06, 0.06);
    painter.drawLine(QPointF(0.3, 0.1), QPointF(0.3, 0.9));
    painter.drawLine(QPointF(0.7, 0.1), QPointF(0.7, 0.9));
    painter.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
    for (const double y : {0.3, 0.5, 0.7}) {
        painter.drawLine(QPointF(0.12, y), QPointF(0.3, y));
        painter.drawLine(QPointF(0.7, y), QPointF(0.88, y));
    }
}

// A filled disc with a mark cut out of it, so the mark shows whatever lies behind.
void drawDiscWithMarkCutOut(QPainter& painter, const QPainterPath& mark) {
    const QColor color = painter.pen().color();
    fillOnly(painter);
    QPainterPath circle;
    circle.addEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    // The mark arrives as bare lines, which have no area to subtract. The stroker turns them into
    // an outline 0.1 wide with round ends, and that shape is cut from the disc.
    QPainterPathStroker stroker;
    stroker.setWidth(0.1);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(color);
    painter.drawPath(circle.subtracted(stroker.createStroke(mark)));
}

void drawCheckmarkCircleFill(QPainter& painter) {
    QPainterPath tick;
    tick.moveTo(0.28, 0.5);
    tick.lineTo(0.44, 0.66);
    tick.lineTo(0.72, 0.34);
    drawDiscWithMarkCutOut(painter, tick);
}

void drawXmarkCircleFill(QPainter& painter) {
    QPainterPath cross;
    cross.moveTo(0.35, 0.35);
    cross.lineTo(0.65, 0.65);
    // A second moveTo starts a separate stroke, so the two arms are not joined along the side.
    cross.moveTo(0.65, 0.35);
    cross.lineTo(0.35, 0.65);
    drawDiscWithMarkCutOut(painter, cross);
}

QPainterPath warningTriangle() {
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.08);
    triangle.lineTo(0.94, 0.88);
    triangle.lineTo(0.06, 0.88);
    triangle.closeSubpath();
    return triangle;
}

// Built from closed shapes rather than lines, so the same path can be cut out of the filled
// triangle or filled inside the outlined one without a stroker.
QPainterPath exclamationMark() {
    QPainterPath mark;
    mark.addRoundedRect(QRectF(0.45, 0.34, 0.1, 0.3), 0.04, 0.04);
    mark.addEllipse(QRectF(0.44, 0.7, 0.12, 0.11));
    return mark;
}

void drawExclamationmarkTriangleFill(QPainter& painter) {
    fillOnly(painter);
    painter.drawPath(warningTriangle().subtracted(exclamationMark()));
}

void drawExclamationmarkTriangle(QPainter& painter) {
    outlineOnly(painter);
    painter.drawPath(warningTriangle());
    fillOnly(painter);
    painter.drawPath(exclamationMark());
}

void drawLink(QPainter& painter) {
    outlineOnly(painter);
    painter.save();
    // With the origin at the centre, the turn of -45 degrees tilts the chain up to the right.
    // Before the turn the two capsules span x -0.4 to 0.04 and -0.04 to 0.4, so they overlap by
    // 0.08 in the middle. The radius 0.13 is half their height, which makes the ends fully round.
    painter.translate(0.5, 0.5);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-0.4, -0.13, 0.44, 0.26), 0.13, 0.13);
    painter.drawRoundedRect(QRectF(-0.04, -0.13, 0.44, 0.26), 0.13, 0.13);
    painter.restore();
}

void drawSquareLefthalfFilled(QPainter& painter) {
    outlineOnly(painter);
    painter.drawRoundedRect(QRectF(0.12, 0.12, 0.76, 0.76), 0.1, 0.1);
    fillOnly(painter);
    // Half of the outline's width, 0.38 of 0.76, puts the fill's edge on the centre line at 0.5.
    painter.drawRect(QRectF(0.12, 0.12, 0.38, 0.76));
}

constexpr SymbolEntry kPlaylistSymbols[] = {
    {"repeat", drawRepeat},
    {"arrow.uturn.up", drawArrowUturnUp},
    {"forward.fill", drawForwardFill},
    {"forward", drawForward},
    {"trash", drawTrash},
    {"chevron.right", drawChevronRight},
    {"chevron.down", drawChevronDown},
    {"folder.fill", drawFolderFill},
    {"globe", drawGlobe},
    {"waveform", drawWaveform},
    {"photo", drawPhoto},
    {"film", drawFilm},
    {"checkmark.circle.fill", drawCheckmarkCircleFill},
    {"xmark.circle.fill", drawXmarkCircleFill},
    {"exclamationmark.triangle.fill", drawExclamationmarkTriangleFill},
    {"exclamationmark.triangle", drawExclamationmarkTriangle},
    {"link", drawLink},
    {"square.lefthalf.filled", drawSquareLefthalfFilled},
};

}  // namespace

std::span<const SymbolEntry> playlistSymbols() { return kPlaylistSymbols; }

}  // namespace orvelo
