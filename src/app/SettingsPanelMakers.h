#pragma once

// The panels of the Settings window, each made from the application's services.

#include "settingsui/SettingsPanels.h"

namespace orvelo {

struct AppServices;

SettingsPanels settingsPanelMakers(AppServices& services);

}  // namespace orvelo
