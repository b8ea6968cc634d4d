/*
 * Measures the two parts from their text and font, and uses the same measurements for the size
 * hint and for centring the stack when painting. The setters go through setPart(), which decides
 * between a new layout and a mere repaint. Hovering changes only the colours, and left presses
 * leave as a signal with their click count.
 */
#include "mainwindow/transport/ReadoutBlock.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvelo {
namespace {

QSizeF textSize(const ReadoutBlock::Part& part) {
    // An empty text yields a size for which isEmpty() is true, which is how the callers know to
    // drop the gap.
    if (part.text.isEmpty()) return {};
    const QFontMetricsF metrics(part.font);
    return {metrics.horizontalAdvance(part.text), metrics.height()};
}

}  // namespace

ReadoutBlock::ReadoutBlock(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void ReadoutBlock::setPart(Part& part, Part value) {
    // Compared before the move below overwrites the part. Colours do not count, as they cannot
    // change the size hint.
    const bool resized = part.text != value.text || part.font != value.font;
    part = std::move(value);
    if (resized) updateGeometry();
    update();
}

void ReadoutBlock::setCaption(Part caption) { setPart(caption_, std::move(caption)); }

void ReadoutBlock::setValue(Part value) { setPart(value_, std::move(value)); }

void ReadoutBlock::setCaptionText(const QString& text) {
    if (caption_.text == text) return;
    Part changed = caption_;
    changed.text = text;
    setCaption(std::move(changed));
}

void ReadoutBlock::setValueText(const QString& text) {
    if (value_.text == text) return;
    Part changed = value_;
    changed.text = text;
    setValue(std::move(changed));
}

QSize ReadoutBlock::sizeHint() const {
    const QSizeF caption = textSize(caption_);
    const QSizeF value = textSize(value_);
    const double gap = caption.isEmpty() || value.isEmpty() ? 0 : kSpacing;
    return {int(std::ceil(std::max(caption.width(), value.width()))),
            int(std::ceil(caption.height() + gap + value.height()))};
}

void ReadoutBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSizeF caption = textSize(caption_);
    const QSizeF value = textSize(value_);
    const double gap = caption.isEmpty() || value.isEmpty() ? 0 : kSpacing;
    // A 12-high caption and a 20-high value make 36 with the gap, so in a height of 50 the caption
    // starts at 7 and the value at 23.
    double top = (height() - (caption.height() + gap + value.height())) / 2;
    if (!caption.isEmpty()) {
        painter.setFont(caption_.font);
        painter.setPen(captionColour());
        painter.drawText(QRectF(0, top, width(), caption.height()), Qt::AlignCenter, caption_.text);
        top += caption.height() + gap;
    }
    if (!value.isEmpty()) {
        painter.setFont(value_.font);
        painter.setPen(valueColour());
        painter.drawText(QRectF(0, top, width(), value.height()), Qt::AlignCenter, value_.text);
    }
}

void ReadoutBlock::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ReadoutBlock::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ReadoutBlock::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit pressed(1);
}

// Qt sends this in place of the second press, so a double click gives pressed(1) and then
// pressed(2).
void ReadoutBlock::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit pressed(2);
}

}  // namespace orvelo
