#pragma once

// The Settings window's Help tab: a control of five sub-tabs above the selected page — the
// user guide, the keyboard reference, the remote-control reference, the Primary/Backup setup
// guide and the log controls. The panel starts on the guide each time it is made, unless
// another window asked for a sub-tab through SettingsNavigation: the request is taken when
// the panel appears, and at once while it is shown, then cleared. Choosing a sub-tab by hand
// never touches the request. Main thread.

#include "settings/SettingsNavigation.h"

#include <QWidget>

#include <functional>

namespace orvelo {

class SegmentedControl;

// Makes a page of the panel, parented to the panel.
using HelpPageMaker = std::function<QWidget*(QWidget* parent)>;

struct HelpPanelServices {
    SettingsNavigation& navigation;
    // The Backup Setup and Logs pages come from the layers that own them; without a maker
    // the sub-tab shows an empty page.
    HelpPageMaker makeBackupSetupPage = {};
    HelpPageMaker makeLogsPage = {};
};

class HelpPanel final : public QWidget {
    Q_OBJECT
public:
    explicit HelpPanel(HelpPanelServices services, QWidget* parent = nullptr);

    HelpSubTab subTab() const { return subTab_; }
    // The page of the selected sub-tab.
    QWidget* page() const { return page_; }

    // The pages and cards this panel builds itself; every text on them can be selected.
    static QWidget* guideContent(QWidget* parent);
    static QWidget* apiContent(QWidget* parent);
    static QWidget* oscHelpSection(QWidget* parent);
    static QWidget* timecodeControlHelpSection(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void select(HelpSubTab subTab);
    void takeRequest();
    QWidget* makePage(HelpSubTab subTab);

    HelpPanelServices services_;
    HelpSubTab subTab_ = HelpSubTab::guide;
    SegmentedControl* control_ = nullptr;
    QWidget* page_ = nullptr;
};

}  // namespace orvelo
