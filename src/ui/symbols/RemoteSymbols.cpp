#include "ui/symbols/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelo {

namespace {

void drawQuestionmarkCircle(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    QPainterPath hook;
    hook.moveTo(0.38, 0.4);
    hook.cubicTo(0.38, 0.26, 0.62, 0.26, 0.62, 0.4);
    hook.cubicTo(0.62, 0.5, 0.5, 0.5, 0.5, 0.6);
    painter.drawPath(hook);
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(0.5, 0.72), 0.05, 0.05);
}

// A filled disc with a cross cut out of it.
void drawXmarkCircleFill(QPainter& painter) {
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    QPainterPath disc;
    disc.addEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    QPainterPath cross;
    cross.moveTo(0.35, 0.35);
    cross.lineTo(0.65, 0.65);
    cross.moveTo(0.65, 0.35);
    cross.lineTo(0.35, 0.65);
    QPainterPathStroker stroker;
    stroker.setWidth(0.1);
    stroker.setCapStyle(Qt::RoundCap);
    painter.drawPath(disc.subtracted(stroker.createStroke(cross)));
}

constexpr SymbolEntry kRemoteSymbols[] = {
    {"questionmark.circle", drawQuestionmarkCircle},
    {"xmark.circle.fill", drawXmarkCircleFill},
};

}  // namespace

std::span<const SymbolEntry> remoteSymbols() { return kRemoteSymbols; }

}  // namespace orvelo
