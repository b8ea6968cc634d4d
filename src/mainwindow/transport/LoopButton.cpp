/*
 * Passes the transport blue to the badge base as its colour.
 */
#include "mainwindow/transport/LoopButton.h"

#include "mainwindow/transport/TransportButtonLook.h"

namespace orvelo {

LoopButton::LoopButton(QWidget* parent) : TransportBadgeButton(transport_colors::blue(), parent) {}

}  // namespace orvelo
