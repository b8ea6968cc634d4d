/*
 * Switches between help pages and holds only the page of the selected sub-tab. A click on the
 * control and a request in the navigation object both end in select(), which checks the button
 * and, for a different sub-tab, builds the new page, swaps it into the layout and retires the old
 * one. Requests reach takeRequest() from showEvent() or, while the panel is visible, from the
 * change signal. The navigation object is held by reference, so it must outlive the panel.
 */
#include "settingsui/HelpPanel.h"

#include "settingsui/KeyboardShortcutsPanel.h"
#include "settingsui/SegmentedControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QShowEvent>
#include <QVBoxLayout>

namespace orvelo {
namespace {

constexpr int kSubTabSpacing = 16;

std::vector<std::pair<int, QString>> segments() {
    std::vector<std::pair<int, QString>> all;
    for (const HelpSubTab subTab : allCases<HelpSubTab>()) all.emplace_back(static_cast<int>(subTab), title(subTab));
    return all;
}

}  // namespace

HelpPanel::HelpPanel(HelpPanelServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSubTabSpacing);
    control_ = new SegmentedControl(segments(), this);
    control_->setObjectName(QStringLiteral("helpSubTabs"));
    layout->addWidget(control_);
    connect(&control_->group(), &QButtonGroup::idClicked, this,
            [this](int id) { select(static_cast<HelpSubTab>(id)); });
    connect(&services_.navigation, &SettingsNavigation::requestedHelpSubTabChanged, this, [this] {
        // Before the panel appears, its appearance takes the request.
        if (isVisible()) takeRequest();
    });
    page_ = makePage(subTab_);
    layout->addWidget(page_);
    control_->group().button(static_cast<int>(subTab_))->setChecked(true);
}

void HelpPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window coming back from the window system is no new appearance of the panel.
    if (!event->spontaneous()) takeRequest();
}

void HelpPanel::takeRequest() {
    const std::optional<HelpSubTab> requested = services_.navigation.requestedHelpSubTab();
    if (!requested) return;
    // Cleared after the copy above and before selecting: if clearing signals a change, the nested
    // call finds no request and returns.
    services_.navigation.setRequestedHelpSubTab(std::nullopt);
    select(*requested);
}

void HelpPanel::select(HelpSubTab subTab) {
    // Done before the early return, so that a request for the current page still leaves its button
    // checked. setChecked() emits no idClicked, so this does not call select() again.
    control_->group().button(static_cast<int>(subTab))->setChecked(true);
    if (subTab == subTab_) return;
    subTab_ = subTab;
    QWidget* next = makePage(subTab_);
    // replaceWidget() hands back the layout item that held the old page, and the caller must
    // delete it; the page itself lives on.
    delete layout()->replaceWidget(page_, next);
    // The old page may be running the click that asked for this one: it goes afterwards.
    page_->hide();
    page_->deleteLater();
    page_ = next;
    // Made after the panel was shown: it shows with the panel.
    if (isVisible()) page_->show();
}

QWidget* HelpPanel::makePage(HelpSubTab subTab) {
    QWidget* page = nullptr;
    switch (subTab) {
    case HelpSubTab::guide: page = guideContent(this); break;
    case HelpSubTab::keyboard: page = new KeyboardShortcutsPanel(this); break;
    case HelpSubTab::api: page = apiContent(this); break;
    case HelpSubTab::backupSetup:
        if (services_.makeBackupSetupPage) page = services_.makeBackupSetupPage(this);
        break;
    case HelpSubTab::logs:
        if (services_.makeLogsPage) page = services_.makeLogsPage(this);
        break;
    }
    // Covers a missing maker as well as one that returned null, so callers can use the result
    // unchecked.
    if (!page) page = new QWidget(this);
    page->setObjectName(QStringLiteral("helpPage_") + rawValue(subTab));
    return page;
}

}  // namespace orvelo
