#pragma once

// Menu items and buttons whose part is not built yet stay where the operator expects them,
// disabled, and say so when hovered, rather than doing nothing when chosen.

#include <QString>

class QAction;
class QWidget;

namespace orvelo {

// "Not available yet."
QString notAvailableYetText();

// Disables the item; its tooltip says it is not available yet.
void markNotAvailableYet(QAction& action);
// Disables the button; its tooltip keeps the button's name (an icon's only label) and adds
// that it is not available yet.
void markNotAvailableYet(QWidget& widget);

}  // namespace orvelo
