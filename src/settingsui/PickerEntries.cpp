/*
 * Syncs a combo box with a list of labels and values, comparing row by row first and rebuilding
 * only on a difference.
 */
#include "settingsui/PickerEntries.h"

#include <QComboBox>

namespace orvelo {

void showEntries(QComboBox& picker, const std::vector<PickerEntry>& entries, const QVariant& value) {
    const QSignalBlocker blocker(picker);
    bool same = picker.count() == int(entries.size());
    for (int index = 0; same && index < picker.count(); ++index)
        same = picker.itemText(index) == entries[std::size_t(index)].label &&
               picker.itemData(index) == entries[std::size_t(index)].value;
    if (!same) {
        picker.clear();
        for (const PickerEntry& entry : entries) picker.addItem(entry.label, entry.value);
    }
    // findData gives -1 for a value no row has, which leaves nothing selected.
    picker.setCurrentIndex(picker.findData(value));
}

}  // namespace orvelo
