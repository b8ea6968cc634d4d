/*
 * Paints a speed text inside a rounded outline, orange for reverse and blue otherwise. setLabel()
 * stores the text and asks for a new layout and a repaint; sizeHint() and paintEvent() take the
 * same font from labelFont(), so the measured box fits the drawn text.
 */
#include "mainwindow/transport/SpeedIndicatorPill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "mainwindow/transport/TransportButtonLook.h"
#include "ui/InterfaceScaling.h"

namespace orvelo {

SpeedIndicatorPill::SpeedIndicatorPill(bool isReverse, QWidget* parent) : QWidget(parent), isReverse_(isReverse) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SpeedIndicatorPill::setLabel(const QString& label) {
    if (label_ == label) return;
    label_ = label;
    // A longer text needs a new size from the layout, and one of equal width still needs the
    // repaint.
    updateGeometry();
    update();
}

QColor SpeedIndicatorPill::colour() const { return isReverse_ ? transport_colors::orange() : transport_colors::blue(); }

QFont SpeedIndicatorPill::labelFont() const {
    return ScaledStyleFont{uiFontScaleValue(this), TextStyle::headline, FontDesign::monospaced, QFont::DemiBold}
        .resolved();
}

QSize SpeedIndicatorPill::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // Rounded up before the padding is added, so that a fractional text width is not cut off.
    return {int(std::ceil(metrics.horizontalAdvance(label_))) + 2 * kHorizontalPadding,
            int(std::ceil(metrics.height())) + 2 * kVerticalPadding};
}

void SpeedIndicatorPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = colour();
    outline.setAlphaF(0.85f);
    // Half a pixel inwards keeps the 1-pixel outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(labelFont());
    painter.setPen(colour());
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

}  // namespace orvelo
