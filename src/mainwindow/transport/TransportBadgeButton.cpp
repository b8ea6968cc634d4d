/*
 * Draws a button as a symbol stacked over a caption in a rounded outline, tinted while it is
 * active. sizeHint and paintEvent each work out the same stack from captionFont, symbolSize and
 * kSpacing, so a change to one layout must be made in the other. Fonts and sizes are worked out at
 * each call from the current interface scale, not stored.
 */
#include "mainwindow/transport/TransportBadgeButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "mainwindow/ColourOpacity.h"
#include "mainwindow/transport/TransportButtonLook.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

namespace orvelo {
namespace {

constexpr double kFillOpacity = 0.2;
constexpr double kActiveStrokeOpacity = 0.5;
constexpr double kIdleStrokeOpacity = 0.3;

}  // namespace

TransportBadgeButton::TransportBadgeButton(QColor activeColour, QWidget* parent)
    : QAbstractButton(parent), activeColour_(activeColour) {
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it is, so it does not take it from a text field in
    // use.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// This flag is separate from the button's checked state, and a click does not change it here.
void TransportBadgeButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

QColor TransportBadgeButton::contentColour() const { return active_ ? activeColour_ : transport_colors::secondary(); }

QColor TransportBadgeButton::fillColour() const {
    return active_ ? withOpacity(activeColour_, kFillOpacity) : QColor(Qt::transparent);
}

QColor TransportBadgeButton::strokeColour() const {
    return active_ ? withOpacity(activeColour_, kActiveStrokeOpacity)
                   : withOpacity(transport_colors::secondary(), kIdleStrokeOpacity);
}

QFont TransportBadgeButton::captionFont() const {
    return ScaledStyleFont{uiFontScaleValue(this), TextStyle::caption2, std::nullopt, QFont::Medium}.resolved();
}

// The symbol is as large as the caption style's point size, while the text below it uses caption2.
double TransportBadgeButton::symbolSize() const {
    return designPointSize(
        ScaledStyleFont{uiFontScaleValue(this), TextStyle::caption, std::nullopt, std::nullopt}.resolved());
}

QSize TransportBadgeButton::sizeHint() const {
    const QFontMetricsF metrics(captionFont());
    // The wider of caption and symbol sets the width; rounding up below keeps a fraction of a
    // pixel from being cut off.
    const double contentWidth = std::max(metrics.horizontalAdvance(caption()), symbolSize());
    const double contentHeight = symbolSize() + kSpacing + metrics.height();
    return {std::max(kMinimumSide, int(std::ceil(contentWidth)) + 2 * kHorizontalPadding),
            std::max(kMinimumSide, int(std::ceil(contentHeight)))};
}

void TransportBadgeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole outline inside
    // the widget: at a width of 40 the path runs from 0.5 to 39.5 and the line covers 0 to 40.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(strokeColour(), 1));
    painter.setBrush(fillColour());
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);

    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    const double symbol = symbolSize();
    const double stackHeight = symbol + kSpacing + metrics.height();
    // The stack is centred in the actual height, which kMinimumSide can make larger than the
    // stack: 44 high with a stack of 30 starts at 7.
    const double top = (height() - stackHeight) / 2;
    paintSymbol(painter, symbolName(), QRectF((width() - symbol) / 2, top, symbol, symbol), contentColour());
    painter.setFont(font);
    painter.setPen(contentColour());
    painter.drawText(QRectF(0, top + symbol + kSpacing, width(), metrics.height()), Qt::AlignCenter, caption());
}

}  // namespace orvelo
