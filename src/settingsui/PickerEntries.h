#pragma once

// A settings picker's choices as plain values, and how a picker shows them: computed apart
// from the widgets so that tests can table them.

#include <QString>
#include <QVariant>

#include <vector>

class QComboBox;

namespace orvelo {

// One choice of a picker: what it shows and the setting's value it stands for.
struct PickerEntry {
    QString label;
    QVariant value;
    bool operator==(const PickerEntry&) const = default;
};

// Fills a picker only when its entries changed, so that an open list is not rebuilt on
// every redraw, and stands it on the entry of `value` (on none when no entry has it).
// Announces nothing: only the operator's choices write settings.
void showEntries(QComboBox& picker, const std::vector<PickerEntry>& entries, const QVariant& value);

}  // namespace orvelo
