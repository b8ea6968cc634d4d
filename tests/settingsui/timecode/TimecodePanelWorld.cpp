/*
 * Finds the controls of a Timecode form by object name or type, so that tests can use the page
 * without knowing its layout, and builds the page on the test's own settings and navigation.
 */
#include "TimecodePanelWorld.h"

#include "settingsui/SettingsScrollProxy.h"
#include "settingsui/TimecodeLevelRow.h"
#include "settingsui/UnavailabilityBadge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo::test {

void tick(QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }

// This and the three lookups below give null when the form has no such control, which controls()
// relies on.
QCheckBox* SectionView::toggle() const { return form.findChild<QCheckBox*>(QStringLiteral("outputToggle")); }
QComboBox* SectionView::source() const { return form.findChild<QComboBox*>(QStringLiteral("timecodeSource")); }
QComboBox* SectionView::channel() const { return form.findChild<QComboBox*>(QStringLiteral("channel")); }
TimecodeLevelRow* SectionView::level() const { return form.findChild<TimecodeLevelRow*>(); }

bool SectionView::showsBadge() const {
    const auto* badge = form.findChild<UnavailabilityBadge*>();
    // Asks about visibility within the form, so the answer holds even while the page is not shown.
    return badge && badge->isVisibleTo(&form);
}

QString SectionView::footer() const { return form.findChild<QLabel*>(QStringLiteral("footer"))->text(); }

QList<QWidget*> SectionView::controls() const {
    QList<QWidget*> controls;
    if (toggle()) controls << toggle();
    for (QComboBox* picker : {channel(), source()}) {
        if (!picker) continue;
        controls << picker;
        // A layout that does not hold the picker gives no label for it, so every layout of the
        // form can be asked.
        for (const QFormLayout* rows : form.findChildren<QFormLayout*>())
            if (QWidget* label = rows->labelForField(picker)) controls << label;
    }
    if (level()) controls << level();
    return controls;
}

TimecodeSettingsPanel& TimecodePanelWorld::makePanel() {
    // A second call destroys the earlier page, and references to it become invalid.
    panel =
        std::make_unique<TimecodeSettingsPanel>(settings, navigation, std::make_unique<SettingsScrollProxy>(nullptr));
    return *panel;
}

// Needs makePanel() to have been called.
SectionView TimecodePanelWorld::section(TimecodeSection section) const { return {*panel->form(section)}; }

}  // namespace orvelo::test
