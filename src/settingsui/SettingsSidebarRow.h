#pragma once

// One row of the Settings sidebar: the tab's symbol and title on a rounded highlight when
// selected. The whole row is the button, the blank space right of the title included.

#include "settings/SettingsNavigation.h"

#include <QPushButton>

namespace orvelo {

class SettingsSidebarRow final : public QPushButton {
    Q_OBJECT
public:
    SettingsSidebarRow(SettingsTab tab, QWidget* parent = nullptr);

    SettingsTab tab() const { return tab_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click selects; only the window unselects a row, when another tab is chosen.
    void nextCheckState() override {}

private:
    double symbolSize() const;

    SettingsTab tab_;
};

}  // namespace orvelo
