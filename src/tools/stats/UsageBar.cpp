/*
 * Keeps two shares: the target set by the caller and the one drawn at the moment. setFraction()
 * animates from the drawn share to the target, each step stores the drawn share and asks for a
 * repaint, and paintEvent() fills up to it. The colour follows the target, so it changes before
 * the width has caught up.
 */
#include "tools/stats/UsageBar.h"

#include "tools/stats/SystemStatsTexts.h"
#include "ui/Tone.h"

#include <QPainter>

#include <algorithm>

namespace orvelo {

UsageBar::UsageBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    move_.setDuration(400);
    move_.setEasingCurve(QEasingCurve::Linear);
    connect(&move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        update();
    });
}

void UsageBar::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    move_.stop();
    // Starting from the drawn share avoids a jump when a new target arrives mid-move.
    move_.setStartValue(shown_);
    move_.setEndValue(fraction);
    move_.start();
}

double UsageBar::fillWidth() const { return stats::usageBarFillWidth(width(), fraction_); }

QColor UsageBar::fillColor() const { return toneColor(stats::usageTone(fraction_)); }

void UsageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = height() / 2.0;
    painter.setBrush(toneColor(Tone::secondary, 0.12));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(QRectF(0, 0, stats::usageBarFillWidth(width(), shown_), height()), radius, radius);
}

}  // namespace orvelo
