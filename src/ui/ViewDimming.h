#pragma once

// A view that takes no input and is drawn faded. Several askers may dim the same view (the
// control group without a current row, the mirror lock of a following Backup): each asker's
// dim is kept apart, the view is disabled while any of them disables it, and the opacities
// multiply.

class QWidget;

namespace orvelo {

// Disabled and drawn at the opacity while dimmed by this asker; what the asker asked is
// taken back otherwise. The asker is a name that stays alive (a string literal).
void setDimmed(QWidget* widget, const char* asker, bool dimmed, double opacity);
// Only drawn at the opacity while faded by this asker, its input left as it is (a row whose
// controls decide one by one whether they take input).
void setFaded(QWidget* widget, const char* asker, bool faded, double opacity);

// The product of the opacities the askers ask of the view: 1 when none dims it.
double dimmedOpacity(const QWidget* widget);

}  // namespace orvelo
