#include "mainwindow/transport/AutoModeLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "mainwindow/transport/TransportButtonLook.h"
#include "ui/InterfaceScaling.h"
#include "ui/symbols/SymbolPainter.h"

namespace orvelo {
namespace {

constexpr double kFillOpacity = 0.2;
constexpr double kActiveStrokeOpacity = 0.5;
constexpr double kIdleStrokeOpacity = 0.3;

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

}  // namespace

AutoModeLabel::AutoModeLabel(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AutoModeLabel::setAutoState(bool active, bool first) {
    if (active_ == active && first_ == first) return;
    active_ = active;
    first_ = first;
    updateGeometry();
    update();
}

QString AutoModeLabel::symbolName() const {
    return first_ ? QStringLiteral("arrow.uturn.up") : QStringLiteral("arrowtriangle.forward.fill");
}

QString AutoModeLabel::caption() const { return first_ ? QStringLiteral("FIRST") : QStringLiteral("AUTO"); }

QColor AutoModeLabel::contentColour() const {
    return active_ ? transport_colors::green() : transport_colors::secondary();
}

QColor AutoModeLabel::fillColour() const {
    return active_ ? withOpacity(transport_colors::green(), kFillOpacity) : QColor(Qt::transparent);
}

QColor AutoModeLabel::strokeColour() const {
    return active_ ? withOpacity(transport_colors::green(), kActiveStrokeOpacity)
                   : withOpacity(transport_colors::secondary(), kIdleStrokeOpacity);
}

QFont AutoModeLabel::captionFont() const {
    return ScaledStyleFont{uiFontScaleValue(this), TextStyle::caption2, std::nullopt, QFont::Medium}.resolved();
}

double AutoModeLabel::symbolSize() const {
    return designPointSize(
        ScaledStyleFont{uiFontScaleValue(this), TextStyle::caption, std::nullopt, std::nullopt}.resolved());
}

QSize AutoModeLabel::sizeHint() const {
    const QFontMetricsF metrics(captionFont());
    const double contentWidth = std::max(metrics.horizontalAdvance(caption()), symbolSize());
    const double contentHeight = symbolSize() + kSpacing + metrics.height();
    return {std::max(kMinimumSide, int(std::ceil(contentWidth)) + 2 * kHorizontalPadding),
            std::max(kMinimumSide, int(std::ceil(contentHeight)))};
}

void AutoModeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(strokeColour(), 1));
    painter.setBrush(fillColour());
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);

    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    const double symbol = symbolSize();
    const double stackHeight = symbol + kSpacing + metrics.height();
    const double top = (height() - stackHeight) / 2;
    paintSymbol(painter, symbolName(), QRectF((width() - symbol) / 2, top, symbol, symbol), contentColour());
    painter.setFont(font);
    painter.setPen(contentColour());
    painter.drawText(QRectF(0, top + symbol + kSpacing, width(), metrics.height()), Qt::AlignCenter, caption());
}

}  // namespace orvelo
