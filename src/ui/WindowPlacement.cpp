/*
 * Computes a window's first position from plain sizes and rectangles, and applies it to a real
 * widget using its measured or assumed frame.
 */
#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orvelo {

QRect windowPlacement(QSize ideal, QSize minimum, const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    // The minimum is applied last and so wins over the room: 1280 × 900 in a 1358 × 732 room gives
    // 1280 × 732, or 800 high if that is the minimum.
    const QSize size = ideal.boundedTo(room.size()).expandedTo(minimum);
    QRect placed(QPoint(), size);
    placed.moveCenter(room.center());
    // Centring an oversized window pushes its left and top edges out; these clamps move the
    // overflow to the right and bottom.
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    return placed;
}

void placeInsideScreen(QWidget& window, const QScreen& screen) {
    const QMargins known(window.geometry().left() - window.frameGeometry().left(),
                         window.geometry().top() - window.frameGeometry().top(),
                         window.frameGeometry().right() - window.geometry().right(),
                         window.frameGeometry().bottom() - window.geometry().bottom());
    const QMargins frame = known.isNull() ? kAssumedWindowFrame : known;
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    window.setGeometry(windowPlacement(window.size(), minimum, screen.availableGeometry(), frame));
}

}  // namespace orvelo
