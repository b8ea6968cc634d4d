/*
 * Connects a check box or a combo box to a setting in both directions; each connection ends when
 * either of its two objects is destroyed.
 */
#include "settingsui/SettingControls.h"

#include "settings/Setting.h"
#include "ui/InterfaceScaling.h"

#include <QCheckBox>
#include <QComboBox>

namespace orvelo {

QCheckBox* settingToggle(const QString& text, Setting<bool>& setting, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setChecked(setting.value());
    // clicked is not emitted by setChecked, so the handler below does not write the setting back.
    QObject::connect(toggle, &QCheckBox::clicked, &setting, [&setting](bool on) { setting.set(on); });
    QObject::connect(&setting, &SettingBase::changed, toggle,
                     [toggle, &setting] { toggle->setChecked(setting.value()); });
    return toggle;
}

QComboBox* settingPicker(Setting<QString>& setting, std::vector<PickerEntry> entries, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    scaledFont(picker, TextStyle::body);
    // The lambda owns the rows, as it runs again long after this function has returned.
    auto show = [picker, &setting, entries = std::move(entries)] { showEntries(*picker, entries, setting.value()); };
    show();
    QObject::connect(picker, &QComboBox::activated, &setting,
                     [picker, &setting] { setting.set(picker->currentData().toString()); });
    QObject::connect(&setting, &SettingBase::changed, picker, show);
    return picker;
}

}  // namespace orvelo
