#pragma once

// The pieces every Settings panel's form is made of: a section with its header, and the
// caption-style explanation under a control, sized through the interface scale.

#include <QString>

class QColor;
class QGroupBox;
class QLabel;
class QWidget;

namespace orvelo {

// A section laid out top to bottom under its header in the headline style; an empty
// header shows none.
QGroupBox* settingsSection(const QString& header, QWidget* parent);
// The section's header; null for a section without one.
QLabel* sectionHeader(const QGroupBox& section);
// A footer or explanation: caption style, secondary colour, wrapped.
QLabel* captionText(const QString& text, QWidget* parent);
// A status text in its own colour (green while live, red for a failure).
void colourText(QLabel& label, const QColor& color);

}  // namespace orvelo
