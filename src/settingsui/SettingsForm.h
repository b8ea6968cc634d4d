#pragma once

// The pieces every Settings panel's form is made of: a section with its header, and the
// caption-style explanation under a control, sized through the interface scale.

#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace orvelo {

// A titled section laid out top to bottom; an empty header shows none.
QGroupBox* settingsSection(const QString& header, QWidget* parent);
// A footer or explanation: caption style, secondary colour, wrapped.
QLabel* captionText(const QString& text, QWidget* parent);

}  // namespace orvelo
