#pragma once

// Where a window goes when it first opens: inside the free area of a screen (the desktop's
// panels left out), its title bar included, centred when there is room. A window larger than
// the area is made smaller, never below its minimum; one that still does not fit keeps its
// title bar on the screen, so that it can be moved.

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace orvelo {

// What a window manager adds around a window that has not been shown yet, whose frame is
// still unknown: a title bar and thin borders.
inline constexpr QMargins kAssumedWindowFrame{4, 32, 4, 4};

// The window's own area (inside its frame) for a window of the ideal size.
QRect windowPlacement(QSize ideal, QSize minimum, const QRect& available, const QMargins& frame);

// Sizes and moves a window that is about to be shown for the first time onto the screen.
void placeInsideScreen(QWidget& window, const QScreen& screen);

}  // namespace orvelo
