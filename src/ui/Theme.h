#pragma once

// The application's look, fixed at start-up for every window: a dark Fusion palette, the
// two theme colours and the default text size.

#include <QColor>

class QApplication;

namespace orvelo {

// The system blue of the dark appearance.
QColor orveloAccent();
// Opaque sRGB grey, 30/255 in each channel.
QColor orveloSurface();

// Fusion with a dark palette, whatever the desktop's theme, and the default font.
void applyDarkAppearance(QApplication& application);

}  // namespace orvelo
