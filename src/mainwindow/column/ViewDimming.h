#pragma once

// A view that takes no input and is drawn faded: the control group without a current row,
// and what the mirror lock covers while a Backup follows its Primary.

class QWidget;

namespace orvelo {

// Disabled and drawn at the opacity while dimmed; enabled and drawn as it is otherwise.
void setDimmed(QWidget* widget, bool dimmed, double opacity);
// Only drawn at the opacity while faded, its input left as it is (a row whose controls
// decide one by one whether they take input).
void setFaded(QWidget* widget, bool faded, double opacity);

}  // namespace orvelo
