#pragma once

// The Settings window's content: a sidebar of tabs and the selected tab's page. It takes
// the tab that another window requested through SettingsNavigation when it is shown and
// whenever the request changes, then clears the request.

#include "settings/SettingsNavigation.h"
#include "settingsui/OSCSettingsPanel.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvelo {

class AppSettings;

// Not built yet: each tab's page but "API" shows only the tab's title; a Timecode section asked for is only kept.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    SettingsView(SettingsNavigation& navigation, AppSettings& settings, const RemoteControlServices& remote,
                 QWidget* parent = nullptr);

    SettingsTab selection() const { return selection_; }
    // The Help tab's sub-tab last requested; the Help page shows it.
    std::optional<HelpSubTab> helpSubTab() const { return helpSubTab_; }
    // The Timecode tab's section last requested, which the Timecode page scrolls to.
    std::optional<TimecodeSection> timecodeSection() const { return timecodeSection_; }
    void select(SettingsTab tab);
    // The selected tab's own page; null for tabs that show only their title.
    QWidget* page() const { return page_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeRequest();
    void applyScale();

    SettingsNavigation& navigation_;
    AppSettings& settings_;
    RemoteControlServices remote_;
    SettingsTab selection_ = SettingsTab::general;
    std::optional<HelpSubTab> helpSubTab_;
    std::optional<TimecodeSection> timecodeSection_;
    QList<QPushButton*> tabButtons_;
    QLabel* pageTitle_;
    QVBoxLayout* pageLayout_;
    QWidget* page_ = nullptr;
};

}  // namespace orvelo
