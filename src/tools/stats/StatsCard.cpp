/*
 * Provides a titled card with an optional value and room for content, and a capsule-shaped badge.
 * Both paint their own background, and both colour text through setTextTone. The card's background
 * is drawn beneath its child widgets, while the badge has to paint its fill before letting QLabel
 * draw the text.
 */
#include "tools/stats/StatsCard.h"

#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvelo {

StatsCard::StatsCard(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    auto* titleLabel = new QLabel(title, this);
    scaledFont(titleLabel, TextStyle::headline);
    value_ = new QLabel(this);
    scaledFont(value_, TextStyle::title3, FontDesign::monospaced, QFont::DemiBold);
    // Hidden until setValue gets some text; an empty value hides it again.
    value_->hide();
    // Title and value use different fonts, so they are aligned on the baseline.
    heading->addWidget(titleLabel, 0, Qt::AlignBaseline);
    heading->addStretch();
    heading->addWidget(value_, 0, Qt::AlignBaseline);
    column->addLayout(heading);
    content_ = new QVBoxLayout;
    content_->setSpacing(8);
    column->addLayout(content_);
    // Maximum makes the size hint the upper limit, so spare height in a layout does not stretch
    // the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void StatsCard::setValue(const QString& value, Tone tone) {
    value_->setText(value);
    setTextTone(value_, tone);
    value_->setVisible(!value.isEmpty());
}

void StatsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor surface = orveloSurface();
    surface.setAlphaF(0.6);
    painter.setBrush(surface);
    painter.setPen(QPen(toneColor(Tone::secondary, 0.18), 1));
    // The 1-wide pen is centred on its path, so the half-unit inset keeps the outline inside: at
    // width 200 the path runs from 0.5 to 199.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void setTextTone(QLabel* label, Tone tone) {
    QPalette palette = label->palette();
    // The colour is worked out now and stored in the label's palette, so a later change in what
    // toneColor returns needs another call.
    palette.setColor(QPalette::WindowText, toneColor(tone));
    label->setPalette(palette);
}

CapsuleBadge::CapsuleBadge(int horizontal, int vertical, QWidget* parent) : QLabel(parent) {
    // The margins count towards the label's size hint, which the fixed policy turns into the
    // badge's size around its text.
    setContentsMargins(horizontal, vertical, horizontal, vertical);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleBadge::setLook(const QString& text, Tone textTone, const QColor& fill) {
    setText(text);
    setTextTone(this, textTone);
    fill_ = fill;
    // Setting an unchanged text need not repaint, so a new fill asks for it here.
    update();
}

void CapsuleBadge::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget, as
        // only one may be active at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        // Half the height makes round ends: a badge 20 high gets a radius of 10.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QLabel::paintEvent(event);
}

}  // namespace orvelo
