/*
 * Draws one symbol, centred and scaled with the interface, as a button without a border. The
 * symbol's name, colour and opacity are set from outside and only cause a repaint, since the size
 * depends on none of them. The checked state comes from QAbstractButton and adds a tinted box
 * behind the symbol.
 */
#include "mainwindow/column/SymbolButton.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"
#include "ui/symbols/SymbolPainter.h"

namespace orvelo {

namespace {

constexpr double kSymbolPadding = 4.0;
constexpr double kCheckedRadius = 4.0;

}  // namespace

SymbolButton::SymbolButton(double symbolSize, double width, QWidget* parent)
    : QAbstractButton(parent), symbolSize_(symbolSize), width_(width) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setSymbol(const QString& name, const QColor& colour, double opacity) {
    if (symbol_ == name && colour_ == colour && opacity_ == opacity) return;
    symbol_ = name;
    colour_ = colour;
    opacity_ = opacity;
    update();
}

QSize SymbolButton::sizeHint() const {
    const double scale = uiFontScaleValue(this);
    const double side = symbolSize_ * scale + 2 * kSymbolPadding;
    // A given width is scaled but gets no padding: at scale 1.25 a 12-point symbol needs 15 + 8 =
    // 23, while a width of 20 becomes 25. The height includes the padding in both cases.
    return {int(std::ceil(width_ > 0 ? width_ * scale : side)), int(std::ceil(side))};
}

// The window's scale reaches the button as a new font; its size follows.
void SymbolButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The size policy is fixed, so without this call the layout would keep the old size.
    if (event->type() == QEvent::FontChange) updateGeometry();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        QColor tint = orveloAccent();
        tint.setAlphaF(0.35f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCheckedRadius, kCheckedRadius);
    }
    const double side = symbolSize_ * uiFontScaleValue(this);
    const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    // Opacity is set after the checked box is drawn, so it fades the symbol alone.
    painter.setOpacity(opacity_);
    paintSymbol(painter, symbol_, box, colour_);
}

}  // namespace orvelo
