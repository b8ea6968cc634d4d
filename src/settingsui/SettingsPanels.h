#pragma once

// The panels of the Settings window's tabs, one maker per tab, given to the window by the
// application's wiring. The window calls a tab's maker each time the tab is chosen, so a
// panel's own view state starts afresh; the panel it returns is parented and owned by the
// window's detail pane.

#include "settings/SettingsNavigation.h"

#include <functional>
#include <map>
#include <utility>

class QWidget;

namespace orvelo {

using SettingsPanelMaker = std::function<QWidget*(QWidget* parent)>;

struct SettingsPanels {
    std::map<SettingsTab, SettingsPanelMaker> makers;

    void add(SettingsTab tab, SettingsPanelMaker maker) { makers[tab] = std::move(maker); }
    bool has(SettingsTab tab) const { return makers.contains(tab); }
    // A new panel for the tab, or null when the tab has no maker.
    QWidget* make(SettingsTab tab, QWidget* parent) const {
        const auto found = makers.find(tab);
        return found == makers.end() ? nullptr : found->second(parent);
    }
};

}  // namespace orvelo
