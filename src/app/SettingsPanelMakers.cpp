#include "app/SettingsPanelMakers.h"

#include "app/AppServices.h"
#include "settingsui/OSCSettingsPanel.h"

namespace orvelo {

SettingsPanels settingsPanelMakers(AppServices& services) {
    SettingsPanels panels;
    panels.add(SettingsTab::osc, [&services](QWidget* parent) {
        return new OSCSettingsPanel(services.settings, services.settingsNavigation,
                                    {services.oscReceiver, services.ltcReceiver, services.oscLogWindow}, parent);
    });
    return panels;
}

}  // namespace orvelo
