/*
 * Draws a filled circle with a centred white symbol and an optional soft shadow. The look decides
 * everything: sizeHint, circleRect and symbolSize derive the geometry from it, and paintEvent uses
 * the latter two. setLook therefore has to renew the fixed size as well as repaint.
 */
#include "mainwindow/transport/TransportRoundButton.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "ui/symbols/SymbolPainter.h"

namespace orvelo {
namespace {

// Shadow: black at 0.3, blurred over 4 points, 2 points down.
constexpr int kShadowRadius = 4;
constexpr int kShadowOffsetY = 2;
constexpr double kShadowOpacity = 0.3;
constexpr double kDisabledOpacity = 0.5;

// The shadow reaches its radius plus its offset below the circle, 4 + 2 = 6, and the same margin
// goes on all sides so that the circle stays centred.
int shadowMargin(const RoundButtonLook& look) { return look.shadow ? kShadowRadius + kShadowOffsetY : 0; }

}  // namespace

TransportRoundButton::TransportRoundButton(RoundButtonLook look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void TransportRoundButton::setLook(const RoundButtonLook& look) {
    if (look_ == look) return;
    look_ = look;
    // The shadow and frame may differ in the new look, and a fixed size does not follow sizeHint
    // by itself.
    setFixedSize(sizeHint());
    update();
}

QSize TransportRoundButton::sizeHint() const {
    const int side = look_.frame + 2 * shadowMargin(look_);
    return {side, side};
}

QRectF TransportRoundButton::circleRect() const {
    const double margin = shadowMargin(look_);
    const QRectF frame(margin, margin, look_.frame, look_.frame);
    // Shrinks the circle about its centre: a frame of 40 at scale 0.9 is inset by 2 on each side,
    // leaving 36.
    const double inset = look_.frame * (1.0 - look_.labelScale) / 2.0;
    return frame.adjusted(inset, inset, -inset, -inset);
}

double TransportRoundButton::symbolSize() const {
    return designPointSize(
               ScaledStyleFont{uiFontScaleValue(this), look_.symbolStyle, std::nullopt, std::nullopt}.resolved()) *
           look_.labelScale;
}

void TransportRoundButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A button that cannot act now is drawn faded, as the platform's disabled buttons are.
    if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
    const QRectF circle = circleRect();
    if (look_.shadow) {
        // A soft edge made of widening rings, fainter outwards, kept from under the circle
        // so that the circle's own colour stays true.
        QPainterPath outside;
        // With the path's default odd-even fill, the ellipse inside the rectangle becomes a hole,
        // so the clip covers all but the circle.
        outside.addRect(rect());
        outside.addEllipse(circle);
        painter.save();
        painter.setClipPath(outside);
        painter.setPen(Qt::NoPen);
        for (int ring = kShadowRadius; ring >= 1; --ring) {
            // The rings overlap, so their alpha adds up towards the circle: each has int(255 × 0.3
            // / 5) = 15, and the area nearest the circle gets up to four layers.
            painter.setBrush(QColor(0, 0, 0, int(255 * kShadowOpacity / (kShadowRadius + 1))));
            painter.drawEllipse(circle.translated(0, kShadowOffsetY).adjusted(-ring, -ring, ring, ring));
        }
        // Lifts the clip, which would otherwise cut away the circle drawn next.
        painter.restore();
    }
    QColor fill = look_.fill;
    // Replaces any alpha the look's colour already carries; the two are not multiplied.
    fill.setAlphaF(float(look_.fillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    const double side = symbolSize();
    const QRectF box(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side);
    paintSymbol(painter, look_.symbol, box, Qt::white);
}

}  // namespace orvelo
