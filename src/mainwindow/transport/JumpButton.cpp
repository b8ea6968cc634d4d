/*
 * Does all its setup in the constructor; a click leaves the keyboard focus with the widget that
 * had it, and longer labels can exceed the width.
 */
#include "mainwindow/transport/JumpButton.h"

#include "mainwindow/HoverBrighten.h"
#include "ui/InterfaceScaling.h"

namespace orvelo {

JumpButton::JumpButton(const QString& label, int minimumWidth, const QString& help, QWidget* parent)
    : QPushButton(label, parent) {
    setToolTip(help);
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(minimumWidth);
    scaledFont(this, TextStyle::callout, FontDesign::monospaced);
    hoverBrighten(this, kHoverBrightening);
}

}  // namespace orvelo
