#include "web/WebHostPlacement.h"

namespace orvelo::WebHostPlacement {

namespace {

// Room left between the window and the leftmost screen.
constexpr int kGap = 64;

}  // namespace

QPoint offScreenOrigin(const std::vector<QRect>& screens, QSize size) {
    QRect desktop;
    for (const QRect& screen : screens) desktop = desktop.united(screen);
    return {desktop.left() - size.width() - kGap, desktop.top()};
}

}  // namespace orvelo::WebHostPlacement
