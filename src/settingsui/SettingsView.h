#pragma once

// The Settings window's content: a sidebar of the tabs and, beside it, the selected tab's
// title and panel. It takes the tab that another window requested through
// SettingsNavigation when it is shown and whenever the request changes while it is shown,
// then clears the request.

#include "settings/SettingsNavigation.h"
#include "settingsui/SettingsPanels.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orvelo {

class AppSettings;
class SettingsSidebarRow;

// Not built yet: a tab without a panel maker shows only its title.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{760, 540};
    static constexpr QSize kIdealSize{820, 620};

    SettingsView(SettingsNavigation& navigation, AppSettings& settings, SettingsPanels panels,
                 QWidget* parent = nullptr);

    SettingsTab selection() const { return selection_; }
    // Choosing the tab already shown keeps its panel as it is.
    void select(SettingsTab tab);
    // The selected tab's panel; null for a tab without a maker.
    QWidget* page() const { return page_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSidebar();
    QWidget* makeDetailPane();
    void showSelectedPanel();
    void takeRequest();
    void clearInitialFocus();

    SettingsNavigation& navigation_;
    AppSettings& settings_;
    SettingsPanels panels_;
    SettingsTab selection_ = SettingsTab::general;
    QList<SettingsSidebarRow*> rows_;
    QLabel* pageTitle_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    QWidget* page_ = nullptr;
};

}  // namespace orvelo
