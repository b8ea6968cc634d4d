#pragma once

// Buttons that brighten while the pointer is over them: every colour channel of the
// widget's picture is raised by the amount (0…1) while hovered, and left alone otherwise.
// A disabled widget does not brighten.

class QWidget;

namespace orvelo {

// The amount the transport's buttons brighten by.
inline constexpr double kHoverBrightening = 0.18;

// The widget follows the pointer for its life; a later call replaces the amount.
void hoverBrighten(QWidget* widget, double amount);

}  // namespace orvelo
