/*
 * Paints a small letter button whose look selects between a plain outline and a black-filled box.
 * The constructor fixes the font, hover effect and focus policy, and setLook changes the look and
 * repaints. The size is the same for all looks, so a change of look never disturbs the layout.
 */
#include "mainwindow/transport/TrimButton.h"

#include <QPainter>
#include <QPainterPath>

#include "mainwindow/ColourOpacity.h"
#include "mainwindow/HoverBrighten.h"
#include "ui/InterfaceScaling.h"

namespace orvelo {
namespace {

constexpr QSizeF kSize{22, 18};
constexpr double kTrimCornerRadius = 4;

}  // namespace

TrimButton::TrimButton(const QString& label, const QString& help, Look look, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setText(label);
    setToolTip(help);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    scaledFont(this, TextStyle::caption2, FontDesign::monospaced, QFont::DemiBold);
    hoverBrighten(this, kHoverBrightening);
}

void TrimButton::setLook(Look look) {
    if (look_ == look) return;
    look_ = look;
    update();
}

QSize TrimButton::sizeHint() const { return kSize.toSize(); }

void TrimButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const bool cueBlack = look_ != Look::trim;
    const bool on = look_ == Look::cueBlackOn;
    const double lineWidth = on ? 1.5 : 1.0;
    // A stroke is centred on its path, so the box is inset by half the line width to keep the
    // outline inside the widget: at 1.5 the inset is 0.75 and the box 20.5 × 16.5.
    const QRectF box =
        QRectF(QPointF(0, 0), kSize).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, kTrimCornerRadius, kTrimCornerRadius);
    // Filled before the outline is stroked, as the fill would otherwise cover the inner half of
    // the line.
    if (cueBlack) painter.fillPath(outline, Qt::black);
    painter.setPen(QPen(on ? withAlpha(Qt::white, 0.9) : withAlpha(secondary, 0.5), lineWidth));
    painter.drawPath(outline);

    painter.setFont(font());
    // The cue-in-black looks need a white letter in any palette, since their ground is black.
    painter.setPen(cueBlack ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    painter.drawText(QRectF(QPointF(0, 0), kSize), Qt::AlignCenter, text());
}

}  // namespace orvelo
