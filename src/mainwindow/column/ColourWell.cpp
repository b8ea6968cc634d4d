/*
 * Paints a fixed-size colour swatch and lets a click choose another colour through a dialog. A
 * picked colour is only passed on by colourPicked; colour_ stays as it is until the receiver calls
 * setColour, which repaints the swatch if the colour differs.
 */
#include "mainwindow/column/ColourWell.h"

#include <QColorDialog>
#include <QEvent>
#include <QPainter>

#include <cmath>

#include "ui/InterfaceScaling.h"

namespace orvelo {

namespace {

constexpr double kWidth = 38.0;
constexpr double kHeight = 22.0;
constexpr double kRadius = 4.0;
constexpr double kSwatchInset = 4.0;

}  // namespace

ColourWell::ColourWell(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ColourWell::openPicker);
}

void ColourWell::setColour(const QColor& colour) {
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

QSize ColourWell::sizeHint() const {
    const double scale = uiFontScaleValue(this);
    // Rounded up so that scaling does not cut the well short: at 1.25, 38 × 22 becomes 47.5 × 27.5
    // and then 48 × 28.
    return {int(std::ceil(kWidth * scale)), int(std::ceil(kHeight * scale))};
}

// The window's scale reaches the button as a new font; its size follows.
void ColourWell::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

void ColourWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1.0));
    painter.setBrush(palette().color(QPalette::Button));
    // Half a pixel in, so the 1-pixel outline falls on whole pixels rather than across two.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.setPen(QPen(palette().color(QPalette::Dark), 1.0));
    painter.setBrush(colour_);
    painter.drawRoundedRect(QRectF(rect()).adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset),
                            kRadius / 2, kRadius / 2);
}

QColorDialog* ColourWell::openDialog() const { return dialog_; }

void ColourWell::openPicker() {
    // One dialog at a time: a further request while it is open does nothing.
    if (dialog_ != nullptr) return;
    dialog_ = new QColorDialog(colour_, this);
    dialog_->setOption(QColorDialog::DontUseNativeDialog);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QColorDialog::colorSelected, this, &ColourWell::colourPicked);
    dialog_->open();
}

}  // namespace orvelo
