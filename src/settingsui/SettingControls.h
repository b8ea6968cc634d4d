#pragma once

// Controls bound both ways to one setting: the operator's choice is stored at once, and a
// change made elsewhere shows at once.

#include "settingsui/PickerEntries.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;

namespace orvelo {

template <typename T>
class Setting;

QCheckBox* settingToggle(const QString& text, Setting<bool>& setting, QWidget* parent);
// A picker in the body style whose fixed rows select texts of the setting; a stored text
// that no row has leaves it on none.
QComboBox* settingPicker(Setting<QString>& setting, std::vector<PickerEntry> entries, QWidget* parent);

}  // namespace orvelo
