/*
 * Paints its own single line, elided to the current width at each paint, while text() keeps the
 * whole string.
 */
#include "settingsui/MiddleElidedLabel.h"

#include <QPainter>

namespace orvelo {

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Zero width lets a layout shrink the label freely; the base class's hint would reserve room for
// the text.
QSize MiddleElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QString MiddleElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine, shownText());
}

}  // namespace orvelo
