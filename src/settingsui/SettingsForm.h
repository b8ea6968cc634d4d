#pragma once

// The pieces every Settings panel's form is made of: a section with its header, and the
// caption-style explanation under a control, sized through the interface scale.

#include <QString>

class QColor;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace orvelo {

// A section laid out top to bottom under its header in the headline style; an empty
// header shows none.
QGroupBox* settingsSection(const QString& header, QWidget* parent);
// A section of the given rows with, when it has one, its footer under them.
QGroupBox* settingsSection(const QString& header, QWidget* rows, const QString& footer, QWidget* parent);
// The section's header; null for a section without one.
QLabel* sectionHeader(const QGroupBox& section);
// The section's own layout, top to bottom, for adding rows under its header.
QVBoxLayout* sectionColumn(QGroupBox* section);
// A picker in the body style, named for the tests that find it.
QComboBox* settingsPicker(const QString& name, QWidget* parent);
// A row's controls side by side, flush with the row's edges; a spacing below 0 keeps the
// style's.
QHBoxLayout* rowLayout(QWidget* row, int spacing = -1);
// A widget's content top to bottom, flush with its edges.
QVBoxLayout* stackLayout(QWidget* widget, int spacing);
// A form whose pickers keep their natural width, as in a grouped form, instead of spanning
// the page.
QFormLayout* naturalWidthForm();
// A row with its label on the left and its content on the right.
QWidget* labelledRow(const QString& label, QWidget* content, QWidget* parent);
// A footer or explanation: caption style, secondary colour, wrapped.
QLabel* captionText(const QString& text, QWidget* parent);
// A text field of a fixed width that shows its prompt while empty.
QLineEdit* promptedField(const QString& name, const QString& prompt, int width, QWidget* parent);
// Sets a field's text only when it differs, so that the cursor of an unchanged field stays.
void showText(QLineEdit& field, const QString& text);
// A status text in its own colour (green while live, red for a failure).
void colourText(QLabel& label, const QColor& color);

}  // namespace orvelo
