/*
 * Tells double clicks from single ones by remembering when the last single click happened; both
 * click methods ask isSecondClick and differ in whether a second click also selects.
 */
#include "mainwindow/playlist/RowClickRule.h"

#include "core/AppTime.h"

namespace orvelo {

namespace {
// Stands for no remembered click. It is tested before subtracting, since now minus this minimum
// would overflow.
constexpr auto kDistantPast = std::chrono::nanoseconds::min();
}  // namespace

bool RowClickRule::isSecondClick(std::chrono::nanoseconds now) const {
    if (lastClickAt_ == kDistantPast) return false;
    const auto interval = now - lastClickAt_;
    // Two clicks with the same clock reading do not pair, nor do clicks exactly 350 ms apart.
    return interval > std::chrono::nanoseconds::zero() && interval < kDoubleClickInterval;
}

void RowClickRule::clickSelectingFirst(const std::function<void()>& select, const std::function<void()>& doubleClick) {
    const auto now = appClock().now();
    if (select) select();
    if (isSecondClick(now)) {
        if (doubleClick) doubleClick();
        lastClickAt_ = kDistantPast;
    } else {
        lastClickAt_ = now;
    }
}

void RowClickRule::clickSelectingOnce(const std::function<void()>& select, const std::function<void()>& doubleClick) {
    const auto now = appClock().now();
    if (isSecondClick(now)) {
        lastClickAt_ = kDistantPast;
        if (doubleClick) doubleClick();
    } else {
        lastClickAt_ = now;
        if (select) select();
    }
}

}  // namespace orvelo
