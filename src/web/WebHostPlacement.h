#pragma once

// Where a web page's host window is kept: shown, so that the web engine keeps drawing the
// page, but beside every screen, so that nobody sees it. Pure function; any thread.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace orvelo::WebHostPlacement {

// The top-left corner for a window of `size` left of all `screens` (global coordinates), at
// the height of the topmost; (0, 0) moved left when there is no screen.
QPoint offScreenOrigin(const std::vector<QRect>& screens, QSize size);

}  // namespace orvelo::WebHostPlacement
