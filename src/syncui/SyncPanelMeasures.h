#pragma once

// Measures the sync panels' widgets share, so that their rows and bars line up.

namespace orvelo {

// Between the widgets of one settings row.
inline constexpr int kFormRowSpacing = 8;
// Between the mirror-mode bar's parts: its status dot, title and buttons.
inline constexpr int kBannerSpacing = 12;
// A media copy progress bar's range: the copy's progress in thousandths.
inline constexpr int kCopyBarSteps = 1000;

}  // namespace orvelo
