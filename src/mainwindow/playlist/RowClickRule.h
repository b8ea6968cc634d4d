#pragma once

// How a row tells a double click from two single ones: a second click less than 0.35 s
// after the last single click, on the application's clock. A double click resets the
// memory, so the third click of a quick triple click is a new first click.

#include <chrono>
#include <functional>

namespace orvelo {

class RowClickRule {
public:
    static constexpr std::chrono::milliseconds kDoubleClickInterval{350};

    // Folder and clip rows: every click selects; a quick second one also double-clicks.
    void clickSelectingFirst(const std::function<void()>& select, const std::function<void()>& doubleClick);
    // Attached-audio rows: a quick second click only double-clicks.
    void clickSelectingOnce(const std::function<void()>& select, const std::function<void()>& doubleClick);

private:
    // Since the last single click; none before the first or right after a double click.
    bool isSecondClick(std::chrono::nanoseconds now) const;

    std::chrono::nanoseconds lastClickAt_ = std::chrono::nanoseconds::min();
};

}  // namespace orvelo
