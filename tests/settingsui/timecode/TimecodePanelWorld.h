#pragma once

// The Timecode page on its own settings store and navigation object, on manual time, with
// the lookups its tests share: a section's form, toggle, pickers, level row, badge and footer.

#include "../PageTestActions.h"
#include "ManualTime.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/TimecodeSettingsPanel.h"

#include "../../settings/SettingsTestStore.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace orvelo {

class TimecodeLevelRow;
class UnavailabilityBadge;

namespace test {

// A click on the box itself: a check box laid out wider than its text ignores clicks beside it.
void tick(QCheckBox& box);

// One form of the page as a test reads it.
struct SectionView {
    QGroupBox& form;

    QCheckBox* toggle() const;
    QComboBox* source() const;
    QComboBox* channel() const;
    TimecodeLevelRow* level() const;
    bool showsBadge() const;
    QString footer() const;
    // Every control of the form: toggle, pickers with their labels, level row.
    QList<QWidget*> controls() const;
};

struct TimecodePanelWorld {
    // The page outside any scroll view.
    TimecodeSettingsPanel& makePanel();
    SectionView section(TimecodeSection section) const;

    ManualTime time;
    SettingsTestStore store;
    AppSettings settings{store.store()};
    SettingsNavigation navigation;
    std::unique_ptr<TimecodeSettingsPanel> panel;
};

}  // namespace test
}  // namespace orvelo
