#pragma once

// The Settings window's "Timecode" page: the four timecode outputs the engine can write on
// the attached output device, one form each, in the order SDI embedded (ATC), analog LTC
// on the BNC, LTC on the XLR breakout, LTC on SDI audio 9–16. Every control is bound both
// ways to its setting; the main window puts the settings into effect. A form whose output
// the device lacks shows the badge, says so in its footer and disables its controls,
// keeping the stored values.
//
// Another window may ask for one form: the page scrolls it to the top, shortly after it
// appears or at once while shown, and clears the request.

#include "settings/SettingsNavigation.h"
#include "settingsui/PickerEntries.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;

namespace orvelo {

class AppSettings;
class SettingsScrollProxy;
class UnavailabilityBadge;
template <typename T>
class Setting;

class TimecodeSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    // After appearing, the layout has settled by then.
    static constexpr int kAppearanceScrollDelayMs = 150;

    TimecodeSettingsPanel(AppSettings& settings, SettingsNavigation& navigation,
                          std::unique_ptr<SettingsScrollProxy> scrollProxy, QWidget* parent = nullptr);
    ~TimecodeSettingsPanel() override;

    // The form of a section; its object name is the section's raw value.
    QGroupBox* form(TimecodeSection section) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One form's widgets. Toggle and on/off setting are absent for the BNC output, which is
    // always on.
    struct Form {
        QGroupBox* box = nullptr;
        UnavailabilityBadge* badge = nullptr;
        QLabel* footer = nullptr;
        QCheckBox* toggle = nullptr;
        Setting<bool>* outputOn = nullptr;
        QFormLayout* pickers = nullptr;
        QList<QWidget*> rows;
    };

    void buildSDIATC();
    void buildAnalogLTCBNC();
    void buildXLRLTC();
    void buildSDIHANCLTC();
    Form& startForm(TimecodeSection section);
    void addToggle(Form& form, const QString& text, Setting<bool>& setting);
    template <typename T>
    void addPicker(Form& form, const QString& label, const char* name, std::vector<PickerEntry> entries,
                   Setting<T>& setting);
    void addLevel(Form& form, const QString& label, Setting<double>& setting);
    void finishForm(Form& form);
    void takeRequest();
    void redraw();

    AppSettings& settings_;
    SettingsNavigation& navigation_;
    std::unique_ptr<SettingsScrollProxy> scrollProxy_;
    std::map<TimecodeSection, Form> forms_;
    // Each picker with how it shows its setting.
    QList<std::function<void()>> pickerRedraws_;
};

}  // namespace orvelo
